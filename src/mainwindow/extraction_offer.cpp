// The extraction's own conditions, asked of the engine before the question.
#include "mainwindow/extraction_offer.h"

#include "wavefile/extract.h"

namespace mainwindow {

bool ExtractionAccepts(const RWave& wave) {
  return ExtractionTakes(wave);
}

}  // namespace mainwindow
