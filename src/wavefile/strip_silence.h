// Silence stripping: cuts the quiet lead-in and tail off a file, in place.
#pragma once

#include <cstdint>

#include "wavefile/edit_progress.h"
#include "wavefile/rwave.h"

// The results of a file that is left exactly as it is, after a message that says why: no
// quiet lead-in or tail to cut, or nothing but silence (nothing would be left).
inline constexpr int kStripNothingToCut = -3;
inline constexpr int kStripOnlySilence = -4;

// `Threshold` is a magnitude in 16-bit steps, the same share of full scale at every
// width (24 is 24/32768 of it). -1 when the samples are not integer PCM or float (see
// SampleCodingOf); kStripNothingToCut or kStripOnlySilence; the edit cycle's code when it
// could not start; otherwise the result of finishing the edit (0 when stripped). `progress` hears
// of every block read or copied; when it says stop, the edit is undone and the result is
// wavefile::kEditCancelled.
int StripSilence(RWave& W, std::uint32_t Threshold, const wavefile::EditProgress& progress = {});
