// Extraction of every channel of a multichannel file into "<name><n>.wav" mono files.
#pragma once

#include "wavefile/rwave.h"

// -1 for a file whose samples are not integer PCM or float (see SampleCodingOf) or that
// has fewer than two channels; 0 when all channels were written or it stopped for lack of
// space; otherwise the failing step's code. Each mono file keeps the source's coding.
int WFextractClosedMultichannelFileToMono(RWave& W);

// Whether the extraction takes the file as the record describes it, asked without a box:
// a known format of samples it can read, at least two channels, one sample of each per
// frame.
bool ExtractionTakes(const RWave& W);
