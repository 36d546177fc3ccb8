// The recording file: create it with its header, append blocks, write both lengths and
// close it; the recorded time; and the names of the takes.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/bin_file.h"
#include "recorder/recording_format.h"

extern platform::BinFile RecFile;
// Blocks appended since the last start; kept after a stop until the next start.
extern std::atomic<std::uint32_t> BlocksWritten;

namespace recorder {

// The largest take: as many blocks as the counter holds (years of sound). A take past
// 4 GiB is written as RF64.
inline constexpr std::uint32_t kMaxRecordingBlocks = 0xFFFF'FFFFu;

// Blocks of the current recording that did not reach the file: the one whose failed write
// ended the take, or none.
extern std::atomic<std::uint32_t> BlocksNotWritten;

// Takes are "New WaveFile.wav", "New WaveFile 2.wav", ... in a folder (a program path
// ending in a backslash). The next take gets the number after the highest one there, so
// that no take replaces an earlier one and the newest always has the highest number.
std::string NextTakeName(const std::string& folder);
// The take with the highest number; "New WaveFile.wav" when the folder holds none.
std::string NewestTakeName(const std::string& folder);

// "2:3.4": minutes, seconds and tenths.
std::string RecordedTimeValue(double seconds);
// "Recorded time:  2:3.4" and the progress bar's position (tenths of seconds mod 60).
struct RecordedTimeDisplay {
  std::string text;
  int progress = 0;
};
RecordedTimeDisplay RecordedTimeText(double seconds);

}  // namespace recorder

bool WFcreateFile(platform::BinFile& f);
// 0 or the I/O code. Reaches the file at once, so that a failure belongs to this block;
// a failed block leaves nothing of itself behind, and the position where it started.
int WFwriteBuffer(platform::BinFile& f, const std::uint8_t* block);
void WRrecordedTime();

namespace recorder {

// Writes the lengths of a take of `blocks` blocks into RecFile and closes it.
void CloseRecordingFile(std::uint32_t blocks);

}  // namespace recorder
