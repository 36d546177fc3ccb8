// SampleCodingOf and SampleMagnitudes: which formats are numbers, and the magnitude of a
// sample of each on the one scale where full scale is 2^31.
#include "wavefile/sample_coding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "wavefile/frame_count.h"
#include "wavefile/sample_widths.h"
#include "wavefile/wave_builder.h"

using namespace testing_support;
using wavefile::SampleCoding;
using wavefile::SampleKind;

namespace {

// Header and extension travel together because the wavefile calls in this test take both. A plain
// format leaves the extension empty.
struct Format {
  WAVEFORMATEX hdr;
  std::vector<unsigned char> extension;
};

// A "fmt " content taken apart as the reader does.
Format FormatOf(const std::string& fmt) {
  // The buffer starts as zeros and the copy stops at the shorter of the two lengths, so a content
  // shorter than the fixed header reads as zero in the fields it lacks.
  unsigned char head[kWaveFormatExBytes] = {};
  std::memcpy(head, fmt.data(), std::min(fmt.size(), sizeof head));
  Format format{DecodeWaveFormat(head), {}};
  // Whatever follows the 18 fixed bytes is the extension. A content that ends with them leaves it
  // empty, which is how an extensible tag without its extension is tested.
  if (fmt.size() > kWaveFormatExBytes) format.extension.assign(fmt.begin() + 18, fmt.end());
  return format;
}

// Both questions take the same bytes, so a test can compare their answers; an empty result means
// the format is refused.
std::optional<SampleCoding> CodingOf(const std::string& fmt, bool audible = false) {
  const Format f = FormatOf(fmt);
  return audible ? wavefile::AudibleCodingOf(f.hdr, f.extension)
                 : wavefile::SampleCodingOf(f.hdr, f.extension);
}

TEST(SampleCoding, FormatsThatAreNumbers) {
  struct Case {
    const char* what;
    std::string fmt;
    std::optional<SampleCoding> coding;
  };
  using K = SampleKind;
  // Expected codings give kind, bytes per sample, valid bits and whether the format is extensible.
  // Plain PCM rounds its bits up to whole bytes, 12 to 2 and 20 to 3. An extensible format takes
  // its bytes from the container and its valid bits from the extension: 20 in 24 gives 3 bytes and
  // 20 bits, and a stated 0 falls back to the container's 32. A 20-bit container is refused there,
  // though plain 20-bit PCM is accepted.
  const std::vector<Case> cases = {
      {"8-bit", FmtContent(1, 8000, 8), SampleCoding{K::UnsignedInt, 1, 8, false}},
      {"4-bit PCM in a byte", FmtContent(1, 8000, 4), SampleCoding{K::UnsignedInt, 1, 4, false}},
      {"12-bit PCM", FmtContent(1, 8000, 12), SampleCoding{K::SignedInt, 2, 12, false}},
      {"16-bit", FmtContent(2, 8000, 16), SampleCoding{K::SignedInt, 2, 16, false}},
      {"20-bit PCM", FmtContent(1, 8000, 20), SampleCoding{K::SignedInt, 3, 20, false}},
      {"24-bit", FmtContent(1, 8000, 24), SampleCoding{K::SignedInt, 3, 24, false}},
      {"32-bit", FmtContent(1, 8000, 32), SampleCoding{K::SignedInt, 4, 32, false}},
      {"float", FmtContent(1, 8000, 32, 3), SampleCoding{K::Float, 4, 32, false}},
      {"double", FmtContent(1, 8000, 64, 3), SampleCoding{K::Float, 8, 64, false}},
      {"extensible 8-bit", ExtensibleFmtContent(1, 8000, 8, 4),
       SampleCoding{K::UnsignedInt, 1, 8, true}},
      {"extensible 20 in 24", ExtensibleFmtContent(1, 8000, 24, 4, 1, 20),
       SampleCoding{K::SignedInt, 3, 20, true}},
      {"extensible, valid bits unsaid", ExtensibleFmtContent(1, 8000, 32, 4, 1, 0),
       SampleCoding{K::SignedInt, 4, 32, true}},
      {"extensible double", ExtensibleFmtContent(2, 8000, 64, 3, 3),
       SampleCoding{K::Float, 8, 64, true}},
      {"33-bit PCM", FmtContent(1, 8000, 33), std::nullopt},
      {"0-bit PCM", FmtContent(1, 8000, 0), std::nullopt},
      {"16-bit float", FmtContent(1, 8000, 16, 3), std::nullopt},
      {"A-law", FmtContent(1, 8000, 8, 6), std::nullopt},
      {"mu-law", FmtContent(1, 8000, 8, 7), std::nullopt},
      {"ADPCM", FmtContent(1, 8000, 4, 2), std::nullopt},
      {"extensible mu-law", ExtensibleFmtContent(1, 8000, 8, 4, 7), std::nullopt},
      {"extensible 20-bit container", ExtensibleFmtContent(1, 8000, 20, 4), std::nullopt},
      {"extensible, more valid bits than the container",
       ExtensibleFmtContent(1, 8000, 16, 4, 1, 17), std::nullopt},
      {"extensible, foreign sub-format GUID",
       ExtensibleFmtContent(1, 8000, 16, 4).substr(0, 30) + std::string(10, '\x55'), std::nullopt},
      {"extensible without its extension", FmtContent(1, 8000, 16, 0xFFFE) + U16(0), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto coding = CodingOf(c.fmt);
    // This must end the test on a mismatch: past it both sides hold a value or neither does, so
    // the dereferences below cannot meet an empty optional.
    ASSERT_EQ(coding.has_value(), c.coding.has_value());
    if (!coding) continue;
    EXPECT_EQ(coding->kind, c.coding->kind);
    EXPECT_EQ(coding->bytes, c.coding->bytes);
    EXPECT_EQ(coding->validBits, c.coding->validBits);
    EXPECT_EQ(coding->extensible, c.coding->extensible);
  }
}

// What can be heard is also what the waveform draws: the numbers above and G.711.
TEST(SampleCoding, AudibleCodingsAddG711) {
  using K = SampleKind;
  // For formats that are already numbers, the audible question must give the same answer as the
  // plain one.
  for (const std::string& fmt : {FmtContent(1, 8000, 16), FmtContent(1, 8000, 64, 3),
                                 ExtensibleFmtContent(1, 8000, 24, 4, 1, 20)}) {
    const auto plain = CodingOf(fmt);
    const auto audible = CodingOf(fmt, true);
    ASSERT_TRUE(plain && audible);
    EXPECT_EQ(audible->kind, plain->kind);
    EXPECT_EQ(audible->validBits, plain->validBits);
  }
  struct Case {
    const char* what;
    std::string fmt;
    std::optional<SampleKind> kind;
  };
  // G.711 counts only at 8 bits: the same mu-law tag stating 16 bits is refused, while the
  // extensible wrapping makes no difference.
  const Case cases[] = {
      {"A-law", FmtContent(1, 8000, 8, 6), K::ALaw},
      {"mu-law", FmtContent(2, 8000, 8, 7), K::MuLaw},
      {"extensible mu-law", ExtensibleFmtContent(1, 8000, 8, 4, 7), K::MuLaw},
      {"16-bit mu-law", FmtContent(1, 8000, 16, 7), std::nullopt},
      {"ADPCM", FmtContent(1, 8000, 4, 2), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto coding = CodingOf(c.fmt, true);
    ASSERT_EQ(coding.has_value(), c.kind.has_value());
    if (coding) {
      EXPECT_EQ(coding->kind, *c.kind);
      EXPECT_EQ(coding->bytes, 1);
    }
  }
}

// The tag a format names, whether the rest of its sub-format GUID vouches for it, and the
// two questions that ask only that: is it PCM, and is a frame one block (G.711 under any
// GUID that begins with its tag, as the report has always counted it).
TEST(SampleCoding, TheTagAFormatNames) {
  // The 26 bytes kept are the 18 fixed ones, 2 of valid bits, 4 of channel mask and the 2 that
  // open the GUID and hold the tag. The tag therefore survives while the other 14 bytes of the
  // GUID match nothing known.
  const std::string foreignPcm =
      ExtensibleFmtContent(1, 8000, 16, 4, 1).substr(0, 26) + std::string(14, '\x55');
  const std::string foreignMuLaw =
      ExtensibleFmtContent(1, 8000, 8, 4, 7).substr(0, 26) + std::string(14, '\x55');
  struct Case {
    const char* what;
    std::string fmt;
    std::uint16_t tag;
    // False when the GUID's remaining bytes are foreign or there is no extension to read; a plain
    // tag needs no such backing and is known as it stands.
    bool known;
    bool pcm;
    bool framePerBlock;
  };
  // The two foreign GUIDs part ways in the last column: after PCM's tag no frames are counted,
  // after mu-law's they are. Without an extension there is no tag to take, hence 0.
  const Case cases[] = {
      {"plain PCM", FmtContent(1, 8000, 16), 1, true, true, true},
      {"plain float", FmtContent(1, 8000, 32, 3), 3, true, false, true},
      {"plain ADPCM", FmtContent(1, 8000, 4, 2), 2, true, false, false},
      {"mu-law stating 16 bits", FmtContent(1, 8000, 16, 7), 7, true, false, true},
      {"extensible PCM", ExtensibleFmtContent(1, 8000, 24, 4, 1), 1, true, true, true},
      {"extensible A-law", ExtensibleFmtContent(1, 8000, 8, 4, 6), 6, true, false, true},
      {"extensible, foreign GUID after PCM's tag", foreignPcm, 1, false, false, false},
      {"extensible, foreign GUID after mu-law's tag", foreignMuLaw, 7, false, false, true},
      {"extensible without its extension", FmtContent(1, 8000, 16, 0xFFFE) + U16(0), 0, false,
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Format f = FormatOf(c.fmt);
    const wavefile::NamedCoding named = wavefile::NamedCodingOf(f.hdr, f.extension);
    EXPECT_EQ(named.tag, c.tag);
    EXPECT_EQ(named.known, c.known);
    EXPECT_EQ(wavefile::IsPcmFormat(f.hdr, f.extension), c.pcm);
    // Only the presence of a count is checked, not its value: plain ADPCM must yield none here.
    const auto frames = wavefile::DataFrames(f.hdr, f.extension, 4000, std::nullopt);
    EXPECT_EQ(frames.has_value(), c.framePerBlock);
  }
}

// Every coding on the 16-bit scale the page view draws, read a frame apart.
TEST(SampleCoding, SamplesOnTheSixteenBitScale) {
  using K = SampleKind;
  using namespace std::string_literals;
  struct Case {
    const char* what;
    SampleCoding coding;
    // Samples lie back to back, each as long as the coding's bytes. Literals that contain a zero
    // byte need the s suffix, since a plain literal would end at the first one.
    std::string samples;  // one sample each
    std::vector<std::int16_t> values;
  };
  // Integers keep their upper 16 bits: the byte 255 gives (255 - 128) * 256 = 32512, the
  // little-endian bytes FF 34 12 give 0x1234, and 0xFFFF0000, which is -65536, gives -1. Floats
  // are scaled by 32768, so 0.5 becomes 16384, and 3.0 is clipped to 32767.
  const Case cases[] = {
      {"8-bit", {K::UnsignedInt, 1, 8, false}, "\x00\x80\xFF"s, {-32768, 0, 32512}},
      {"16-bit",
       {K::SignedInt, 2, 16, false},
       U16(0x8000) + U16(5) + U16(0x7FFF),
       {-32768, 5, 32767}},
      {"24-bit: the upper two bytes",
       {K::SignedInt, 3, 24, false},
       "\xFF\x34\x12\x00\x00\x80"s,
       {0x1234, -32768}},
      {"32-bit", {K::SignedInt, 4, 32, false}, U32(0x7FFFFFFF) + U32(0xFFFF0000u), {32767, -1}},
      {"float, clipped, NaN silent",
       {K::Float, 4, 32, false},
       F32(0.5f) + F32(-1.0f) + F32(3.0f) + F32(std::nanf("")),
       {16384, -32768, 32767, 0}},
      {"double", {K::Float, 8, 64, false}, F64(-0.25) + F64(-7.0), {-8192, -32768}},
      {"mu-law", {K::MuLaw, 1, 8, false}, "\x80\x00\xFF\x7F"s, {32124, -32124, 0, 0}},
      {"A-law", {K::ALaw, 1, 8, false}, "\xAA\x2A\xD5\x55", {32256, -32256, 8, -8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each sample in the first channel of a stereo frame, whose second holds noise.
    std::string frames;
    // The number of values, not the length of the string, sets the number of frames. For 16-bit,
    // frame 1 is bytes 2 and 3 of the samples followed by two bytes of 0x5A.
    for (std::size_t i = 0; i < c.values.size(); ++i)
      frames += c.samples.substr(i * c.coding.bytes, c.coding.bytes) +
                std::string(c.coding.bytes, '\x5A');
    std::vector<std::int16_t> out(c.values.size());
    // The stride is given in bytes, two samples wide for the stereo frame. A reader that stepped
    // by one sample would pick up the noise channel.
    wavefile::Samples16(c.coding, reinterpret_cast<const unsigned char*>(frames.data()), out.size(),
                        2u * c.coding.bytes, out.data());
    EXPECT_EQ(out, c.values);
  }
}

TEST(SampleCoding, MagnitudesShareOneScale) {
  struct Case {
    std::string width;
    std::int64_t steps;  // of 32,768
    int nudge;
    double magnitude;
  };
  // Full scale is 2^31, so one of the 32,768 steps is worth 65536 on this scale.
  const double full = 2147483648.0;
  // A nudge adds one smallest step of the width: 2^31 / 2^23 = 256 for 24 bits, 2^31 / 2^19 = 4096
  // for 20 valid bits, 2^31 / 128 = 16777216 for a byte. The 20-bit case shows that the valid
  // bits, not the container, set that step. Unlike the 16-bit samples above, magnitudes are not
  // clipped, so an over stays at twice full scale.
  const std::vector<Case> cases = {
      {"s16", 1, 0, 65536},
      {"s16", -32768, 0, full},
      {"s16", 32767, 0, full - 65536},
      {"u8", 0, 0, 0},
      {"u8", -32768, 0, full},              // the byte 0
      {"u8", 32767, 0, full - 16777216.0},  // the byte 255
      {"u8", 0, 1, 16777216.0},             // 129 and 127 alike
      {"u8", 0, -1, 16777216.0},
      {"s24", 24, 1, 24 * 65536.0 + 256},
      {"s24", -32768, 0, full},
      {"ext-s20in24", -24, 1, 24 * 65536.0 + 4096},
      {"s32", 240, 1, 240 * 65536.0 + 1},
      {"s32", -32768, 0, full},
      {"f32", -24, 1, 24 * 65536.0 + 128},  // 2^-24 of full scale
      {"f32", -32768, 0, full},
      {"f64", 240, 1, 240 * 65536.0 + 1},
      {"f64", 65536, 0, 2 * full},  // an over: twice full scale
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width + " " + std::to_string(c.steps) + " " + std::to_string(c.nudge));
    const SampleWidth& width = WidthNamed(c.width);
    const std::string fmt = width.Fmt(1, 8000, 4);
    const auto coding = CodingOf(fmt);
    ASSERT_TRUE(coding.has_value());
    // A nudge below zero only makes sense for the byte centred on 128.
    const std::string sample =
        c.nudge < 0 ? std::string(1, '\x7F') : width.Sample(c.steps, c.nudge);
    // Three equal samples in a row also check that the reading advances by the right number of
    // bytes.
    const std::string three = sample + sample + sample;
    // No magnitude is negative, so a slot that was never written cannot pass for a result.
    double magnitudes[3] = {-1, -1, -1};
    wavefile::SampleMagnitudes(*coding, reinterpret_cast<const unsigned char*>(three.data()), 3,
                               magnitudes);
    // Exact comparison is sound because the expected magnitudes are whole numbers far below 2^53,
    // which a double holds without rounding.
    for (double m : magnitudes) EXPECT_EQ(m, c.magnitude);
  }
}

TEST(SampleCoding, FloatsKeepTheirFinestSteps) {
  const SampleCoding f32{SampleKind::Float, 4, 32, false};
  // The smallest float, 2^-149, becomes 2^-118 on the scale, which a double still holds. The
  // negative entries also check that the sign is dropped, and infinity must come through
  // unclipped.
  const float values[] = {std::ldexp(1.0f, -40), -std::nextafter(0.0f, 1.0f), NAN, -INFINITY};
  double magnitudes[4];
  wavefile::SampleMagnitudes(f32, reinterpret_cast<const unsigned char*>(values), 4, magnitudes);
  EXPECT_EQ(magnitudes[0], std::ldexp(1.0, -9)) << "2^-40 of full scale is 2^-9 on the scale";
  EXPECT_GT(magnitudes[1], 0.0) << "the smallest float is not silence";
  EXPECT_TRUE(std::isnan(magnitudes[2])) << "NaN exceeds no threshold and is no quieter";
  EXPECT_EQ(magnitudes[3], INFINITY);
}

// The scans of silence stripping find the first and the last sample above a limit without
// storing magnitudes: at every width they agree with SampleMagnitudes, on samples right at
// the limit, at full scale on either side and with limits no sample reaches.
TEST(SampleCoding, FirstAndLastAboveAgreeWithTheMagnitudes) {
  // Equal steps on both sides of zero give equal magnitudes, so a limit can fall on several
  // samples at once.
  const std::vector<std::pair<std::int64_t, int>> steps = {
      {0, 0},  {24, 0},    {-24, 0},    {24, 1},   {-24, -1}, {240, 0}, {-241, 0},
      {1, -1}, {32767, 0}, {-32768, 0}, {-240, 1}, {3000, 0}, {0, 1}};
  for (const SampleWidth& width : AllWidths()) {
    SCOPED_TRACE(width.name);
    const auto coding = CodingOf(width.Fmt(1, 8000));
    ASSERT_TRUE(coding.has_value());
    std::string bytes;
    for (const auto& [step, nudge] : steps) bytes += width.Sample(step, nudge);
    // Exactly as long as the samples: no scan may read a byte behind the last one.
    const std::vector<unsigned char> samples(bytes.begin(), bytes.end());
    const std::size_t count = steps.size();
    std::vector<double> m(count);
    wavefile::SampleMagnitudes(*coding, samples.data(), count, m.data());
    // With -1 even silence is above the limit, with 0 it no longer is, because the comparison is
    // strict. No sample here exceeds 2147483648, so that limit and 5e9 must find nothing.
    std::vector<double> limits = {-1.0, 0.0, 0.5, 2147483647.5, 2147483648.0, 5e9};
    // At its own magnitude a sample is not above the limit; at the next double below it is. The
    // neighbours on both sides catch a limit that is rounded the wrong way.
    for (const double magnitude : m) {
      limits.push_back(magnitude);
      limits.push_back(std::nextafter(magnitude, 0.0));
      limits.push_back(std::nextafter(magnitude, 1e10));
    }
    // Every stretch of the samples, so that each one is the first and the last looked at.
    for (const double limit : limits) {
      // The 13 samples give 105 stretches, including the empty ones, the last of which starts
      // right behind the final sample.
      for (std::size_t from = 0; from <= count; ++from) {
        for (std::size_t to = from; to <= count; ++to) {
          // The length of the stretch stands for "none found", and both scans must return it then;
          // for an empty stretch that is 0.
          std::size_t first = to - from;
          std::size_t last = to - from;
          for (std::size_t i = from; i < to; ++i) {
            // The plain search that serves as reference: the first hit replaces the length, which
            // no index within the stretch can equal, and each later hit moves only the last. With
            // hits at 3 and 7 in a stretch from 2, the results are 1 and 5.
            if (!(m[i] > limit)) continue;
            if (first == to - from) first = i - from;
            last = i - from;
          }
          // The pointer moves in bytes, while the scans count samples from it, so the expected
          // indices are relative to the start of the stretch.
          const unsigned char* p = samples.data() + from * coding->bytes;
          ASSERT_EQ(wavefile::FirstAbove(*coding, p, to - from, limit), first)
              << "limit " << limit << ", samples " << from << " to " << to;
          ASSERT_EQ(wavefile::LastAbove(*coding, p, to - from, limit), last)
              << "limit " << limit << ", samples " << from << " to " << to;
        }
      }
    }
  }
}

}  // namespace
