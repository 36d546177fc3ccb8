// The view's arithmetic without a widget: scale, drawn length, scroll range and the
// buffer bounds of the traces.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "mainwindow/waveform_trace.h"
#include "mainwindow/waveform_view.h"

namespace {

using mainwindow::ComputeTraces;
using mainwindow::DrawnLength;

void SetFormat(RWave& wave, std::uint16_t bits, std::uint16_t channels, std::uint16_t blockAlign) {
  wave.Hdr.wFormatTag = 1;
  wave.Hdr.wBitsPerSample = bits;
  wave.Hdr.nChannels = channels;
  wave.Hdr.nBlockAlign = blockAlign;
}

TEST(WaveformTrace, SquareRootScaleKeepsSignAndFullScale) {
  const std::pair<int, int> cases[] = {{0, 0},     {1, 64},      {-1, -64},     {3, 128},
                                       {2, 64},    {9, 192},     {4095, 4096},  {-4096, -4096},
                                       {-3, -128}, {1000, 2048}, {-1000, -2048}};
  for (const auto& [v, f] : cases) EXPECT_EQ(mainwindow::SquareRootScale(v), f) << "v = " << v;
}

TEST(WaveformTrace, DrawnLengthIsOnePageOfFramesWithinBufferAndData) {
  struct Case {
    std::uint16_t blockAlign;
    std::uint32_t bufferSize;
    std::uint32_t dataBlockSize;
    int width;
    std::uint32_t scrollPos;
    std::int64_t length;
  };
  const Case cases[] = {
      {2, 4096, 100000, 500, 0, 1000},   // a page of 500 mono frames
      {4, 4096, 100000, 1500, 0, 4096},  // never more than the buffer
      {4, 4096, 100000, 1024, 0, 4096},
      {2, 4096, 1500, 500, 1, 500},               // last page: the rest of the data
      {4, 4096, 8000, 1500, 1, 3904},             // pages follow each other without a gap
      {8, 4096, 100000, 400, 0, 3200},            // 4 channels: a frame per column too
      {2, 4096, 1000, 500, 3, -2000},             // past the end: nothing
      {2, 4096, 0xFFFFFFFF, 500, 4000000, 1000},  // 64-bit page start
      {0, 4096, 100000, 500, 0, 0},               // no frame size
      {2, 0, 100000, 500, 0, 0},                  // no buffer
      {2, 4096, 100000, 0, 0, 0},                 // no width
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> buffer(4096);
    RWave wave;
    SetFormat(wave, 16, c.blockAlign / 2, c.blockAlign);
    wave.DataBuffer = buffer.data();
    wave.DataBufferSize = c.bufferSize;
    wave.DataBlockSize = c.dataBlockSize;
    EXPECT_EQ(DrawnLength(wave, c.width, c.scrollPos), c.length)
        << "align " << c.blockAlign << " width " << c.width << " page " << c.scrollPos;
  }
}

TEST(WaveformTrace, PagesHoldTheFramesThatViewAndBufferShow) {
  struct Case {
    std::uint16_t channels;
    std::uint16_t blockAlign;
    std::uint32_t bufferSize;
    int width;
    std::uint32_t frames;
  };
  const Case cases[] = {
      {1, 2, 4096, 500, 500},    // a frame per column
      {2, 4, 4096, 1000, 1000},  //
      {2, 4, 4096, 1500, 1024},  // wider than the buffer's frames
      {1, 2, 4096, 3000, 2048},  //
      {2, 6, 4096, 1500, 682},   // 24-bit stereo: whole frames only
      {4, 8, 4096, 400, 400},    // every channel count: a frame per column
      {4, 8, 4096, 8000, 512},   //
      {256, 512, 4096, 100, 8},  //
      {1, 2, 0, 500, 1},         // no buffer
      {2, 0, 4096, 500, 0},      // no frame size
      {2, 4, 4096, 0, 0},        // no width
      {2, 8192, 4096, 500, 1},   // a frame larger than the buffer
  };
  for (const Case& c : cases) {
    RWave wave;
    SetFormat(wave, 16, c.channels, c.blockAlign);
    wave.DataBufferSize = c.bufferSize;
    EXPECT_EQ(mainwindow::PageFrames(wave, c.width), c.frames)
        << c.channels << " channels, width " << c.width;
  }
}

// The page a view asks the record's buffer for: a frame for each column, whatever the
// frame's size, up to a bound that keeps a wide view of a wide frame in memory.
TEST(WaveformTrace, APageOfTheBufferFillsTheView) {
  struct Case {
    std::uint16_t blockAlign;
    int width;
    std::uint32_t bytes;
  };
  const Case cases[] = {
      {6, 1500, 9000},  // 24-bit stereo
      {4, 1500, 6000},
      {2, 300, 600},
      {2040, 7680, 15667200},  // 255 channels of doubles on a wide screen
      {65535, 4000, mainwindow::kMostPageBytes},
      {0, 500, 0},
      {4, 0, 0},
      {4, -3, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mainwindow::PageBytesFor(c.blockAlign, c.width), c.bytes)
        << "align " << c.blockAlign << " width " << c.width;
}

TEST(WaveformTrace, ScrollMaxCountsWholePagesAndNeverDividesByZero) {
  struct Case {
    std::uint16_t blockAlign;
    std::uint64_t dataBlockSize;
    int width;
    std::uint64_t scrollMax;
  };
  const Case cases[] = {
      {4, 4 * 1000, 100, 10},
      {4, 4 * 1099, 100, 10},
      {2, 0xFFFFFFFE, 1000, 2147483},
      {4, 0, 100, 0},
      {0, 4000, 100, 0},
      {4, 4000, 0, 0},
      {4, 4000, -5, 0},
      {4, 4 * 5000, 1500, 4},  // pages of 1024 frames
      // Past 4 GiB, and more pages than an int counts.
      {4, 5ULL << 30, 500, 2684354},
      {2, 1ULL << 42, 100, 21990232555ULL},
  };
  for (const Case& c : cases) {
    RWave wave;
    SetFormat(wave, 16, c.blockAlign / 2, c.blockAlign);
    wave.DataBufferSize = 4096;
    wave.DataBlockSize = c.dataBlockSize;
    EXPECT_EQ(mainwindow::ComputeScrollMax(wave, c.width), c.scrollMax)
        << "align " << c.blockAlign << " data " << c.dataBlockSize << " width " << c.width;
  }
}

// The scroll bar's int range stands for every page: exactly while the pages fit in it,
// spread evenly over it beyond, the first and the last page always at its ends.
TEST(WaveformTrace, ScrollBarPositionsStandForPagesPastItsRange) {
  struct Case {
    std::uint64_t scrollMax;
    int barMax;
    std::vector<std::pair<int, std::uint64_t>> valueToPage;
  };
  const std::uint64_t many = 21990232555ULL;  // about ten pages a position
  const std::vector<Case> cases = {
      {0, 0, {{0, 0}, {5, 0}}},
      {2684354, 2684354, {{0, 0}, {1, 1}, {2684354, 2684354}, {2684355, 2684354}, {-1, 0}}},
      {INT_MAX, INT_MAX, {{INT_MAX, INT_MAX}, {INT_MAX / 2, INT_MAX / 2}}},
      {many, INT_MAX, {{0, 0}, {1, 10}, {INT_MAX / 2, many / 2 - 5}, {INT_MAX, many}}},
      {UINT64_MAX, INT_MAX, {{INT_MAX, UINT64_MAX}, {1, 8589934596ULL}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scrollMax);
    EXPECT_EQ(mainwindow::ScrollBarMaximum(c.scrollMax), c.barMax);
    for (const auto& [value, page] : c.valueToPage) {
      EXPECT_EQ(mainwindow::PageOfScrollValue(value, c.scrollMax), page) << value;
      if (value < 0 || value > c.barMax) continue;
      // The page a position shows leads back to that position.
      const int back = mainwindow::ScrollValueOfPage(page, c.scrollMax);
      EXPECT_EQ(back, value) << page;
    }
    // Every page has a position inside the bar, whose page is at most one step before it.
    const std::uint64_t step = c.scrollMax / std::max(c.barMax, 1) + 1;
    for (const std::uint64_t page : {std::uint64_t{0}, c.scrollMax / 3, c.scrollMax,
                                     c.scrollMax == UINT64_MAX ? c.scrollMax : c.scrollMax + 7}) {
      const int value = mainwindow::ScrollValueOfPage(page, c.scrollMax);
      EXPECT_GE(value, 0);
      EXPECT_LE(value, c.barMax);
      const std::uint64_t shown = mainwindow::PageOfScrollValue(value, c.scrollMax);
      const std::uint64_t wanted = std::min(page, c.scrollMax);
      EXPECT_LE(shown, wanted) << page;
      EXPECT_LT(wanted - shown, step) << page;
    }
  }
}

// Buffers of exactly the stated size, so that a read past the end shows under the
// sanitizers, and lengths that end inside a frame.
TEST(WaveformTrace, TracesStopAtTheLastWholeSample) {
  struct Case {
    std::uint16_t bits;
    std::uint16_t channels;
    std::int64_t length;
    std::vector<std::size_t> points;  // of each channel's pass
  };
  const Case cases[] = {
      {24, 2, 4096, {683, 682}},  // 4096 is no multiple of 6
      {24, 1, 4096, {1365}},     {16, 2, 4094, {1024, 1023}}, {16, 2, 4095, {1024, 1023}},
      {8, 2, 5, {3, 2}},         {16, 3, 11, {2, 2, 1}},  // a pass per channel, each a point per
                                                          // frame
      {16, 1, 1, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.bits << " bits, " << c.channels << " channels, " << c.length << " bytes");
    std::vector<unsigned char> buffer(static_cast<std::size_t>(c.length), 0x11);
    RWave wave;
    SetFormat(wave, c.bits, c.channels, static_cast<std::uint16_t>(c.channels * c.bits / 8));
    wave.DataBuffer = buffer.data();
    wave.DataBufferSize = static_cast<std::uint32_t>(c.length);
    const auto passes = ComputeTraces(wave, c.length + 100, false);
    ASSERT_EQ(passes.size(), c.points.size());
    for (std::size_t ch = 0; ch < passes.size(); ++ch)
      EXPECT_EQ(passes[ch].points.size(), c.points[ch]) << "channel " << ch;
    for (const auto& pass : passes) {
      for (std::size_t i = 0; i < pass.points.size(); ++i) {
        ASSERT_EQ(pass.points[i].x, static_cast<int>(i));
      }
    }
  }
}

}  // namespace
