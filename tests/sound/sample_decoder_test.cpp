// Sample decoding: the extremes and zero of every coding, in both device formats, and
// damaged float samples that must not reach the speakers.
#include "sound/sample_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace sound {
namespace {

// Drives DecodeSamples and PreferredDeviceFormat with hand-written bytes and checks the values
// that come out. The main test is a table: a row holds the raw bytes of one sample and what it
// must become as float and as Int16. Two further tests cover stepping through a block and the
// device format picked for a coding. The tests share no state, so a new coding needs only new
// rows.
struct DecodeCase {
  const char* name;
  SampleCoding coding;
  std::vector<std::uint8_t> bytes;  // one sample
  float asFloat;
  std::int16_t asInt16;
};

// Copies the value as the host stores it, which matches the low-byte-first integer rows on a
// little-endian machine.
std::vector<std::uint8_t> FloatBytes(float value) {
  std::vector<std::uint8_t> bytes(4);
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

std::vector<std::uint8_t> DoubleBytes(double value) {
  std::vector<std::uint8_t> bytes(8);
  std::memcpy(bytes.data(), &value, 8);
  return bytes;
}

TEST(SampleDecoder, DecodesEveryCodingToBothDeviceFormats) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Integers scale by their full range: u8 0xFF is 255 - 128 = 127, giving 127/128 and 127 * 256 =
  // 32512. Int16 output keeps the top 16 bits, so 0x123456 becomes 0x1234 and -1 stays -1. A-law
  // has no code for zero; its smallest steps are 8 and -8.
  const std::vector<DecodeCase> cases = {
      {"u8 lowest", SampleCoding::Unsigned8, {0x00}, -1.0f, -32768},
      {"u8 zero", SampleCoding::Unsigned8, {0x80}, 0.0f, 0},
      {"u8 highest", SampleCoding::Unsigned8, {0xFF}, 127 / 128.0f, 32512},
      {"16 lowest", SampleCoding::Int16, {0x00, 0x80}, -1.0f, -32768},
      {"16 one", SampleCoding::Int16, {0x01, 0x00}, 1 / 32768.0f, 1},
      {"24 lowest", SampleCoding::Int24, {0x00, 0x00, 0x80}, -1.0f, -32768},
      {"24 minus one", SampleCoding::Int24, {0xFF, 0xFF, 0xFF}, -1 / 8388608.0f, -1},
      {"24 value", SampleCoding::Int24, {0x56, 0x34, 0x12}, 0x123456 / 8388608.0f, 0x1234},
      {"32 highest", SampleCoding::Int32, {0xFF, 0xFF, 0xFF, 0x7F}, 1.0f, 32767},
      {"32 lowest", SampleCoding::Int32, {0x00, 0x00, 0x00, 0x80}, -1.0f, -32768},
      {"float half", SampleCoding::Float32, FloatBytes(-0.5f), -0.5f, -16384},
      {"float too loud", SampleCoding::Float32, FloatBytes(8.0f), 1.0f, 32767},
      {"float NaN", SampleCoding::Float32, FloatBytes(nan), 0.0f, 0},
      {"double quarter", SampleCoding::Float64, DoubleBytes(0.25), 0.25f, 8192},
      {"double too quiet", SampleCoding::Float64, DoubleBytes(-1e9), -1.0f, -32768},
      {"mu-law zero", SampleCoding::MuLaw, {0xFF}, 0.0f, 0},
      {"mu-law highest", SampleCoding::MuLaw, {0x80}, 32124 / 32768.0f, 32124},
      {"mu-law lowest", SampleCoding::MuLaw, {0x00}, -32124 / 32768.0f, -32124},
      {"A-law smallest", SampleCoding::ALaw, {0xD5}, 8 / 32768.0f, 8},
      {"A-law smallest negative", SampleCoding::ALaw, {0x55}, -8 / 32768.0f, -8},
      {"A-law highest", SampleCoding::ALaw, {0xAA}, 32256 / 32768.0f, 32256},
      {"A-law lowest", SampleCoding::ALaw, {0x2A}, -32256 / 32768.0f, -32256},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // 99 is no row's expected value, so a decoder that leaves its output unwritten fails.
    float asFloat = 99.0f;
    std::int16_t asInt16 = 99;
    DecodeSamples(c.coding, c.bytes.data(), 1, DeviceSampleFormat::Float32, &asFloat);
    DecodeSamples(c.coding, c.bytes.data(), 1, DeviceSampleFormat::Int16, &asInt16);
    EXPECT_NEAR(asFloat, c.asFloat, 1e-6);
    EXPECT_EQ(asInt16, c.asInt16);
  }
}

TEST(SampleDecoder, DecodesABlockSampleBySample) {
  // Three 24-bit samples: the stride must be the container, not the output size.
  const std::uint8_t in[] = {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00};
  // 0x400000 is 4194304, and 4194304 / 8388608 = 0.5; 0xC00000 has its sign bit set and gives
  // -0.5.
  float out[3] = {};
  DecodeSamples(SampleCoding::Int24, in, 3, DeviceSampleFormat::Float32, out);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  EXPECT_FLOAT_EQ(out[1], -0.5f);
  EXPECT_FLOAT_EQ(out[2], 0.0f);
}

// Codings whose decoded values fit 16 bits go out as Int16; Int24 would lose its low byte there.
TEST(SampleDecoder, WideCodingsGoToTheDeviceAsFloat) {
  EXPECT_EQ(PreferredDeviceFormat(SampleCoding::Int16), DeviceSampleFormat::Int16);
  EXPECT_EQ(PreferredDeviceFormat(SampleCoding::MuLaw), DeviceSampleFormat::Int16);
  EXPECT_EQ(PreferredDeviceFormat(SampleCoding::Int24), DeviceSampleFormat::Float32);
  EXPECT_EQ(PreferredDeviceFormat(SampleCoding::Float32), DeviceSampleFormat::Float32);
}

}  // namespace
}  // namespace sound
