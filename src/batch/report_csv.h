// The report's main fields as CSV: one row per file, for a spreadsheet.
#pragma once

#include <string>

#include "batch/chunk_json.h"

namespace batch {

// The header row and a file's row, each ending in CR LF; fields are quoted where they hold a
// separator, a quote or a line break.
std::string CsvHeader();
std::string CsvRow(const Json& file);

}  // namespace batch
