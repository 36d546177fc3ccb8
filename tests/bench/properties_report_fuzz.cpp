// libFuzzer target: any file image through ReadWaveFile, then the properties report of the
// record it leaves, with every cell of every grid turned into text, and the batch report of
// the same file as JSON and CSV.

#include <cstdint>
#include <string>

#include "batch/file_report.h"
#include "batch/report_csv.h"
#include "fuzz_input.h"
#include "properties/report.h"
#include "wavefile/reader.h"

namespace {

// Keeps the cell texts from being optimised away.
volatile std::size_t shownLength = 0;

// Reads every cell, so that a cell outside what the grid holds shows up as a fault.
std::size_t TouchCells(const properties::Grid& grid) {
  std::size_t length = 0;
  for (std::size_t row = 0; row <= grid.RowCount(); ++row)
    for (int column = -1; column <= grid.Columns(); ++column)
      length += grid.Cell(column, row).size();
  return length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzRecord record;
  ReadFuzzImage(data, size, record);
  RWave& W = record.W;
  const properties::PropertiesReport report = properties::BuildPropertiesReport(W);
  std::size_t length = report.overview.summary.size();
  for (const properties::ChunkPage& page : report.pages) {
    if (page.grid) length += TouchCells(*page.grid);
    if (page.peaks) length += TouchCells(*page.peaks);
    // No page holds more than it shows at once: a chunk of any size gives a short memo.
    if (page.memo && page.memo->size() > 512 * 1024) __builtin_trap();
    for (const std::string& field : page.fields) length += field.size();
    length += page.codingHistory.size();
  }
  const batch::Json file = batch::ReportFile(FuzzNativePath());
  length += file.dump(-1, ' ', false, batch::Json::error_handler_t::replace).size();
  for (const batch::CsvStyle style : {batch::CsvStyle::Plain, batch::CsvStyle::German})
    length += batch::CsvRow(file, style).size();
  shownLength = length;
  return 0;
}
