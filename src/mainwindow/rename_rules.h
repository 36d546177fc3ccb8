// The name a rename in the file list gives the file.
#pragma once

#include <string>

namespace mainwindow {

// The edited text with ".wav" appended unless it is longer than four characters and
// already ends in ".wav" in any case ("x.WAV" stays, ".wav" becomes ".wav.wav"): the list
// shows "SONG.WAV" as a wave file, so a user who types that name means that file.
std::string NameWithWavExtension(const std::string& edited);

}  // namespace mainwindow
