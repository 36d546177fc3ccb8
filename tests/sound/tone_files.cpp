// Test tone images: the same sine in every coding, so one analysis checks them all.
#include "tone_files.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "wavefile/wave_builder.h"

namespace testing_support {
namespace {

int Segment(int magnitude) {
  int segment = 7;
  for (int mask = 0x4000; segment > 0 && !(magnitude & mask); mask >>= 1) --segment;
  return segment;
}

}  // namespace

std::uint8_t LinearToMuLaw(std::int16_t sample) {
  int value = sample;
  const int sign = value < 0 ? 0x80 : 0;
  // 32635 + 0x84 is 32767, the largest value Segment can place. For sample 1000 the sum is 1132,
  // segment 3, mantissa 1, and the inverted byte is 0xCE.
  value = std::min(std::abs(value), 32635) + 0x84;
  const int segment = Segment(value);
  const int mantissa = (value >> (segment + 3)) & 0x0F;
  return std::uint8_t(~(sign | segment << 4 | mantissa));
}

std::uint8_t LinearToALaw(std::int16_t sample) {
  int value = sample;
  const int sign = value >= 0 ? 0x80 : 0;
  // Brings the magnitude of -32768 back into 15 bits.
  value = std::min(std::abs(value), 32767);
  const int segment = value < 256 ? 0 : Segment(value);
  // Segments 0 and 1 both have steps of 16, hence the fixed shift by 4 in segment 0. Sample 1000
  // gives segment 2, mantissa 15, and 0xAF ^ 0x55 = 0xFA.
  const int mantissa = segment == 0 ? (value >> 4) & 0x0F : (value >> (segment + 3)) & 0x0F;
  return std::uint8_t((sign | segment << 4 | mantissa) ^ 0x55);
}

std::string ToneImage(const Tone& tone) {
  // Rounds down to whole frames: 44100 * 300 / 1000 = 13230.
  const std::size_t frames = std::size_t(tone.rate) * tone.milliseconds / 1000;
  std::string data;
  for (std::size_t i = 0; i < frames; ++i) {
    const double value =
        tone.amplitude * std::sin(2 * std::numbers::pi * tone.frequency * double(i) / tone.rate);
    const auto int16 = std::int16_t(std::lround(value * 32767));
    for (int c = 0; c < tone.channels; ++c) {
      switch (tone.coding) {
        case ToneCoding::Unsigned8:
          data += char(std::lround(value * 127) + 128);
          break;
        case ToneCoding::Int16:
          data += U16(std::uint16_t(int16));
          break;
        case ToneCoding::Int24: {
          // The unsigned conversion wraps negative values to two's complement, so the low three
          // bytes are the 24-bit sample.
          const auto int24 = std::uint32_t(std::lround(value * 8388607));
          data += U32(int24).substr(0, 3);
          break;
        }
        case ToneCoding::Float32: {
          const float f = float(value);
          std::uint32_t bits;
          std::memcpy(&bits, &f, 4);
          data += U32(bits);
          break;
        }
        case ToneCoding::MuLaw:
          data += char(LinearToMuLaw(int16));
          break;
        case ToneCoding::ALaw:
          data += char(LinearToALaw(int16));
          break;
      }
    }
  }
  std::string fmt;
  switch (tone.coding) {
    case ToneCoding::Unsigned8:
      fmt = FmtContent(tone.channels, tone.rate, 8);
      break;
    case ToneCoding::Int16:
      fmt = FmtContent(tone.channels, tone.rate, 16);
      break;
    case ToneCoding::Int24:
      fmt = FmtContent(tone.channels, tone.rate, 24);
      break;
    case ToneCoding::Float32:
      // 3, 7 and 6 are the WAVE format tags of float, mu-law and A-law.
      fmt = FmtContent(tone.channels, tone.rate, 32, 3);
      break;
    case ToneCoding::MuLaw:
      fmt = FmtContent(tone.channels, tone.rate, 8, 7);
      break;
    case ToneCoding::ALaw:
      fmt = FmtContent(tone.channels, tone.rate, 8, 6);
      break;
  }
  return RiffImage({{"fmt ", fmt}, {"data", data}}, true);
}

}  // namespace testing_support
