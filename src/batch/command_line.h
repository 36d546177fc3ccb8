// The command line of sonivue-batch: the subcommand, its options and the paths.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace batch {

enum class Command { Report, Strip, Split, Extract };

// Where a split cuts: a frame, or a time that each file turns into its own frame.
struct FramePosition {
  std::uint64_t frame = 0;
};
struct TimePosition {
  double seconds = 0;
};
using SplitPosition = std::variant<FramePosition, TimePosition>;

// What the report writes: JSON Lines; CSV (--csv); CSV for a spreadsheet set to German
// (--csv-de: ";" between fields, decimal commas, a UTF-8 byte order mark).
enum class ReportFormat { JsonLines, Csv, GermanCsv };

struct Options {
  Command command = Command::Report;
  bool recursive = false;
  ReportFormat report = ReportFormat::JsonLines;
  bool replace = false;
  unsigned jobs = 0;  // 0: one per core
  std::optional<SplitPosition> at;
  std::vector<std::string> paths;
};

// The options, or the German sentence that says what is wrong with the command line.
struct ParsedCommandLine {
  std::optional<Options> options;
  std::string error;
  bool help = false;
  bool version = false;
};
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// "12345" is a frame; "1.5s", "90s", "01:30", "00:01:30" and "00:01:30.25" are times.
std::optional<SplitPosition> ParseSplitPosition(const std::string& text);

// The frame of a time at a rate, rounded down; nothing when it does not fit.
std::optional<std::uint64_t> FrameAt(const SplitPosition& position, std::uint32_t rate);

std::string UsageText();
// "sonivue-batch 1.2.7", the version the program is built as.
std::string VersionText();

}  // namespace batch
