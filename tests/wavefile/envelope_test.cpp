// The overview's envelope: the least and greatest sample of each column's frames in every
// coding the view draws, columns of uneven length, a cancel between blocks, read failures,
// and a file's own "levl" peak envelope used only where it fits.
#include "wavefile/envelope.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/temp_drive.h"
#include "wavefile/wave_builder.h"

namespace wavefile {
namespace {

using testing_support::F32;
using testing_support::F64;
using testing_support::U16;
using testing_support::U32;
using testing_support::U64;

// A 16-bit scale value in the bytes of a sample of `bits` (exact for 8 bits when the value
// is a multiple of 256; 24-bit samples get a low byte of noise that the envelope ignores).
std::string Encode(int value, int bits) {
  if (bits == 8) return std::string(1, static_cast<char>(value / 256 + 128));
  if (bits == 16) return U16(static_cast<std::uint16_t>(value));
  return std::string(1, '\x5A') + U16(static_cast<std::uint16_t>(value));
}

struct Samples {
  std::uint64_t frames;
  int channels;
  int bits;
  // The sample at a frame and channel, on the 16-bit scale.
  std::function<int(std::uint64_t frame, int channel)> value;

  std::string Data() const {
    std::string data;
    for (std::uint64_t f = 0; f < frames; ++f)
      for (int ch = 0; ch < channels; ++ch) data += Encode(value(f, ch), bits);
    return data;
  }
};

class EnvelopeTest : public ::testing::Test {
 protected:
  // Writes the samples as a data chunk after a 12-byte header of our own and describes them.
  EnvelopeSource Write(const std::string& name, const Samples& s) {
    const std::string data = s.Data();
    testing_support::WriteNative(drive.nativePath(name), std::string(12, 'h') + data);
    EnvelopeSource source;
    source.programPath = drive.path(name);
    source.dataOffset = 12;
    source.dataBytes = data.size();
    source.channels = static_cast<std::uint16_t>(s.channels);
    source.bitsPerSample = static_cast<std::uint16_t>(s.bits);
    source.blockAlign = static_cast<std::uint16_t>((s.bits + 7) / 8 * s.channels);
    return source;
  }
  testing_support::TempDrive drive;
  const std::function<bool()> goOn = [] { return true; };  // never cancelled
};

// In column c (100 frames each), channel ch peaks at +(c + 1 + ch) * 512 at its 37th frame
// and -(c + 2 + ch) * 512 at its 71st; everything else is 256.
int Peaks(std::uint64_t f, int ch) {
  const int c = static_cast<int>(f / 100);
  if (f % 100 == 37) return (c + 1 + ch) * 512;
  if (f % 100 == 71) return -(c + 2 + ch) * 512;
  return 256;
}

TEST_F(EnvelopeTest, EachColumnHoldsTheLeastAndGreatestSampleOfItsFrames) {
  const struct {
    const char* name;
    int channels;
    int bits;
  } cases[] = {{"8-bit mono", 1, 8},
               {"8-bit stereo", 2, 8},
               {"16-bit mono", 1, 16},
               {"16-bit stereo", 2, 16},
               {"20-bit stereo", 2, 20},
               {"24-bit 3 channels", 3, 24},
               // Channel counts that share vectors of 8 or 16 lanes, and one that does not.
               {"16-bit 4 channels", 4, 16},
               {"16-bit 6 channels", 6, 16},
               {"16-bit 8 channels", 8, 16},
               {"16-bit 16 channels", 16, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EnvelopeSource source = Write("peaks.wav", {1000, c.channels, c.bits, Peaks});
    Envelope envelope(10, c.channels);
    ASSERT_EQ(ComputeEnvelope(source, envelope, goOn), 0);
    EXPECT_EQ(envelope.Filled(), 10);
    for (int column = 0; column < 10; ++column)
      for (int ch = 0; ch < c.channels; ++ch) {
        EXPECT_EQ(envelope.At(column, ch).max, (column + 1 + ch) * 512) << column << "/" << ch;
        EXPECT_EQ(envelope.At(column, ch).min, -(column + 2 + ch) * 512) << column << "/" << ch;
      }
  }
}

TEST_F(EnvelopeTest, ColumnsOfUnevenLengthShareEveryFrameOnce) {
  // A spike on the first frame of each column lands in that column and no other.
  for (std::uint64_t frames : {1003ull, 997ull, 10ull, 3ull}) {
    SCOPED_TRACE(frames);
    constexpr int kColumns = 10;
    auto spike = [&](std::uint64_t f, int) {
      for (int c = 0; c < kColumns; ++c)
        if (FirstFrameOfColumn(c, frames, kColumns) == f) return 1000 + c;
      return 0;
    };
    const EnvelopeSource source = Write("uneven.wav", {frames, 1, 16, spike});
    Envelope envelope(kColumns, 1);
    ASSERT_EQ(ComputeEnvelope(source, envelope, goOn), 0);
    for (int c = 0; c < kColumns; ++c) {
      const std::uint64_t first = FirstFrameOfColumn(c, frames, kColumns);
      // The column found for a frame begins at or before it, and the next one after it.
      const int found = ColumnOfFrame(first, frames, kColumns);
      EXPECT_LE(FirstFrameOfColumn(found, frames, kColumns), first) << c;
      if (found + 1 < kColumns) {
        EXPECT_GT(FirstFrameOfColumn(found + 1, frames, kColumns), first);
      }
      // With fewer frames than columns neighbours show the same frame.
      EXPECT_EQ(envelope.At(c, 0).max, spike(first, 0)) << c;
    }
    EXPECT_EQ(ColumnOfFrame(frames - 1, frames, kColumns), kColumns - 1);
  }
}

TEST_F(EnvelopeTest, ColumnOfFrameIsTheColumnWhoseFramesHoldIt) {
  struct Case {
    std::uint64_t frame, frames;
    int columns, column;
  };
  for (const Case& c : std::vector<Case>{{0, 1000, 10, 0},
                                         {99, 1000, 10, 0},
                                         {100, 1000, 10, 1},
                                         {999, 1000, 10, 9},
                                         {5000, 1000, 10, 9},
                                         {99, 1003, 10, 0},
                                         {100, 1003, 10, 1},
                                         {701, 1003, 10, 6},
                                         {702, 1003, 10, 7},
                                         {4294967295ull, 4294967296ull, 1920, 1919},
                                         {2236961ull, 4294967296ull, 1920, 0},
                                         {2236962ull, 4294967296ull, 1920, 1}})
    EXPECT_EQ(ColumnOfFrame(c.frame, c.frames, c.columns), c.column) << c.frame << "/" << c.frames;
}

TEST_F(EnvelopeTest, ACancelStopsBetweenBlocks) {
  // 16 MiB: many blocks, so that the cancel comes before the end.
  const EnvelopeSource source =
      Write("long.wav", {8u << 20, 1, 16, [](std::uint64_t f, int) { return int(f % 7); }});
  for (int blocks : {0, 1, 3}) {
    SCOPED_TRACE(blocks);
    Envelope envelope(1000, 1);
    int asked = 0;
    // The first `blocks` blocks are read, then the answer is no.
    EXPECT_EQ(ComputeEnvelope(source, envelope, [&] { return asked++ < blocks; }), -1);
    EXPECT_EQ(asked, blocks + 1);
    // 512 KiB blocks of 16 MiB: each holds a 32nd of the columns.
    EXPECT_GE(envelope.Filled(), blocks * 1000 / 32 - 1);
    EXPECT_LE(envelope.Filled(), blocks * 1000 / 32);
    if (blocks > 0) {
      EXPECT_EQ(envelope.At(0, 0).max, 6);
    }
  }
}

TEST_F(EnvelopeTest, AFileThatFailsGivesItsStatusAndKeepsWhatWasRead) {
  EnvelopeSource source =
      Write("short.wav", {4u << 20, 1, 16, [](std::uint64_t, int) { return 5; }});
  source.dataBytes *= 2;  // the file ends half-way through what the header says
  Envelope envelope(100, 1);
  EXPECT_EQ(ComputeEnvelope(source, envelope, goOn), 100);
  EXPECT_GE(envelope.Filled(), 40);
  EXPECT_LT(envelope.Filled(), 100);
  EXPECT_EQ(envelope.At(0, 0).max, 5);

  source.programPath = drive.path("missing.wav");
  Envelope none(100, 1);
  EXPECT_EQ(ComputeEnvelope(source, none, goOn), 2);
  EXPECT_EQ(none.Filled(), 0);
}

TEST_F(EnvelopeTest, CodingsTheViewDoesNotDrawAreRefused) {
  EnvelopeSource source = Write("any.wav", {100, 1, 16, Peaks});
  const struct {
    const char* name;
    std::uint16_t tag, bits, blockAlign;
    bool readWhole;
  } cases[] = {{"ADPCM", 2, 4, 1, true},
               {"40-bit", 1, 40, 5, true},
               {"odd frame size", 1, 16, 3, true},
               {"read with an error", 1, 16, 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EnvelopeSource other = source;
    other.formatTag = c.tag;
    other.bitsPerSample = c.bits;
    other.blockAlign = c.blockAlign;
    other.readWhole = c.readWhole;
    EXPECT_FALSE(EnvelopeCodingSupported(other));
    Envelope envelope(10, 1);
    EXPECT_EQ(ComputeEnvelope(other, envelope, goOn), -1);
  }
}

// 32 bits, floats and G.711 go through the engine's decoding: the same 16-bit scale.
TEST_F(EnvelopeTest, EveryCodingThatPlaysHasItsEnvelope) {
  struct Case {
    const char* name;
    std::uint16_t tag, bits;
    // The sample of channel 0 (loud) and channel 1 (quiet) at an even and an odd frame.
    std::function<std::string(bool odd, int channel)> sample;
    int loud, quiet;  // the envelope's extremes on the 16-bit scale
  };
  const Case cases[] = {
      {"32-bit", 1, 32,
       [](bool odd, int ch) {
         return U32(ch == 0 ? (odd ? 0xC0000000u : 0x40000000u) : 0x01000000u);
       },
       16384, 256},
      {"float", 3, 32,
       [&](bool odd, int ch) { return F32(ch == 0 ? (odd ? -0.5f : 0.5f) : 0.0078125f); }, 16384,
       256},
      {"double", 3, 64,
       [&](bool odd, int ch) { return F64(ch == 0 ? (odd ? -0.5 : 0.5) : 0.0078125); }, 16384, 256},
      {"mu-law", 7, 8,
       [](bool odd, int ch) { return std::string(1, ch == 0 ? (odd ? '\x00' : '\x80') : '\xFE'); },
       32124, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    constexpr int kFrames = 3000;
    std::string data;
    for (int f = 0; f < kFrames; ++f) data += c.sample(f % 2 == 1, 0) + c.sample(f % 2 == 1, 1);
    testing_support::WriteNative(drive.nativePath("coded.wav"), std::string(12, 'h') + data);
    EnvelopeSource source;
    source.programPath = drive.path("coded.wav");
    source.dataOffset = 12;
    source.dataBytes = data.size();
    source.channels = 2;
    source.formatTag = c.tag;
    source.bitsPerSample = c.bits;
    source.blockAlign = static_cast<std::uint16_t>(data.size() / kFrames);
    Envelope envelope(30, 2);
    ASSERT_EQ(ComputeEnvelope(source, envelope, goOn), 0);
    ASSERT_EQ(envelope.Filled(), 30);
    for (int column : {0, 17, 29}) {
      EXPECT_EQ(envelope.At(column, 0).max, c.loud) << column;
      EXPECT_EQ(envelope.At(column, 0).min, -c.loud) << column;
      EXPECT_EQ(envelope.At(column, 1).max, c.quiet) << column;
    }
  }
}

// A "levl" content: 16-bit values, `points` per value, one peak frame per `block` frames;
// `offset` counts from the start of the chunk's header, so 128 puts the values at byte 120.
std::string Levl(std::uint32_t format, std::uint32_t points, std::uint32_t block,
                 std::uint32_t channels, std::uint32_t peakFrames, std::uint32_t offset,
                 const std::function<std::pair<int, int>(std::uint32_t, std::uint32_t)>& peak,
                 std::uint32_t valuesKept = UINT32_MAX) {
  std::string content = U32(1) + U32(format) + U32(points) + U32(block) + U32(channels) +
                        U32(peakFrames) + U32(0) + U32(offset);
  content.resize(std::max<std::uint32_t>(offset, 8) - 8, '\0');
  std::string values;
  for (std::uint32_t k = 0; k < peakFrames; ++k)
    for (std::uint32_t ch = 0; ch < channels; ++ch) {
      const auto [positive, negative] = peak(k, ch);
      values += U16(static_cast<std::uint16_t>(positive));
      if (points == 2) values += U16(static_cast<std::uint16_t>(negative));
    }
  return content + values.substr(0, std::min<std::size_t>(values.size(), valuesKept));
}

TEST_F(EnvelopeTest, AFittingLevlChunkFillsTheEnvelopeAtOnce) {
  EnvelopeSource source;
  source.channels = 2;
  source.bitsPerSample = 16;
  source.blockAlign = 4;
  source.dataBytes = 1000 * 4;  // 1000 frames: 100 peak frames of 10
  auto peak = [](std::uint32_t k, std::uint32_t ch) {
    return std::pair<int, int>(int(k * 100 + ch), int(k * 50 + ch));
  };
  {
    const std::string levl = Levl(2, 2, 10, 2, 100, 128, peak);
    Envelope envelope(10, 2);
    ASSERT_TRUE(EnvelopeFromLevl(reinterpret_cast<const unsigned char*>(levl.data()),
                                 static_cast<std::uint32_t>(levl.size()), source, envelope));
    EXPECT_EQ(envelope.Filled(), 10);
    // Column 3 holds peak frames 30 to 39: the greatest of each point.
    EXPECT_EQ(envelope.At(3, 0).max, 3900);
    EXPECT_EQ(envelope.At(3, 0).min, -1950);
    EXPECT_EQ(envelope.At(3, 1).max, 3901);
    EXPECT_EQ(envelope.At(3, 1).min, -1951);
  }
  {
    // One point per value: the peak stands for both signs.
    const std::string levl = Levl(2, 1, 10, 2, 100, 128, peak);
    Envelope envelope(10, 2);
    ASSERT_TRUE(EnvelopeFromLevl(reinterpret_cast<const unsigned char*>(levl.data()),
                                 static_cast<std::uint32_t>(levl.size()), source, envelope));
    EXPECT_EQ(envelope.At(9, 1).max, 9901);
    EXPECT_EQ(envelope.At(9, 1).min, -9901);
  }
  const struct {
    const char* name;
    std::string levl;
  } unfitting[] = {
      {"8-bit values", Levl(1, 2, 10, 2, 100, 128, peak)},
      {"other channel count", Levl(2, 2, 10, 1, 100, 128, peak)},
      {"stale: fewer peak frames than the samples need", Levl(2, 2, 10, 2, 90, 128, peak)},
      {"block size 0", Levl(2, 2, 0, 2, 100, 128, peak)},
      {"three points", Levl(2, 3, 10, 2, 100, 128, peak)},
      {"values cut short", Levl(2, 2, 10, 2, 100, 128, peak, 399)},
      {"offset inside the header", Levl(2, 2, 10, 2, 100, 64, peak)},
      {"header only", Levl(2, 2, 10, 2, 100, 128, peak).substr(0, 100)},
  };
  for (const auto& c : unfitting) {
    SCOPED_TRACE(c.name);
    Envelope envelope(10, 2);
    EXPECT_FALSE(EnvelopeFromLevl(reinterpret_cast<const unsigned char*>(c.levl.data()),
                                  static_cast<std::uint32_t>(c.levl.size()), source, envelope));
    EXPECT_EQ(envelope.Filled(), 0);
  }
}

}  // namespace
}  // namespace wavefile
