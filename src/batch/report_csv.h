// The report's main fields as CSV: one row per file, for a spreadsheet.
#pragma once

#include <string>

#include "batch/chunk_json.h"

namespace batch {

// Plain: "," between fields, "." in numbers. German, for a spreadsheet set to German: ";"
// between fields, "," in numbers, and a UTF-8 byte order mark before the header row, by
// which Excel knows the text is UTF-8.
enum class CsvStyle { Plain, German };

// The header row and a file's row, each ending in CR LF. Fields are quoted where they hold
// a separator, a quote or a line break. A text that begins with "=", "+", "-", "@", a tab or
// a CR gets a leading apostrophe and quotes, so that a spreadsheet shows it as text and
// never runs it as a formula; numbers the report gives stay numbers.
std::string CsvHeader(CsvStyle style);
std::string CsvRow(const Json& file, CsvStyle style);

}  // namespace batch
