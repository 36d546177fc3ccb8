// Levels from a table of the 32769 possible magnitudes: a block costs 3840 look-ups
// instead of 3840 logarithms. The scale is dBFS: 20 log10 of the magnitude over full
// scale (32768), in tenths above the -96 dB floor.
#include "recorder/level_meter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "recorder/rec_state.h"

std::atomic<bool> AverageMode{true};

namespace recorder {

namespace {

constexpr int kFramesPerBlock = static_cast<int>(kBlockBytes / 4);

const std::array<std::int16_t, 32769>& LevelTable() {
  static const auto table = [] {
    std::array<std::int16_t, 32769> t{};
    // Silence stays at the floor; the smallest sample, 1, lies at -90.3 dBFS.
    t[0] = 0;
    for (int m = 1; m <= 32768; ++m)
      t[static_cast<std::size_t>(m)] =
          static_cast<std::int16_t>(std::max(0L, std::lround(960 + 200 * std::log10(m / 32768.0))));
    return t;
  }();
  return table;
}

int SampleAt(const std::uint8_t* block, int index) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(block[2 * index]) |
                                   static_cast<std::uint16_t>(block[2 * index + 1] << 8));
}

}  // namespace

int SampleLevel(int magnitude) {
  return LevelTable()[static_cast<std::size_t>(std::clamp(magnitude, 0, 32768))];
}

BlockLevels MeasureBlock(const std::uint8_t* block, bool averageMode) {
  const auto& table = LevelTable();
  int left = 0, right = 0;
  for (int frame = 0; frame < kFramesPerBlock; ++frame) {
    const int l = table[static_cast<std::size_t>(std::abs(SampleAt(block, 2 * frame)))];
    const int r = table[static_cast<std::size_t>(std::abs(SampleAt(block, 2 * frame + 1)))];
    if (averageMode) {
      left += l;
      right += r;
    } else {
      left = std::max(left, l);
      right = std::max(right, r);
    }
  }
  if (averageMode) {
    left /= kFramesPerBlock;
    right /= kFramesPerBlock;
  }
  return {left, right};
}

std::string PeakHoldValueText(int level) {
  const int below = level - 960;
  // 951..959 lie less than 1 dB below full scale: the whole part alone would lose the sign.
  const std::string sign = (level >= 951 && level <= 959) ? "-" : "";
  return sign + std::to_string(below / 10) + "." + std::to_string(std::abs(below) % 10);
}

std::string PeakHoldText(int maxLeft, int maxRight) {
  return PeakHoldValueText(maxLeft) + " dB" + "  " + PeakHoldValueText(maxRight) + " dB";
}

std::string SwitchLevelMode(const std::string& caption) {
  if (caption == "Average") {
    AverageMode = false;
    return "Peak";
  }
  AverageMode = true;
  return "Average";
}

}  // namespace recorder

void WRmeasureLevels(const std::uint8_t* block) {
  const recorder::BlockLevels levels = recorder::MeasureBlock(block, AverageMode.load());
  RecState.LevelLeft = levels.left;
  RecState.LevelRight = levels.right;
  // A reset on the window's thread that meets this may be overwritten: the hold then
  // simply shows this block's level, which is what it would show a moment later anyway.
  if (levels.left > RecState.MaxLeft) RecState.MaxLeft = levels.left;
  if (levels.right > RecState.MaxRight) RecState.MaxRight = levels.right;
}
