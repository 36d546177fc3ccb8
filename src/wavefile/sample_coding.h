// How the samples of a format are coded: the one place that tells from a format tag, its
// bits and an extensible format's sub-format GUID what the samples are. The reader, the
// edits, the player, the overview and the report all ask here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "wavefile/rwave.h"

namespace wavefile {

inline constexpr std::uint16_t WAVE_FORMAT_IEEE_FLOAT = 3;
inline constexpr std::uint16_t WAVE_FORMAT_ALAW = 6;
inline constexpr std::uint16_t WAVE_FORMAT_MULAW = 7;

// MuLaw and ALaw: 8-bit G.711 codes, which expand to 16-bit values.
enum class SampleKind { UnsignedInt, SignedInt, Float, MuLaw, ALaw };

struct SampleCoding {
  SampleKind kind = SampleKind::SignedInt;
  std::uint16_t bytes = 2;       // one sample's container
  std::uint16_t validBits = 16;  // its significant bits, counted from the top
  bool extensible = false;       // the format said so through WAVE_FORMAT_EXTENSIBLE

  // The plain codings with every bit of their container valid, by name.
  static const SampleCoding Unsigned8, Int16, Int24, Int32, Float32, Float64, MuLaw, ALaw;

  friend bool operator==(const SampleCoding&, const SampleCoding&) = default;
};

inline constexpr SampleCoding SampleCoding::Unsigned8{SampleKind::UnsignedInt, 1, 8, false};
inline constexpr SampleCoding SampleCoding::Int16{SampleKind::SignedInt, 2, 16, false};
inline constexpr SampleCoding SampleCoding::Int24{SampleKind::SignedInt, 3, 24, false};
inline constexpr SampleCoding SampleCoding::Int32{SampleKind::SignedInt, 4, 32, false};
inline constexpr SampleCoding SampleCoding::Float32{SampleKind::Float, 4, 32, false};
inline constexpr SampleCoding SampleCoding::Float64{SampleKind::Float, 8, 64, false};
inline constexpr SampleCoding SampleCoding::MuLaw{SampleKind::MuLaw, 1, 8, false};
inline constexpr SampleCoding SampleCoding::ALaw{SampleKind::ALaw, 1, 8, false};

// The tag that names a format's coding: its own, or for WAVE_FORMAT_EXTENSIBLE the one in
// the first two bytes of its sub-format GUID (0 when the extension is too short to hold
// one). `known` says whether the rest of that GUID is the family's that carries plain tags
// (KSDATAFORMAT_SUBTYPE_PCM, _IEEE_FLOAT, _ALAW, _MULAW...), so that the tag means what it
// says; a plain format's tag is always known.
struct NamedCoding {
  std::uint16_t tag = 0;
  bool known = false;
};
NamedCoding NamedCodingOf(const WAVEFORMATEX& hdr, const std::vector<unsigned char>& extension);

// The plain coding a tag names for samples of `bits`, each in (bits + 7) / 8 bytes: integer
// PCM of 1 to 32 bits (8 bits and less unsigned, centred on 128), IEEE float of 32 or 64
// bits, µ-law and A-law of 8 bits; nothing for every other tag and width.
std::optional<SampleCoding> PlainCodingOf(std::uint16_t tag, std::uint16_t bits);

// An extensible format whose sub-format is integer PCM counts as PCM.
bool IsPcmFormat(const WAVEFORMATEX& hdr, const std::vector<unsigned char>& extension);

// The coding of integer PCM of 1 to 32 bits (8 bits and less unsigned, centred on 128),
// IEEE float of 32 or 64 bits, and WAVE_FORMAT_EXTENSIBLE with either; nothing for
// µ-law, A-law and every other coding, whose samples are not plain numbers.
std::optional<SampleCoding> SampleCodingOf(const WAVEFORMATEX& hdr,
                                           const std::vector<unsigned char>& extension);
// As SampleCodingOf, and µ-law and A-law besides (one byte, plain or as the sub-format of
// an extensible format): every coding whose samples can be heard and drawn.
std::optional<SampleCoding> AudibleCodingOf(const WAVEFORMATEX& hdr,
                                            const std::vector<unsigned char>& extension);

// G.711 expansion of one code to its 16-bit linear value.
std::int16_t MuLawToLinear(std::uint8_t code);
std::int16_t ALawToLinear(std::uint8_t code);

// `count` samples, the first at `first` and each `stride` bytes after the last, on the
// 16-bit scale: integers keep their upper 16 bits (8 bits: (b - 128) * 256), floats are
// clipped to [-1, 1] and scaled by 32768 (NaN is silence), G.711 codes are expanded.
void Samples16(const SampleCoding& coding, const unsigned char* first, std::size_t count,
               std::size_t stride, std::int16_t* out);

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
