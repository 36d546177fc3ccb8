// Whether a click on a multichannel file may offer to play it apart into mono files.
#pragma once

#include "wavefile/rwave.h"

namespace mainwindow {

// True when the extraction would take the file as the record describes it: integer PCM
// or float samples of any width, at least two channels, one sample of each in every frame.
// The question is asked only then, so that a Yes can always be carried out.
bool ExtractionAccepts(const RWave& wave);

}  // namespace mainwindow
