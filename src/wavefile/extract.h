// Extraction of every channel of a multichannel file into "<name><n>.wav" mono files.
#pragma once

#include "wavefile/edit_progress.h"
#include "wavefile/rwave.h"

// -1 for a file whose samples are not integer PCM or float (see SampleCodingOf) or that
// has fewer than two channels, and when a channel's file does not fit on the drive (after
// its box); 0 when all channels were written; otherwise the failing step's code. An
// extraction that fails leaves none of its mono files behind, and the files they replaced
// come back from the trash. Each mono file keeps the source's coding.
// `progress` hears of every block read; when it says stop, the mono files of this run are
// deleted and the result is wavefile::kEditCancelled.
int WFextractClosedMultichannelFileToMono(RWave& W, const wavefile::EditProgress& progress = {});

// Whether the extraction takes the file as the record describes it, asked without a box:
// a known format of samples it can read, at least two channels, one sample of each per
// frame.
bool ExtractionTakes(const RWave& W);
