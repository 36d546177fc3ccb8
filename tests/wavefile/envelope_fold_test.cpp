// The envelope's fold on every path this processor runs against a plain reference written
// here: every coding the view draws, channel counts that fill vectors evenly and ones that do
// not, frame counts that leave a tail after the last vector, unaligned frames, ranges that
// already hold an earlier part of the column; and whole files of several read blocks whose
// column boundaries fall inside a block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_drive.h"
#include "wavefile/envelope.h"
#include "wavefile/envelope_fold.h"

namespace wavefile {
namespace {

// A repeatable stream of numbers, so that a failure can be run again.
struct Noise {
  std::uint32_t state;
  int Next(int below) {
    state = state * 1664525u + 1013904223u;
    return int((state >> 8) % std::uint32_t(below));
  }
};

// Each channel around a level of its own, so that a sample folded into the wrong channel
// moves that channel's range. Frame `loudFrame` is at full scale: up in even channels, down
// in odd ones.
int Level(std::uint64_t frame, int channel, std::uint64_t loudFrame, Noise& noise) {
  if (frame == loudFrame) return channel % 2 ? -32768 : 32767;
  return (channel % 9) * 3000 - 12000 + noise.Next(2000) - 1000;
}

// The bytes of one sample of `sampleBytes` for a 16-bit scale value; the byte below a 24-bit
// sample's upper two is noise that the fold must ignore.
void Put(std::string& out, int value, int sampleBytes, Noise& noise) {
  const auto bits = static_cast<std::uint16_t>(value);
  if (sampleBytes == 1) {
    out += static_cast<char>(std::clamp(value / 256 + 128, 0, 255));
    return;
  }
  if (sampleBytes == 3) out += static_cast<char>(noise.Next(256));
  out += static_cast<char>(bits & 0xFF);
  out += static_cast<char>(bits >> 8);
}

// The value the view draws for a sample's bytes, read the plainest way.
int Drawn(const unsigned char* p, int sampleBytes) {
  if (sampleBytes == 1) return (int(p[0]) - 128) * 256;
  const unsigned char* upper = p + sampleBytes - 2;
  return std::int16_t(std::uint16_t(upper[0] | upper[1] << 8));
}

std::string Frames(std::uint64_t frames, int channels, int sampleBytes, std::uint64_t loudFrame,
                   std::uint32_t seed) {
  Noise noise{seed};
  std::string out;
  for (std::uint64_t f = 0; f < frames; ++f)
    for (int ch = 0; ch < channels; ++ch)
      Put(out, Level(f, ch, loudFrame, noise), sampleBytes, noise);
  return out;
}

std::vector<FoldPath> PathsThatRun() {
  std::vector<FoldPath> paths;
  for (FoldPath path : {FoldPath::kPlain, FoldPath::kSsse3, FoldPath::kAvx2})
    if (FoldPathRuns(path)) paths.push_back(path);
  return paths;
}

const char* Name(FoldPath path) {
  return path == FoldPath::kPlain ? "plain" : path == FoldPath::kSsse3 ? "SSSE3" : "AVX2";
}

TEST(EnvelopeFold, EveryPathGivesThePlainRangesForEveryCoding) {
  const std::vector<FoldPath> paths = PathsThatRun();
  ASSERT_EQ(paths.front(), FoldPath::kPlain);
  for (FoldPath path : paths) {
    SCOPED_TRACE(Name(path));
    for (int sampleBytes : {1, 2, 3})
      for (int channels : {1, 2, 3, 4, 5, 6, 8, 12, 16})
        // Below one vector, a vector and a few frames, a group and its tail, many steps.
        for (std::uint64_t frames : {1ull, 5ull, 17ull, 33ull, 131ull, 1027ull})
          for (bool earlier : {false, true})
            for (int misalign : {0, 1}) {
              SCOPED_TRACE(testing::Message()
                           << sampleBytes << " bytes, " << channels << " channels, " << frames
                           << " frames" << (earlier ? ", after an earlier run" : "")
                           << (misalign ? ", unaligned" : ""));
              const std::uint64_t loudFrame = frames - 1 - frames / 3;
              const std::string bytes =
                  std::string(misalign, '\0') +
                  Frames(frames, channels, sampleBytes, loudFrame, std::uint32_t(frames));
              const auto* data = reinterpret_cast<const unsigned char*>(bytes.data()) + misalign;
              FoldRange range(channels);
              std::vector<int> low(channels, INT32_MAX), high(channels, INT32_MIN);
              if (earlier)
                // An earlier run of the column: a wider range on one side of each channel.
                for (int ch = 0; ch < channels; ++ch) {
                  range.min[ch] = low[ch] = ch % 2 ? -20224 : 768;
                  range.max[ch] = high[ch] = ch % 2 ? -256 : 29952;
                }
              for (std::uint64_t f = 0; f < frames; ++f)
                for (int ch = 0; ch < channels; ++ch) {
                  const int v = Drawn(data + (f * channels + ch) * sampleBytes, sampleBytes);
                  low[ch] = std::min(low[ch], v);
                  high[ch] = std::max(high[ch], v);
                }
              FoldFrames(path, sampleBytes, data, frames, channels, range);
              EXPECT_EQ(range.min, low);
              EXPECT_EQ(range.max, high);
            }
  }
}

TEST(EnvelopeFold, NoFramesLeaveTheRangeAsItWas) {
  for (FoldPath path : PathsThatRun()) {
    SCOPED_TRACE(Name(path));
    FoldRange range(2);
    range.min = {-5, 7};
    range.max = {9, 11};
    const unsigned char none[1] = {0};
    FoldFrames(path, 2, none, 0, 2, range);
    EXPECT_EQ(range.min, (std::vector<int>{-5, 7}));
    EXPECT_EQ(range.max, (std::vector<int>{9, 11}));
  }
}

TEST(EnvelopeFold, TheWidestPathThisProcessorRunsIsChosen) {
  const FoldPath best = BestFoldPath();
  EXPECT_TRUE(FoldPathRuns(best));
  EXPECT_TRUE(FoldPathRuns(FoldPath::kPlain)) << "every processor runs the plain fold";
  if (FoldPathRuns(FoldPath::kAvx2)) {
    EXPECT_EQ(best, FoldPath::kAvx2);
  } else if (FoldPathRuns(FoldPath::kSsse3)) {
    EXPECT_EQ(best, FoldPath::kSsse3);
  } else {
    EXPECT_EQ(best, FoldPath::kPlain);
  }
}

// Whole files of a few read blocks: each column holds the least and greatest of exactly its
// frames, also where a column begins inside a block or runs on into the next one.
TEST(EnvelopeFold, ColumnsAcrossReadBlocksMatchAPlainFoldOfTheirFrames) {
  testing_support::TempDrive drive;
  const struct {
    int bits;
    int channels;
    std::uint64_t frames;
  } cases[] = {{8, 1, 2500001}, {8, 2, 1200003}, {16, 1, 1200001}, {16, 2, 600003},
               {16, 6, 200011}, {20, 2, 400009}, {24, 1, 800011},  {24, 2, 400009},
               {24, 3, 266671}, {24, 8, 100003}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.channels << " channels");
    const int sampleBytes = (c.bits + 7) / 8;
    const std::string data =
        Frames(c.frames, c.channels, sampleBytes, c.frames / 2, std::uint32_t(c.frames));
    testing_support::WriteNative(drive.nativePath("blocks.wav"), std::string(20, 'h') + data);
    EnvelopeSource source;
    source.programPath = drive.path("blocks.wav");
    source.dataOffset = 20;
    source.dataBytes = data.size();
    source.channels = static_cast<std::uint16_t>(c.channels);
    source.bitsPerSample = static_cast<std::uint16_t>(c.bits);
    source.blockAlign = static_cast<std::uint16_t>(sampleBytes * c.channels);
    ASSERT_GT(data.size(), 2u << 20) << "several read blocks";
    constexpr int kColumns = 7;
    Envelope envelope(kColumns, c.channels);
    ASSERT_EQ(ComputeEnvelope(source, envelope, [] { return true; }), 0);
    ASSERT_EQ(envelope.Filled(), kColumns);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    for (int column = 0; column < kColumns; ++column)
      for (int ch = 0; ch < c.channels; ++ch) {
        int low = INT32_MAX, high = INT32_MIN;
        for (std::uint64_t f = FirstFrameOfColumn(column, c.frames, kColumns);
             f < FirstFrameOfColumn(column + 1, c.frames, kColumns); ++f) {
          const int v = Drawn(bytes + (f * c.channels + ch) * sampleBytes, sampleBytes);
          low = std::min(low, v);
          high = std::max(high, v);
        }
        EXPECT_EQ(envelope.At(column, ch).min, low) << column << "/" << ch;
        EXPECT_EQ(envelope.At(column, ch).max, high) << column << "/" << ch;
      }
  }
}

}  // namespace
}  // namespace wavefile
