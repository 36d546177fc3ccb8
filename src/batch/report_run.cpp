// Writing the report of every file.
#include "batch/report_run.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "batch/file_report.h"
#include "batch/report_csv.h"

namespace batch {

namespace {

// What one file adds to the run's output.
struct ReportLines {
  std::string out;
  std::string err;
  bool clean = true;
};

ReportLines ReportLinesOf(const std::string& path, bool csv) {
  ReportLines lines;
  const Json file = ReportFile(path);
  // Texts are UTF-8 already; a file name that is not is written with replacement marks.
  lines.out = csv ? CsvRow(file) : file.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  for (const Json& warning : file["warnings"]) {
    lines.err += path + ": Warnung: " + warning.get<std::string>() + "\n";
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

bool RunReport(const std::vector<std::string>& files, bool csv, std::FILE* out, std::FILE* err) {
  bool clean = true;
  if (csv) std::fputs(CsvHeader().c_str(), out);
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<ReportLines> share;
  for (std::size_t first = 0; first < files.size(); first += kShareFiles) {
    const std::size_t count = std::min(kShareFiles, files.size() - first);
    share.assign(count, {});
    std::atomic<std::size_t> next{0};
    auto work = [&] {
      for (std::size_t i; (i = next.fetch_add(1)) < count;)
        share[i] = ReportLinesOf(files[first + i], csv);
    };
    std::vector<std::thread> helpers;
    for (unsigned w = 1; w < std::min<std::size_t>(workers, count); ++w) helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers) helper.join();
    for (const ReportLines& lines : share) {
      std::fwrite(lines.out.data(), 1, lines.out.size(), out);
      std::fwrite(lines.err.data(), 1, lines.err.size(), err);
      clean = clean && lines.clean;
    }
  }
  std::fflush(out);
  return clean;
}

}  // namespace batch
