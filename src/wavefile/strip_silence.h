// Silence stripping: cuts the quiet lead-in and tail off a 16-bit file, in place.
#pragma once

#include <cstdint>

#include "wavefile/rwave.h"

// -1 when the file is not 16-bit; the edit cycle's code when it could not start;
// otherwise the result of finishing the edit (0 when stripped).
int StripSilence(RWave& W, std::uint32_t Threshold);
