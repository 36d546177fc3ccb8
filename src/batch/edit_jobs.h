// The edits of a batch run: strip, split or extract over the collected files, N at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "batch/batch_sink.h"
#include "batch/command_line.h"
#include "batch/progress.h"

namespace batch {

struct FileEdit {
  Outcome outcome = Outcome::Failed;
  std::vector<FileMessage> messages;
};

// Edits one file of `fileBytes` through the engine, as the window's menu entry would;
// `bytesDone` follows the edit's progress. An interruption stops the edit between its
// blocks and the engine undoes it.
FileEdit EditFile(const Options& options, const std::string& nativePath, std::uint64_t fileBytes,
                  const std::function<void(std::uint64_t)>& bytesDone);

// Works through `files` with options.jobs threads (one per core when 0), stops beginning
// new files once interrupted, and returns the counts of the summary.
RunCounts RunEdits(const Options& options, const std::vector<std::string>& files,
                   Progress& progress);

}  // namespace batch
