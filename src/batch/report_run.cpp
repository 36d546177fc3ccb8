// Writing the report of every file.
#include "batch/report_run.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "batch/file_report.h"
#include "batch/interruption.h"
#include "batch/path_bytes.h"
#include "batch/printed_name.h"
#include "batch/report_csv.h"

namespace batch {

namespace {

// What one file adds to the run's output.
struct ReportLines {
  std::string out;
  std::string err;
  bool clean = true;
  bool read = false;
};

ReportLines ReportLinesOf(const std::string& path, ReportFormat format) {
  ReportLines lines;
  lines.read = true;
  Json file = ReportFile(path);
  AddPathBytes(file, path);
  // Texts are UTF-8 already; a file name that is not is written with replacement marks,
  // its bytes stand in "path_base64".
  switch (format) {
    case ReportFormat::JsonLines:
      lines.out = file.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
      break;
    case ReportFormat::Csv:
      lines.out = CsvRow(file, CsvStyle::Plain);
      break;
    case ReportFormat::GermanCsv:
      lines.out = CsvRow(file, CsvStyle::German);
      break;
  }
  for (const Json& warning : file["warnings"]) {
    lines.err += PrintedName(path) + ": Warnung: " + PrintedText(warning.get<std::string>()) + "\n";
    lines.clean = false;
  }
  if (file.contains("read_error")) lines.clean = false;
  return lines;
}

// Files are read a share at a time by every core, and each share is written in file order
// before the next begins: an archive's headers are read at the pace of the system calls,
// which one core alone leaves half used, and the memory held stays one share's lines.
constexpr std::size_t kShareFiles = 512;

}  // namespace

bool RunReport(const std::vector<std::string>& files, ReportFormat format, std::FILE* out,
               std::FILE* err) {
  bool clean = true;
  if (format == ReportFormat::Csv) std::fputs(CsvHeader(CsvStyle::Plain).c_str(), out);
  if (format == ReportFormat::GermanCsv) std::fputs(CsvHeader(CsvStyle::German).c_str(), out);
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<ReportLines> share;
  for (std::size_t first = 0; first < files.size() && !Interrupted(); first += kShareFiles) {
    const std::size_t count = std::min(kShareFiles, files.size() - first);
    share.assign(count, {});
    std::atomic<std::size_t> next{0};
    auto work = [&] {
      for (std::size_t i; !Interrupted() && (i = next.fetch_add(1)) < count;)
        share[i] = ReportLinesOf(files[first + i], format);
    };
    std::vector<std::thread> helpers;
    for (unsigned w = 1; w < std::min<std::size_t>(workers, count); ++w) helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers) helper.join();
    for (const ReportLines& lines : share) {
      if (!lines.read) break;  // interrupted: the lines after it were not all read
      std::fwrite(lines.out.data(), 1, lines.out.size(), out);
      std::fwrite(lines.err.data(), 1, lines.err.size(), err);
      clean = clean && lines.clean;
    }
  }
  std::fflush(out);
  return clean;
}

}  // namespace batch
