// The report command: every file's object on standard output, in file order.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "batch/command_line.h"

namespace batch {

// JSON Lines, or CSV with a header row. One line on `err` per warning of a file. True when
// every file could be read without a warning. After Ctrl+C or SIGTERM no new file is read;
// the lines of the files read by then are written whole.
bool RunReport(const std::vector<std::string>& files, ReportFormat format, std::FILE* out,
               std::FILE* err);

}  // namespace batch
