// The report command: every file's object on standard output, in file order.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace batch {

// JSON Lines, or CSV with a header row. One line on `err` per warning of a file. True when
// every file could be read without a warning.
bool RunReport(const std::vector<std::string>& files, bool csv, std::FILE* out, std::FILE* err);

}  // namespace batch
