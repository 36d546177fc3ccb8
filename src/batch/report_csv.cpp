// CSV rows of the report, taken from the file's JSON object so that both say the same.
#include "batch/report_csv.h"

#include <cstdio>
#include <vector>

namespace batch {

namespace {

// Flattens a file's JSON report into one CSV row. A single table pairs each column name with a
// function that draws its text from the JSON object; header and row both walk that table, so their
// order and number of fields agree. A value the report lacks becomes an empty field, which keeps
// later columns in place. Quoting is applied last, to the finished text of each field.
struct Column {
  const char* name;
  std::string (*value)(const Json& file);
};

std::string Scalar(const Json& value) {
  if (value.is_null()) return {};
  // Taken directly because dump() would add JSON quotes and escapes to the text.
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_float()) {
    char text[32];
    // A fixed six decimals, so a duration of 1.5 is written as "1.500000"; integers go through
    // dump() and stay as they are.
    std::snprintf(text, sizeof text, "%.6f", value.get<double>());
    return text;
  }
  return value.dump();
}

std::string At(const Json& file, const char* key) {
  // The key is checked first because operator[] on a const object requires it to exist.
  return file.contains(key) ? Scalar(file[key]) : std::string();
}

std::string In(const Json& file, const char* object, const char* key) {
  // Both levels are checked, so a file without the whole section, such as "bext", gives an empty
  // field just like one lacking the single key.
  return file.contains(object) && file[object].contains(key) ? Scalar(file[object][key])
                                                             : std::string();
}

std::string ChunkIds(const Json& file) {
  std::string ids;
  if (!file.contains("chunks")) return ids;
  for (const Json& chunk : file["chunks"]) {
    // Ids keep the order of the report's array, and repeated chunks are listed again.
    if (!ids.empty()) ids += ' ';
    ids += chunk["id"].get<std::string>();
  }
  return ids;
}

std::string Joined(const Json& file, const char* key) {
  std::string text;
  if (!file.contains(key)) return text;
  for (const Json& entry : file[key]) {
    if (!text.empty()) text += " | ";
    text += Scalar(entry);
  }
  return text;
}

const std::vector<Column>& Columns() {
  // Built on the first call and then shared. A new entry here extends header and rows together;
  // its position sets the column's place.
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
         // An empty list gives "0", while a report without the key gives an empty field.
         return f.contains("cue_points") ? std::to_string(f["cue_points"].size()) : std::string();
       }},
      {"info_title", [](const Json& f) { return In(f, "info", "INAM"); }},
      {"warnings", [](const Json& f) { return Joined(f, "warnings"); }},
  };
  return columns;
}

std::string Quoted(const std::string& field) {
  // Fields without a comma, quote or line break go out unchanged. Otherwise the field is wrapped
  // and inner quotes doubled: a "b", c becomes "a ""b"", c".
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (const char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string CsvHeader() {
  std::string row;
  for (const Column& column : Columns()) row += (row.empty() ? "" : ",") + std::string(column.name);
  return row + "\r\n";
}

std::string CsvRow(const Json& file) {
  std::string row;
  // A flag rather than row.empty(), because an empty first field must still be followed by its
  // comma.
  bool first = true;
  for (const Column& column : Columns()) {
    if (!first) row += ',';
    row += Quoted(column.value(file));
    first = false;
  }
  return row + "\r\n";
}

}  // namespace batch
