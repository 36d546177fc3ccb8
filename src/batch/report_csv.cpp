// CSV rows of the report, taken from the file's JSON object so that both say the same.
#include "batch/report_csv.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "batch/path_bytes.h"

namespace batch {

namespace {

// A cell's content; texts come from files and their names, numbers from the report.
struct Cell {
  std::string text;
  // Field branches on this: a number skips the formula guard and the quoting, so the number -3
  // stays bare while the text -3 gets an apostrophe and quotes.
  bool number = false;
};

struct Column {
  const char* name;
  Cell (*value)(const Json& file);
};

// Null gives an empty cell. Floating-point values get six fixed decimals, 1.5 as 1.500000, while
// integers keep their digits through dump. A boolean also goes through dump but counts as text.
Cell Scalar(const Json& value) {
  if (value.is_null()) return {};
  if (value.is_string()) return {value.get<std::string>()};
  if (value.is_number_float()) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value.get<double>());
    return {text, true};
  }
  return {value.dump(), value.is_number()};
}

// The key is tested first because operator[] on a const Json must not be given a missing key; an
// absent member becomes an empty cell.
Cell At(const Json& file, const char* key) {
  return file.contains(key) ? Scalar(file[key]) : Cell();
}

// Both levels are tested before either is read, so a file without a "bext" object still gets its
// row, with those columns empty.
Cell In(const Json& file, const char* object, const char* key) {
  return file.contains(object) && file[object].contains(key) ? Scalar(file[object][key]) : Cell();
}

Cell ChunkIds(const Json& file) {
  std::string ids;
  if (!file.contains("chunks")) return {};
  for (const Json& chunk : file["chunks"]) {
    if (!ids.empty()) ids += ' ';
    ids += chunk["id"].get<std::string>();
  }
  return {ids};
}

// Entries pass through Scalar, so those that are not strings can be joined too. An empty array
// gives the same empty cell as an absent key.
Cell Joined(const Json& file, const char* key) {
  std::string text;
  if (!file.contains(key)) return {};
  for (const Json& entry : file[key]) {
    if (!text.empty()) text += " | ";
    text += Scalar(entry).text;
  }
  return {text};
}

// CsvHeader and CsvRow both walk this table, so its order fixes names and values alike. It is
// built on the first call; C++ makes other threads wait for that, which matters because RunReport
// makes rows on several threads.
const std::vector<Column>& Columns() {
  static const std::vector<Column> columns = {
      {"path", [](const Json& f) { return At(f, "path"); }},
      {"size", [](const Json& f) { return At(f, "size"); }},
      {"format_tag", [](const Json& f) { return In(f, "format", "tag"); }},
      {"channels", [](const Json& f) { return In(f, "format", "channels"); }},
      {"rate", [](const Json& f) { return In(f, "format", "rate"); }},
      {"bits", [](const Json& f) { return In(f, "format", "bits"); }},
      {"valid_bits", [](const Json& f) { return In(f, "format", "valid_bits"); }},
      {"block_align", [](const Json& f) { return In(f, "format", "block_align"); }},
      {"frames", [](const Json& f) { return At(f, "frames"); }},
      {"duration", [](const Json& f) { return At(f, "duration"); }},
      {"chunks", ChunkIds},
      {"bext_description", [](const Json& f) { return In(f, "bext", "description"); }},
      {"bext_originator", [](const Json& f) { return In(f, "bext", "originator"); }},
      {"bext_origination_date", [](const Json& f) { return In(f, "bext", "origination_date"); }},
      {"bext_origination_time", [](const Json& f) { return In(f, "bext", "origination_time"); }},
      {"bext_time_reference", [](const Json& f) { return In(f, "bext", "time_reference"); }},
      {"cue_points",
       [](const Json& f) {
         // An empty array is written as 0 and an absent one as an empty cell, which keeps the two
         // apart.
         return f.contains("cue_points") ? Cell{std::to_string(f["cue_points"].size()), true}
                                         : Cell();
       }},
      {"info_title", [](const Json& f) { return In(f, "info", "INAM"); }},
      {"warnings", [](const Json& f) { return Joined(f, "warnings"); }},
      // Last, so that the columns before keep their places.
      {"path_base64", [](const Json& f) { return At(f, "path_base64"); }},
  };
  return columns;
}

char Separator(CsvStyle style) {
  return style == CsvStyle::German ? ';' : ',';
}

// A text a spreadsheet would take for a formula (the OWASP list of leading characters).
bool LooksLikeFormula(const std::string& text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string::npos;
}

std::string Field(const Cell& cell, CsvStyle style) {
  std::string text = cell.number ? cell.text : AsUtf8(cell.text);
  if (cell.number) {
    // The decimal comma needs no quotes here because the German style separates fields with a
    // semicolon.
    if (style == CsvStyle::German) std::replace(text.begin(), text.end(), '.', ',');
    return text;
  }
  const bool formula = LooksLikeFormula(text);
  if (formula) text.insert(0, 1, '\'');
  // Only the style's own separator forces quotes: a;b stays bare in Plain and is quoted in German.
  if (!formula && text.find_first_of(std::string("\"\r\n") + Separator(style)) == std::string::npos)
    return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string CsvHeader(CsvStyle style) {
  std::string row = style == CsvStyle::German ? "\xEF\xBB\xBF" : "";
  bool first = true;
  for (const Column& column : Columns()) {
    if (!first) row += Separator(style);
    // Names go in without Field, so a new one must hold no separator, quote or line break.
    row += column.name;
    first = false;
  }
  return row + "\r\n";
}

std::string CsvRow(const Json& file, CsvStyle style) {
  std::string row;
  bool first = true;
  for (const Column& column : Columns()) {
    if (!first) row += Separator(style);
    row += Field(column.value(file), style);
    first = false;
  }
  return row + "\r\n";
}

}  // namespace batch
