// The extraction's own conditions, asked without a message before the question.
#include "mainwindow/extraction_offer.h"

namespace mainwindow {

bool ExtractionAccepts(const RWave& wave) {
  const WAVEFORMATEX& hdr = wave.Hdr;
  return hdr.wFormatTag != 0 && hdr.wBitsPerSample == 16 && hdr.nChannels >= 2 &&
         hdr.nBlockAlign == 2 * hdr.nChannels;
}

}  // namespace mainwindow
