// How the samples of a format are coded: what silence stripping and channel extraction
// need to know to read them as numbers and to carry them over unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "wavefile/rwave.h"

namespace wavefile {

inline constexpr std::uint16_t WAVE_FORMAT_IEEE_FLOAT = 3;

enum class SampleKind { UnsignedInt, SignedInt, Float };

struct SampleCoding {
  SampleKind kind = SampleKind::SignedInt;
  std::uint16_t bytes = 2;       // one sample's container
  std::uint16_t validBits = 16;  // its significant bits, counted from the top
  bool extensible = false;       // the format said so through WAVE_FORMAT_EXTENSIBLE
};

// The coding of integer PCM of 1 to 32 bits (8 bits and less unsigned, centred on 128),
// IEEE float of 32 or 64 bits, and WAVE_FORMAT_EXTENSIBLE with either; nothing for
// µ-law, A-law and every other coding, whose samples are not plain numbers.
std::optional<SampleCoding> SampleCodingOf(const WAVEFORMATEX& hdr,
                                           const std::vector<unsigned char>& extension);

// A sample's magnitude as a share of full scale, in units of 2^-31 of it, so that every
// width is compared on one scale: the 16-bit sample 1 is 65,536, -32,768 is 2^31. Exact
// for every integer width; floats are scaled by a power of two, so exact as well.
inline constexpr double kFullScale = 2147483648.0;
void SampleMagnitudes(const SampleCoding& coding, const unsigned char* samples, std::size_t count,
                      double* magnitudes);

// The index of the first, or the last, of `count` samples whose magnitude (as
// SampleMagnitudes gives it) is above `limit`; `count` when none is. The scans of silence
// stripping run through long stretches of quiet samples with these, without a magnitude
// stored for each.
std::size_t FirstAbove(const SampleCoding& coding, const unsigned char* samples, std::size_t count,
                       double limit);
std::size_t LastAbove(const SampleCoding& coding, const unsigned char* samples, std::size_t count,
                      double limit);

// A magnitude given in 16-bit steps (full scale 32,768) on the scale above.
inline double MagnitudeOf16BitSteps(std::uint64_t steps) {
  return static_cast<double>(steps) * 65536.0;
}

}  // namespace wavefile
