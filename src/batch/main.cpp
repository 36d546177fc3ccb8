// sonivue-batch: the engine's report and edits over files and folders, for the command line.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "batch/batch_sink.h"
#include "batch/command_line.h"
#include "batch/edit_jobs.h"
#include "batch/file_list.h"
#include "batch/interruption.h"
#include "batch/progress.h"
#include "batch/report_run.h"
#include "wavefile/debug_mode.h"

// Runs one command line from parsing to exit status: help and version end with 0, a line that does
// not parse ends with 2. The collected files then go either to the report or to the edits, and
// trouble in either gives 1. The progress display and the message sink live here for the whole
// edit run, and a caught signal replaces the exit status.
int main(int argc, char* argv[]) {
  DebugMode = false;
  const batch::ParsedCommandLine parsed =
      batch::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (parsed.help) {
    std::fputs(batch::UsageText().c_str(), stdout);
    return 0;
  }
  if (parsed.version) {
    std::fputs(batch::VersionText().c_str(), stdout);
    return 0;
  }
  if (!parsed.options) {
    std::fprintf(stderr, "sonivue-batch: %s\n\n%s", parsed.error.c_str(),
                 batch::UsageText().c_str());
    return 2;
  }
  const batch::Options& options = *parsed.options;
  batch::CatchInterruptions();

  const batch::FileList list = batch::CollectFiles(options.paths, options.recursive);
  for (const std::string& problem : list.problems) std::fprintf(stderr, "%s\n", problem.c_str());
  bool clean = list.problems.empty();

  if (options.command == batch::Command::Report) {
    batch::BatchSink sink(false, nullptr);
    // RunReport stands left of && so that the report runs even when a named path was already
    // missing.
    clean = batch::RunReport(list.files, options.report, stdout, stderr) && clean;
    if (const int signal = batch::InterruptingSignal()) batch::EndBySignal(signal);
    return clean ? 0 : 1;
  }

  std::uint64_t bytes = 0;
  for (const std::string& file : list.files) {
    struct stat info {};
    // A file that stat cannot read adds nothing to the byte total but still counts as a file.
    if (stat(file.c_str(), &info) == 0) bytes += static_cast<std::uint64_t>(info.st_size);
  }
  batch::Progress progress(stdout, stderr, isatty(STDOUT_FILENO) == 1, list.files.size(), bytes);
  // The callback holds progress by reference; declared after it, the sink is destroyed first.
  batch::BatchSink sink(options.replace, [&progress](const batch::FileMessage& message) {
    progress.Line("sonivue-batch", message);
  });
  const batch::RunCounts counts = batch::RunEdits(options, list.files, progress);
  if (const int signal = batch::InterruptingSignal()) batch::EndBySignal(signal);
  clean = clean && counts.failed == 0 && counts.rolledBack == 0 && counts.notStarted == 0;
  return clean ? 0 : 1;
}
