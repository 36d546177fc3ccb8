// What a batch edit run shows while it works: a bar on a terminal, a line per file
// otherwise, each message of a file as one line on standard error, and the summary.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "batch/batch_sink.h"

namespace batch {

// RolledBack: an interrupted edit that the engine undid; the file is as it was.
enum class Outcome { Done, Failed, Skipped, RolledBack, NotStarted };

struct RunCounts {
  std::size_t done = 0;
  std::size_t failed = 0;
  std::size_t skipped = 0;
  std::size_t rolledBack = 0;
  std::size_t notStarted = 0;
};

// "1.5 MB", "2.0 GB": decimal units, as file managers show sizes.
std::string ByteText(double bytes);
// "01:42" or "1:02:03".
std::string ClockText(double seconds);

// Thread-safe: workers report, the main thread ticks.
class Progress {
 public:
  Progress(std::FILE* out, std::FILE* err, bool bar, std::size_t files, std::uint64_t bytes);

  // A message that belongs to no file, or to a file that could not be begun.
  void Line(const std::string& path, const FileMessage& message);
  // `worker`'s file is finished: its bytes in hand count no more.
  void FileDone(unsigned worker, const std::string& path, std::uint64_t bytes, Outcome outcome,
                const std::vector<FileMessage>& messages);
  // How far the edit of `worker`'s file has come, in bytes of the file.
  void SetBytesInHand(unsigned worker, std::uint64_t bytes);
  void Tick();
  // The summary line; the counts it gives.
  RunCounts Finish(bool interrupted);

 private:
  std::size_t Finished() const;
  std::uint64_t BytesDone() const;
  void DrawBar();
  void ClearBar();

  std::mutex mutex_;
  std::FILE* out_;
  std::FILE* err_;
  bool bar_;
  bool barShown_ = false;
  std::size_t files_;
  std::uint64_t bytes_;
  std::uint64_t bytesDone_ = 0;
  std::vector<std::uint64_t> bytesInHand_;  // by worker
  RunCounts counts_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace batch
