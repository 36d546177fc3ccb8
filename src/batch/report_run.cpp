// Writing the report of every file.
#include "batch/report_run.h"

#include "batch/file_report.h"
#include "batch/report_csv.h"

namespace batch {

bool RunReport(const std::vector<std::string>& files, bool csv, std::FILE* out, std::FILE* err) {
  bool clean = true;
  if (csv) std::fputs(CsvHeader().c_str(), out);
  for (const std::string& path : files) {
    const Json file = ReportFile(path);
    // Texts are UTF-8 already; a file name that is not is written with replacement marks.
    const std::string line =
        csv ? CsvRow(file) : file.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    std::fwrite(line.data(), 1, line.size(), out);
    for (const Json& warning : file["warnings"]) {
      std::fprintf(err, "%s: Warnung: %s\n", path.c_str(), warning.get<std::string>().c_str());
      clean = false;
    }
    if (file.contains("read_error")) clean = false;
  }
  std::fflush(out);
  return clean;
}

}  // namespace batch
