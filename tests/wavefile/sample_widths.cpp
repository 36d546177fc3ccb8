// The tested sample codings.
#include "wavefile/sample_widths.h"

#include <bit>
#include <cmath>
#include <stdexcept>

#include "wavefile/wave_builder.h"

namespace testing_support {

namespace {

const PeerCoding kU8{"8-bit", "8-bit Unsigned Integer PCM", 0x00010005};
const PeerCoding kS16{"16-bit", "16-bit Signed Integer PCM", 0x00010002};
const PeerCoding kS24{"24-bit", "24-bit Signed Integer PCM", 0x00010003};
const PeerCoding kS32{"32-bit", "32-bit Signed Integer PCM", 0x00010004};
// For floats the precision is not the container size: 25 equals the 24 bits of a float's
// significand and its sign, as 54 below equals 53 and the sign for a double.
const PeerCoding kF32{"25-bit", "32-bit Floating Point PCM", 0x00010006};
const PeerCoding kF64{"54-bit", "64-bit Floating Point PCM", 0x00010007};

// Works on a copy, so the plain constants keep their values for the rows that use them directly.
PeerCoding Extensible(PeerCoding c) {
  // Only the upper half changes: 0x00010002 becomes 0x00130002, and the low 16 bits still tell the
  // sample type.
  c.sndfileFormat = 0x00130000 | (c.sndfileFormat & 0xFFFF);
  if (c.soxEncoding.find("Floating") != std::string::npos)
    c.soxReadWarning = "sox WARN wav: wave header missing extended part of fmt chunk\n";
  return c;
}

// sox refuses samples with fewer valid bits than their container ("padded samples").
PeerCoding NotForSox(PeerCoding c) {
  c.soxPrecision.clear();
  return c;
}

// Puts the lowest byte first and drops what lies above the given bytes. A negative value cast to
// unsigned thus keeps its two's complement form: -2 in three bytes is FE FF FF.
std::string LittleEndian(std::uint64_t v, unsigned bytes) {
  std::string s;
  for (unsigned b = 0; b < bytes; ++b) s += static_cast<char>((v >> (8 * b)) & 0xFF);
  return s;
}

}  // namespace

std::string SampleWidth::Fmt(std::uint16_t channels, std::uint32_t rate, std::uint32_t mask) const {
  // Float in the 18-byte form with cbSize 0, as every format but PCM must be.
  if (tag == 3) return FmtContent(channels, rate, bits, tag) + U16(0);
  if (tag != 0xFFFE) return FmtContent(channels, rate, bits, tag);
  // Here bits is the container and validBits what is used of it; isFloat picks the sub-format, as
  // the tag no longer tells.
  return ExtensibleFmtContent(channels, rate, bits, mask, isFloat ? 3 : 1, validBits);
}

std::string SampleWidth::Sample(std::int64_t steps, int nudge) const {
  // Sign and magnitude are kept apart so that a positive nudge moves away from zero on both sides.
  // Zero steps count as positive.
  const int sign = steps < 0 ? -1 : 1;
  const std::uint64_t magnitude = static_cast<std::uint64_t>(steps < 0 ? -steps : steps);
  if (isFloat) {
    // Full scale is 1.0 here. Below it a float resolves at least 2^-24, so the nudge survives the
    // cast; added to 1.0 itself it would be rounded away.
    const double share =
        std::ldexp(static_cast<double>(magnitude), -15) + std::ldexp(nudge, bits == 32 ? -24 : -31);
    if (bits == 32)
      return LittleEndian(std::bit_cast<std::uint32_t>(static_cast<float>(sign * share)), 4);
    return LittleEndian(std::bit_cast<std::uint64_t>(sign * share), 8);
  }
  // The 16-bit steps scaled to the container, cut toward zero where it is narrower.
  const std::uint64_t scaled = bits >= 16 ? magnitude << (bits - 16) : magnitude >> (16 - bits);
  // The nudge is one unit of the last valid bit, 1 << 4 = 16 for 20 bits in 24. A negative nudge
  // wraps in unsigned arithmetic and comes out right after the cast: for "s16", 1 step with nudge
  // -1 gives 0. Integer widths take at most 32767 steps, as 32768 would wrap to the negative end.
  const std::int64_t value =
      sign * static_cast<std::int64_t>(scaled + (std::uint64_t{1} << (bits - validBits)) * nudge);
  // Eight-bit samples are unsigned around 128: -32768 steps become -128 and so the byte 0, 32767
  // become 127 and so 255.
  if (bits == 8) return LittleEndian(static_cast<std::uint64_t>(128 + value), 1);
  return LittleEndian(static_cast<std::uint64_t>(value), Bytes());
}

const std::vector<SampleWidth>& AllWidths() {
  // Built once, at the first call, so references to its entries stay valid for the rest of the
  // run.
  static const std::vector<SampleWidth> widths = {
      {"u8", 1, 8, 8, false, kU8, "u8"},
      {"s16", 1, 16, 16, false, kS16, "s16"},
      {"s24", 1, 24, 24, false, kS24, "s24"},
      {"s32", 1, 32, 32, false, kS32, "s32"},
      {"f32", 3, 32, 32, true, kF32, "f32"},
      {"f64", 3, 64, 64, true, kF64, "f64"},
      {"ext-u8", 0xFFFE, 8, 8, false, Extensible(kU8), "u8"},
      {"ext-s16", 0xFFFE, 16, 16, false, Extensible(kS16), "s16"},
      {"ext-s24", 0xFFFE, 24, 24, false, Extensible(kS24), "ext-s24"},
      {"ext-s20in24", 0xFFFE, 24, 20, false, NotForSox(Extensible(kS24)), "ext-s20in24"},
      {"ext-s32", 0xFFFE, 32, 32, false, Extensible(kS32), "ext-s32"},
      {"ext-f32", 0xFFFE, 32, 32, true, Extensible(kF32), "f32"},
      {"ext-f64", 0xFFFE, 64, 64, true, Extensible(kF64), "f64"},
  };
  return widths;
}

const SampleWidth& WidthNamed(const std::string& name) {
  for (const auto& w : AllWidths())
    if (w.name == name) return w;
  // An unknown name throws, so a misspelt width in a test table cannot pass for another one.
  throw std::invalid_argument("no width " + name);
}

}  // namespace testing_support
