// The texts of the status bar's first five panels for the selected file.
#pragma once

#include <array>
#include <string>

#include "wavefile/rwave.h"

namespace mainwindow {

inline constexpr const char* kNoFilePanelText = "...";

// Bits, "Stereo", "Mono" or "N Kanäle", rate, path and size; every panel "..." without a current
// file.
std::array<std::string, 5> StatusPanelTexts(const RWave& wave, const std::string& currentFile,
                                            bool isStereo);

}  // namespace mainwindow
