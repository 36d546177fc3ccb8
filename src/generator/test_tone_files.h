// The generator's two routines: build a test-tone WAVE image, play it and wait, and/or
// save it as "C:\<number> Hz.wav" or "C:\<width> Samples Peak.wav", replacing any file.
#pragma once

#include <cstdint>

// Each returns 0 when the image was made (and saved, when asked for); -1 for a sample
// rate other than 44100 or 48000 (nothing else happens) or for arguments the image cannot
// hold (shown in a box); the I/O status code when the file could not be written (shown
// in the I/O error box, no partial file left). Playing comes before saving; a sound that
// cannot be played is shown in a box and does not stop the saving.
std::int32_t CreateSineWaveFile(std::uint32_t Frequency, std::int32_t Amplitude,
                                std::uint32_t LengthUnits, std::uint32_t LengthThousandths,
                                std::uint32_t SampleRate, bool Play, bool Save);

// Peaks per second must be at least 1 and the peak width (0 counts as 1) at most
// SampleRate div PeaksPerSecond.
std::int32_t CreateSamplePeaksFile(std::uint32_t PeakWidth, std::uint32_t PeaksPerSecond,
                                   std::int32_t Amplitude, std::uint32_t LengthUnits,
                                   std::uint32_t LengthThousandths, std::uint32_t SampleRate,
                                   bool Play, bool Save);
