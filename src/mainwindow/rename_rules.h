// The name a rename in the file list gives the file.
#pragma once

#include <string>

namespace mainwindow {

// The edited text with ".wav" appended unless it is longer than four characters and
// already ends in exactly ".wav" ("x.WAV" becomes "x.WAV.wav", ".wav" becomes ".wav.wav").
std::string NameWithWavExtension(const std::string& edited);

}  // namespace mainwindow
