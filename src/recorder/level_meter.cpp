// Levels from a table of the 32769 possible magnitudes: a block costs one look-up per
// sample instead of one logarithm. The scale is dBFS: 20 log10 of the magnitude over full
// scale (32768), in tenths above the -96 dB floor.
#include "recorder/level_meter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "recorder/rec_state.h"
#include "wavefile/little_endian.h"

std::atomic<bool> AverageMode{true};

namespace recorder {

namespace {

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

// A sample's magnitude on the 16-bit scale, 0..32768, whatever its width: the floor of
// -96 dB lies at the 16-bit step, so wider samples lose nothing the meter shows.
template <int Bytes>
std::size_t Magnitude(const std::uint8_t* p) {
  if constexpr (Bytes == 1) {
    return static_cast<std::size_t>(std::abs(int{p[0]} - 128)) << 8;
  } else {
    const std::uint32_t raw = wavefile::GetUnsigned<Bytes>(p);
    // Sign-extend from the top byte, then scale down to 16 bits.
    const auto value =
        static_cast<std::int64_t>(static_cast<std::int32_t>(raw << (32 - 8 * Bytes))) >>
        (32 - 8 * Bytes);
    const std::int64_t magnitude = value < 0 ? -value : value;
    return static_cast<std::size_t>(magnitude >> (8 * (Bytes - 2)));
  }
}

template <int Bytes>
BlockLevels Measure(const std::uint8_t* block, bool averageMode, const RecordingFormat& format) {
  const auto& table = LevelTable();
  const std::size_t frameBytes = format.BlockAlign();
  const std::size_t rightAt = format.channels > 1 ? Bytes : 0;
  const auto frames = static_cast<int>(format.framesPerBlock);
  int left = 0, right = 0;
  for (const std::uint8_t* frame = block; frame != block + frameBytes * format.framesPerBlock;
       frame += frameBytes) {
    const int l = table[Magnitude<Bytes>(frame)];
    const int r = table[Magnitude<Bytes>(frame + rightAt)];
    if (averageMode) {
      left += l;
      right += r;
    } else {
      left = std::max(left, l);
      right = std::max(right, r);
    }
  }
  if (averageMode && frames > 0) {
    left /= frames;
    right /= frames;
  }
  return {left, right};
}

}  // namespace

int SampleLevel(int magnitude) {
  return LevelTable()[static_cast<std::size_t>(std::clamp(magnitude, 0, 32768))];
}

BlockLevels MeasureBlock(const std::uint8_t* block, bool averageMode,
                         const RecordingFormat& format) {
  switch (format.BytesPerSample()) {
    case 1:
      return Measure<1>(block, averageMode, format);
    case 2:
      return Measure<2>(block, averageMode, format);
    case 3:
      return Measure<3>(block, averageMode, format);
    case 4:
      return Measure<4>(block, averageMode, format);
    default:
      return {};
  }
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
