// Status bar texts: plain decimal numbers, no grouping.
#include "mainwindow/status_bar_text.h"

namespace mainwindow {

// Formats the record's header for display; the path alone decides whether a file is selected, so
// old record values stay hidden once it is empty.
std::array<std::string, 5> StatusPanelTexts(const RWave& wave, const std::string& currentFile,
                                            bool isStereo) {
  if (currentFile.empty())
    return {kNoFilePanelText, kNoFilePanelText, kNoFilePanelText, kNoFilePanelText,
            kNoFilePanelText};
  // isStereo wins over the header's count; otherwise 6 channels give "6 Kanäle", and 1 or 0
  // "Mono".
  const std::string channels = isStereo ? "Stereo"
                               : wave.Hdr.nChannels > 2
                                   ? std::to_string(wave.Hdr.nChannels) + " Kanäle"
                                   : "Mono";
  return {std::to_string(wave.Hdr.wBitsPerSample) + " Bit", channels,
          std::to_string(wave.Hdr.nSamplesPerSec) + " Hz", currentFile,
          std::to_string(wave.FileSize) + " Bytes"};
}

}  // namespace mainwindow
