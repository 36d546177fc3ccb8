// Levels of a block in both modes, the peak hold and its text, and the mode switch.
#include <gtest/gtest.h>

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
  for (const Case& c : {Case{0, 0}, Case{1, 64}, Case{100, 426}, Case{3276, 747}, Case{16384, 896},
                        Case{32767, 960}, Case{-32768, 960}, Case{-100, 426}}) {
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
  EXPECT_EQ(recorder::MeasureBlock(half.data(), true).right, 896 / 2);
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
  EXPECT_EQ(recorder::PeakHoldText(RecState.MaxLeft, RecState.MaxRight), "-21.3 dB  -53.4 dB");
}

}  // namespace
