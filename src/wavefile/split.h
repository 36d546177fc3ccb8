// Splitting a file in two at a frame: "<name>_1.wav" before it, "<name>_2.wav" from it on.
#pragma once

#include <cstdint>

#include "wavefile/edit_progress.h"
#include "wavefile/rwave.h"

// -1 when SplitPos is 0 or not a frame of the file; 0 when both parts were written. When a
// part fails, the other is still attempted; then both are deleted again, the files they
// replaced come back from the trash, and the result is -1. `progress` hears of every block
// copied; when it says stop, the parts of this run are deleted and the result is
// wavefile::kEditCancelled.
int SplitWaveFile(RWave& W, std::uint64_t SplitPos, const wavefile::EditProgress& progress = {});
