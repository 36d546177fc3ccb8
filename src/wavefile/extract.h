// Extraction of every channel of a 16-bit multichannel file into "<name><n>.wav" mono files.
#pragma once

#include "wavefile/rwave.h"

// -1 for a file that is not 16-bit or has fewer than two channels; 0 when all channels
// were written or it stopped for lack of space; otherwise the failing step's code.
int WFextractClosedMultichannelFileToMono(RWave& W);

// Whether the extraction takes the file as the record describes it, asked without a box:
// a known format of 16-bit samples, at least two channels, one sample of each per frame.
bool ExtractionTakes(const RWave& W);
