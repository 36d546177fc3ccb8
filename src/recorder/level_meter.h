// The level meter: the logarithmic level of a block (peak or average of the samples'
// levels), the peak hold, and its text on the window's "dB" button.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "recorder/recording_format.h"

// True: average of the samples' levels; false: their peak. Average when the program starts.
extern std::atomic<bool> AverageMode;

namespace recorder {

// Tenths of a decibel above -96 dBFS (0..960) of one sample magnitude 0..32768: 960 is
// full scale, 0 silence (and anything below -96 dBFS).
int SampleLevel(int magnitude);

struct BlockLevels {
  int left = 0;
  int right = 0;
};
// The levels of one block: the first channel is the left, the second the right (a mono
// block shows its one channel on both). Any width reads on the same dBFS scale.
BlockLevels MeasureBlock(const std::uint8_t* block, bool averageMode,
                         const RecordingFormat& format = kRecordingFormat);

// "-20.0" for 760; "-0.5" for 955; "0.0" for 960.
std::string PeakHoldValueText(int level);
// "-96.0 dB  -96.0 dB" for both 0.
std::string PeakHoldText(int maxLeft, int maxRight);

// The mode button: from the caption shown, set the other mode and return its caption.
std::string SwitchLevelMode(const std::string& caption);

}  // namespace recorder

// Measures a block into LevelLeft/LevelRight of RecState and raises MaxLeft/MaxRight.
void WRmeasureLevels(const std::uint8_t* block);
