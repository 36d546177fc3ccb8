// Sample decoding for playback: each coding becomes a float in [-1, 1) or a 16-bit value.
#include "sound/sample_decoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "wavefile/little_endian.h"
#include "wavefile/sample_coding.h"

namespace sound {
namespace {

// G.711 expansion is the wave file engine's: one table of each.
template <std::int16_t (*Expand)(std::uint8_t)>
const std::array<std::int16_t, 256>& Table() {
  // Filled once per expansion function, on first use. With 256 entries, no byte can index past the
  // end.
  static const std::array<std::int16_t, 256> table = [] {
    std::array<std::int16_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = Expand(std::uint8_t(i));
    return t;
  }();
  return table;
}

// Bytes FF FF FF are shifted to 0xFFFFFF00, which is -256, and come back as -1; without the trip
// through the top they would read as 16777215.
std::int32_t Int24At(const std::uint8_t* p) {
  // Into the top of an int32, so that the sign comes along, then back down.
  return std::int32_t(wavefile::GetUnsigned<3>(p) << 8) >> 8;
}

std::int32_t Int32At(const std::uint8_t* p) {
  return std::int32_t(wavefile::GetU32(p));
}

std::int16_t Int16At(const std::uint8_t* p) {
  return std::int16_t(wavefile::GetU16(p));
}

float Clipped(double value) {
  // Tested first because clamp lets NaN through: each of its comparisons with NaN is false.
  if (std::isnan(value)) return 0.0f;
  return float(std::clamp(value, -1.0, 1.0));
}

float FloatAt(const std::uint8_t* p) {
  const std::uint32_t bits = std::uint32_t(Int32At(p));
  float value;
  // Copies the bit pattern; a pointer cast would break the aliasing rules, and a plain conversion
  // would change the number, not reinterpret it.
  std::memcpy(&value, &bits, sizeof value);
  return Clipped(value);
}

float DoubleAt(const std::uint8_t* p) {
  const std::uint64_t bits = wavefile::GetU64(p);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return Clipped(value);
}

// One sample as float in [-1, 1).
float ToFloat(const SampleCoding& coding, const std::uint8_t* p) {
  using wavefile::SampleKind;
  switch (coding.kind) {
    case SampleKind::UnsignedInt:
      // Unsigned samples have their silence at 128: 0 gives -1.0, 128 gives 0.0 and 255 gives 127
      // / 128.
      return (int(p[0]) - 128) / 128.0f;
    case SampleKind::SignedInt:
      if (coding.bytes == 2) return Int16At(p) / 32768.0f;
      if (coding.bytes == 3) return float(Int24At(p) / 8388608.0);
      // Divided as double, which holds each 32-bit integer exactly, so rounding happens only once,
      // in the conversion to float.
      return float(Int32At(p) / 2147483648.0);
    case SampleKind::Float:
      // Any width but 4 is read as 8 bytes.
      return coding.bytes == 4 ? FloatAt(p) : DoubleAt(p);
    case SampleKind::MuLaw:
      return Table<wavefile::MuLawToLinear>()[p[0]] / 32768.0f;
    case SampleKind::ALaw:
      return Table<wavefile::ALawToLinear>()[p[0]] / 32768.0f;
  }
  return 0.0f;
}

// One sample as 16-bit value; wider integers keep their top 16 bits.
std::int16_t ToInt16(const SampleCoding& coding, const std::uint8_t* p) {
  using wavefile::SampleKind;
  switch (coding.kind) {
    case SampleKind::UnsignedInt:
      // Spreads 8 bits over the 16-bit range: 0 becomes -32768 and 255 becomes 127 * 256 = 32512,
      // so the cast never overflows.
      return std::int16_t((int(p[0]) - 128) * 256);
    case SampleKind::SignedInt:
      if (coding.bytes == 2) return Int16At(p);
      // Drops the lowest byte without rounding: 0x123456 becomes 0x1234.
      if (coding.bytes == 3) return std::int16_t(Int24At(p) >> 8);
      return std::int16_t(Int32At(p) >> 16);
    case SampleKind::MuLaw:
      return Table<wavefile::MuLawToLinear>()[p[0]];
    case SampleKind::ALaw:
      return Table<wavefile::ALawToLinear>()[p[0]];
    // Float has no integer shortcut and goes on to the scaling below, already clipped by
    // ToFloat().
    case SampleKind::Float:
      break;
  }
  const float value = ToFloat(coding, p);
  // A sample of 1.0 scales to 32768, one more than 16 bits hold, so the upper limit is 32767; 0.5
  // becomes 16384.
  return std::int16_t(std::lround(std::clamp(value * 32768.0f, -32768.0f, 32767.0f)));
}

}  // namespace

DeviceSampleFormat PreferredDeviceFormat(const SampleCoding& coding) {
  using wavefile::SampleKind;
  switch (coding.kind) {
    case SampleKind::UnsignedInt:
    case SampleKind::MuLaw:
    case SampleKind::ALaw:
      return DeviceSampleFormat::Int16;
    case SampleKind::SignedInt:
      // Float32 holds 24-bit samples exactly, while 32-bit ones may lose their lowest bits, still
      // far fewer than Int16 would drop.
      return coding.bytes == 2 ? DeviceSampleFormat::Int16 : DeviceSampleFormat::Float32;
    case SampleKind::Float:
      break;
  }
  return DeviceSampleFormat::Float32;
}

// `count` is in samples, not frames: DecodedFeed passes frames times channels. `out` must be
// aligned for its sample type and must not overlap `in`, whose samples may be narrower than those
// written.
void DecodeSamples(const SampleCoding& coding, const std::uint8_t* in, std::size_t count,
                   DeviceSampleFormat format, void* out) {
  // Input advances by the file's sample width, output by the device's: 24-bit to float reads 3
  // bytes and writes 4.
  const std::size_t step = coding.bytes;
  if (format == DeviceSampleFormat::Int16) {
    auto* target = static_cast<std::int16_t*>(out);
    for (std::size_t i = 0; i < count; ++i) target[i] = ToInt16(coding, in + i * step);
  } else {
    auto* target = static_cast<float*>(out);
    for (std::size_t i = 0; i < count; ++i) target[i] = ToFloat(coding, in + i * step);
  }
}

}  // namespace sound
