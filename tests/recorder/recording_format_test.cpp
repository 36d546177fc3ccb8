// The recording format and what follows from it: block and frame sizes, the headers of devices and
// file, and levels read alike in every width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "recorder/level_meter.h"
#include "recorder/recording_format.h"

namespace {

using recorder::RecordingFormat;

TEST(RecordingFormatTest, SizesAndHeadersFollowFromWidthChannelsAndFrames) {
  struct Case {
    RecordingFormat format;
    std::uint16_t blockAlign;
    std::uint32_t blockBytes;
    std::uint8_t silence;
  };
  const Case cases[] = {
      {recorder::kRecordingFormat, 4, 7680, 0x00},  // the program's: 16-bit stereo
      {{2, 24, 1920}, 6, 11'520, 0x00},
      {{1, 16, 1920}, 2, 3840, 0x00},
      {{2, 8, 1920}, 2, 3840, 0x80},
      {{2, 32, 960}, 8, 7680, 0x00},
  };
  for (const Case& c : cases) {
    const RecordingFormat& f = c.format;
    SCOPED_TRACE(testing::Message() << f.bitsPerSample << " bits, " << f.channels << " channels");
    EXPECT_EQ(f.BlockAlign(), c.blockAlign);
    EXPECT_EQ(f.BlockBytes(), c.blockBytes);
    EXPECT_EQ(f.SilenceByte(), c.silence);

    const WAVEFORMATEX header = f.Header(44100);
    EXPECT_EQ(header.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(header.nChannels, f.channels);
    EXPECT_EQ(header.nSamplesPerSec, 44100u);
    EXPECT_EQ(header.nBlockAlign, c.blockAlign);
    EXPECT_EQ(header.nAvgBytesPerSec, 44100u * c.blockAlign);
    EXPECT_EQ(header.wBitsPerSample, f.bitsPerSample);
    EXPECT_EQ(header.cbSize, 0);

    const sound::WaveFormat device = f.Device(48000);
    EXPECT_EQ(device.channels, f.channels);
    EXPECT_EQ(device.sampleRate, 48000u);
    EXPECT_EQ(device.bitsPerSample, f.bitsPerSample);
  }
}

// One block of `format` whose first channel holds `left` and second `right` in every
// frame, as fractions of full scale (a mono block holds `left` alone).
std::vector<std::uint8_t> BlockOf(const RecordingFormat& format, double left, double right) {
  std::vector<std::uint8_t> bytes(format.BlockBytes());
  const int bits = format.bitsPerSample;
  const auto put = [&](std::size_t at, double fraction) {
    const double full = std::ldexp(1.0, bits - 1);
    auto value = static_cast<std::int64_t>(std::llround(fraction * full));
    value = std::min<std::int64_t>(value, static_cast<std::int64_t>(full) - 1);
    if (bits == 8) value += 128;  // unsigned
    for (int i = 0; i < bits / 8; ++i)
      bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  for (std::size_t frame = 0; frame < format.framesPerBlock; ++frame) {
    const std::size_t at = frame * format.BlockAlign();
    put(at, left);
    if (format.channels > 1) put(at + format.BytesPerSample(), right);
  }
  return bytes;
}

TEST(RecordingFormatTest, EveryWidthReadsTheSameLevelsOnTheMeter) {
  struct Case {
    RecordingFormat format;
    double left, right;
    int leftLevel, rightLevel;
  };
  // dBFS in tenths above -96: half scale is -6.0 dB, a tenth -20.0 dB, full scale 0.0.
  const Case cases[] = {
      {recorder::kRecordingFormat, 0.5, 0.1, 900, 760},
      {{2, 24, 1920}, 0.5, 0.1, 900, 760},
      {{2, 32, 1920}, -0.5, 1.0, 900, 960},
      {{2, 8, 1920}, 0.5, -1.0, 900, 960},
      {{1, 16, 1920}, 0.1, 0.0, 760, 760},  // mono: one channel on both bars
      {{1, 24, 480}, -1.0, 0.0, 960, 960},
  };
  for (const Case& c : cases) {
    const RecordingFormat& f = c.format;
    SCOPED_TRACE(testing::Message() << f.bitsPerSample << " bits, " << f.channels << " channels");
    const std::vector<std::uint8_t> block = BlockOf(f, c.left, c.right);
    for (const bool average : {true, false}) {
      const recorder::BlockLevels levels = recorder::MeasureBlock(block.data(), average, f);
      EXPECT_EQ(levels.left, c.leftLevel) << (average ? "average" : "peak");
      EXPECT_EQ(levels.right, c.rightLevel) << (average ? "average" : "peak");
    }
  }
}

}  // namespace
