// Levels of a block in both modes, the peak hold and its text, and the mode switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "recorder_fixture.h"

using namespace recorder_test;

namespace {

std::vector<std::uint8_t> Block(std::int16_t left, std::int16_t right) {
  std::vector<std::uint8_t> bytes(7680);
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    bytes[i] = static_cast<std::uint8_t>(left);
    bytes[i + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(left) >> 8);
    bytes[i + 2] = static_cast<std::uint8_t>(right);
    bytes[i + 3] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(right) >> 8);
  }
  return bytes;
}

TEST(LevelMeterTest, ConstantSignalsGiveTheSameLevelInBothModes) {
  struct Case {
    std::int16_t sample;
    int level;
  };
  // dBFS in tenths above -96: 960 + 200 log10(|s| / 32768).
  for (const Case& c : {Case{0, 0}, Case{1, 57}, Case{100, 457}, Case{3276, 760}, Case{16384, 900},
                        Case{32767, 960}, Case{-32768, 960}, Case{-100, 457}}) {
    for (const bool average : {true, false}) {
      const auto levels = recorder::MeasureBlock(Block(c.sample, 0).data(), average);
      EXPECT_EQ(levels.left, c.level) << c.sample << (average ? " average" : " peak");
      EXPECT_EQ(levels.right, 0);
    }
  }
}

TEST(LevelMeterTest, OneFullScaleSamplePeaksButHardlyMovesTheAverage) {
  auto block = Block(0, 0);
  block[4 * 700] = 0x00;  // left sample of frame 700: -32768
  block[4 * 700 + 1] = 0x80;
  EXPECT_EQ(recorder::MeasureBlock(block.data(), false).left, 960);
  EXPECT_EQ(recorder::MeasureBlock(block.data(), true).left, 0);  // 960 div 1920
  // The average is of the samples' levels, not the level of the mean amplitude.
  auto half = Block(0, 0);
  for (std::size_t f = 0; f < 960; ++f) half[4 * f + 3] = 0x40;  // right: 16384 in half the frames
  EXPECT_EQ(recorder::MeasureBlock(half.data(), true).right, 900 / 2);
}

TEST(LevelMeterTest, PeakHoldTexts) {
  struct Case {
    int level;
    const char* text;
  };
  for (const Case& c : {Case{960, "0.0"}, Case{959, "-0.1"}, Case{955, "-0.5"}, Case{951, "-0.9"},
                        Case{950, "-1.0"}, Case{747, "-21.3"}, Case{64, "-89.6"}, Case{0, "-96.0"}})
    EXPECT_EQ(recorder::PeakHoldValueText(c.level), c.text) << c.level;
  EXPECT_EQ(recorder::PeakHoldText(0, 0), "-96.0 dB  -96.0 dB");
  EXPECT_EQ(recorder::PeakHoldText(747, 955), "-21.3 dB  -0.5 dB");
}

TEST(LevelMeterTest, TheModeButtonNamesTheModeInForce) {
  EXPECT_EQ(recorder::SwitchLevelMode("Average"), "Peak");
  EXPECT_FALSE(AverageMode);
  EXPECT_EQ(recorder::SwitchLevelMode("Peak"), "Average");
  EXPECT_TRUE(AverageMode);
  // A new window shows "Average" while the peak mode is still in force: its first click
  // keeps the peak mode and names it.
  recorder::SwitchLevelMode("Average");
  EXPECT_EQ(recorder::SwitchLevelMode("Average"), "Peak");
  EXPECT_FALSE(AverageMode);
  AverageMode = true;
}

TEST_F(RecorderTest, TheHoldKeepsTheHighestLevelOfEachChannel) {
  devices.SetSignal([](std::uint64_t first, std::int16_t* s, std::size_t frames, int) {
    // Block 0: left 3276, right 1; block 1: left 1, right 100; then silence.
    const std::uint64_t block = first / 1920;
    for (std::size_t f = 0; f < frames; ++f) {
      s[2 * f] = block == 0 ? 3276 : block == 1 ? 1 : 0;
      s[2 * f + 1] = block == 0 ? 1 : block == 1 ? 100 : 0;
    }
  });
  ASSERT_EQ(WRopenWaveIn(), 0);
  Step(3);
  EXPECT_EQ(RecState.LevelLeft, 0);
  EXPECT_EQ(RecState.LevelRight, 0);
  EXPECT_EQ(recorder::PeakHoldText(RecState.MaxLeft, RecState.MaxRight), "-20.0 dB  -50.3 dB");
}

// A sine of 1 kHz whose peaks lie at `dbfs` below full scale, on both channels.
sound::TestSignal ToneAt(double dbfs) {
  const double amplitude = 32768 * std::pow(10.0, dbfs / 20);
  return [amplitude](std::uint64_t first, std::int16_t* s, std::size_t frames, int) {
    for (std::size_t f = 0; f < frames; ++f) {
      const double x =
          amplitude * std::sin(2 * std::numbers::pi * 1000.0 * double(first + f) / 48000.0);
      const auto v = static_cast<std::int16_t>(std::clamp(std::lround(x), -32768L, 32767L));
      s[2 * f] = s[2 * f + 1] = v;
    }
  };
}

// Engineers set their levels by the peak hold: a tone reads its true dBFS there.
TEST_F(RecorderTest, APeakMeterReadsTrueDecibelsFullScale) {
  struct Case {
    const char* what;
    sound::TestSignal signal;
    const char* shown;
  };
  const sound::TestSignal silence = [](std::uint64_t, std::int16_t* s, std::size_t frames, int) {
    std::fill_n(s, 2 * frames, std::int16_t{0});
  };
  const Case cases[] = {{"-6.02 dBFS", ToneAt(-6.02), "-6.0 dB  -6.0 dB"},
                        {"-12.04 dBFS", ToneAt(-12.04), "-12.0 dB  -12.0 dB"},
                        {"-20 dBFS", ToneAt(-20), "-20.0 dB  -20.0 dB"},
                        {"silence", silence, "-96.0 dB  -96.0 dB"},
                        {"full scale", ToneAt(0), "0.0 dB  0.0 dB"}};
  AverageMode = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    devices.SetSignal(c.signal);
    ASSERT_EQ(WRopenWaveIn(), 0);
    Step(3);
    EXPECT_EQ(recorder::PeakHoldText(RecState.MaxLeft, RecState.MaxRight), c.shown);
    WRcloseWaveIn();
    RecState.MaxLeft = RecState.MaxRight = 0;
  }
  AverageMode = true;
}

}  // namespace
