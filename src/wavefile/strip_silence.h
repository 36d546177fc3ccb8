// Silence stripping: cuts the quiet lead-in and tail off a file, in place.
#pragma once

#include <cstdint>

#include "wavefile/rwave.h"

// `Threshold` is a magnitude in 16-bit steps, the same share of full scale at every
// width (24 is 24/32768 of it). -1 when the samples are not integer PCM or float (see
// SampleCodingOf); the edit cycle's code when it could not start; otherwise the result of
// finishing the edit (0 when stripped).
int StripSilence(RWave& W, std::uint32_t Threshold);
