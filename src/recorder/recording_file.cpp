// The recording file. Its block writes happen on the data handler's thread in a pass; creating it
// happens before Recording is set and closing after it was cleared, so the file is never shared
// between two threads at once.
#include "recorder/recording_file.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/dir_search.h"
#include "platform/file_ops.h"
#include "platform/io_status.h"
#include "platform/message_sink.h"
#include "recorder/rec_state.h"
#include "wavefile/io_check.h"
#include "wavefile/writer.h"

platform::BinFile RecFile;
std::atomic<std::uint32_t> BlocksWritten{0};

namespace recorder {

std::atomic<std::uint32_t> BlocksNotWritten{0};

namespace {

// 1 for "New WaveFile.wav", n for "New WaveFile n.wav", 0 for any other name.
std::uint32_t TakeNumber(const std::string& name) {
  if (name == "New WaveFile.wav") return 1;
  const std::string head = "New WaveFile ", tail = ".wav";
  if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return 0;
  const std::string digits = name.substr(head.size(), name.size() - head.size() - tail.size());
  if (digits.size() > 9 || digits[0] == '0' ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return static_cast<std::uint32_t>(std::stoul(digits));
}

std::string TakeName(const std::string& folder, std::uint32_t number) {
  return folder +
         (number <= 1 ? "New WaveFile.wav" : "New WaveFile " + std::to_string(number) + ".wav");
}

// The highest take number in the folder; 0 when it holds none (or cannot be read).
std::uint32_t HighestTake(const std::string& folder) {
  std::vector<platform::DirEntry> entries;
  platform::FindEntries(folder, "New WaveFile*.wav", entries);
  std::uint32_t highest = 0;
  for (const platform::DirEntry& entry : entries)
    highest = std::max(highest, TakeNumber(entry.name));
  return highest;
}

}  // namespace

std::string NextTakeName(const std::string& folder) {
  // Past the highest number, not into a gap: the newest take always has the highest one.
  std::uint32_t n = HighestTake(folder) + 1;
  while (platform::NameTaken(TakeName(folder, n)) && n < 1'000'000'000) ++n;
  return TakeName(folder, n);
}

std::string NewestTakeName(const std::string& folder) {
  return TakeName(folder, HighestTake(folder));
}

std::string RecordedTimeValue(double seconds) {
  const long long t = std::llround(seconds * 10);
  return std::to_string(t / 600) + ":" + std::to_string((t % 600) / 10) + "." +
         std::to_string(t % 10);
}

RecordedTimeDisplay RecordedTimeText(double seconds) {
  return {"Recorded time:  " + RecordedTimeValue(seconds),
          static_cast<int>(std::llround(seconds * 10) % 60)};
}

}  // namespace recorder

bool WFcreateFile(platform::BinFile& f) {
  f.Assign(RecState.FileName);
  // Anything at the name takes it, a link that leads nowhere too; a take replaces only what
  // the user lets it replace, and never writes through a link.
  bool replace = RecState.OverwriteFile;
  if (!replace && platform::NameTaken(RecState.FileName)) {
    const std::string question = "Eine Datei mit dem Namen   \"" + RecState.FileName +
                                 "\"   existiert bereits\r\rWollen Sie die Aufnahme abbrechen ?";
    if (platform::Messages().AskYesNo(question, "")) return false;
    replace = true;
  }
  // What the take replaces goes first, so that the take is a file of its own.
  if (replace) platform::DeleteFile(RecState.FileName);
  f.CreateNew();
  if (const int code = platform::IOResult()) {
    ShowIOError("function WFcreateFile", "Rewrite", code);
    return false;
  }
  WAVEFORMATEX format = WaveInDev.Format;
  format.cbSize = 0;
  if (WFwriteHeader(f, format) != 0) {
    f.Close();
    CheckIO("function WFcreateFile", "WFwriteHeaders");
    return false;
  }
  if (WFwriteDataCHUNKempty(f) != 0) {
    f.Close();
    CheckIO("function WFcreateFile", "WFwriteDataCHUNKempty");
    return false;
  }
  // The header must reach the disk now: a take that only looked started on a full disk
  // would lose every block and report each one.
  f.Seek(WFheaderBytes(format) + 8);
  if (const int code = platform::IOResult()) {
    ShowIOError("function WFcreateFile", "WFwriteHeaders", code);
    f.Close();
    CheckIO("function WFcreateFile", "WFwriteHeaders");
    return false;
  }
  return true;
}

int WFwriteBuffer(platform::BinFile& f, const std::uint8_t* block) {
  const std::uint32_t blockBytes = recorder::kRecordingFormat.BlockBytes();
  const std::uint64_t start = f.Position();
  f.Write(block, blockBytes);
  f.Seek(start + blockBytes);  // pushes the block out of the write buffer
  const int code = platform::IOResult();
  if (code != 0) {
    // Part of the block may have got through: cut it off, so that the file ends with the
    // last whole block and its lengths stay true.
    f.Seek(start);
    f.Truncate();
    platform::IOResult();
  }
  return code;
}

void WRrecordedTime() {
  const double bytesPerSecond = static_cast<double>(WaveInDev.Format.nBlockAlign) *
                                static_cast<double>(WaveInDev.Format.nSamplesPerSec);
  RecState.RecordedSeconds = bytesPerSecond > 0
                                 ? recorder::kRecordingFormat.BlockBytes() *
                                       static_cast<double>(BlocksWritten) / bytesPerSecond
                                 : 0;
}

namespace recorder {

void CloseRecordingFile(std::uint32_t blocks) {
  WFcloseFileOld(RecFile, std::uint64_t{kRecordingFormat.BlockBytes()} * blocks,
                 kRecordingFormat.BlockAlign());
}

}  // namespace recorder
