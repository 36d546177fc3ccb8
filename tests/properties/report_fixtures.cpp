// Chunk contents and views of report data for the properties tests.
#include "report_fixtures.h"

#include "wavefile/wave_builder.h"

namespace testing_support {

// The row count is fixed first and each row then grows by one cell per column, so a grid without
// rows gives an empty result. Cell takes the column before the row.
Rows Cells(const properties::Grid& grid) {
  Rows rows(grid.RowCount());
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < grid.Columns(); ++c) rows[r].push_back(grid.Cell(c, r));
  return rows;
}

// Longer text is cut, so the result has exactly `width` bytes: "data" at width 4 gets no closing
// NUL, "Ann" gets one.
std::string Padded(const std::string& text, std::size_t width) {
  std::string field = text.substr(0, width);
  field.resize(width, '\0');
  return field;
}

// The fixed fields add up to 256 + 32 + 32 + 10 + 8 + 4 + 4 + 2 + 64 + 190 = 602 bytes, so
// codingHistory starts at offset 602.
std::string BextContent(const BextFields& f) {
  return Padded(f.description, 256) + Padded(f.originator, 32) + Padded(f.originatorReference, 32) +
         Padded(f.date, 10) + Padded(f.time, 8) + U32(f.timeReferenceLow) +
         U32(f.timeReferenceHigh) + U16(f.version) + Padded(f.umid, 64) + std::string(190, '\0') +
         f.codingHistory;
}

// `count` is not compared with `points`, so a test can state 1000 points and supply one.
std::string CueContent(std::uint32_t count, const std::vector<CuePoint>& points) {
  std::string content = U32(count);
  for (const CuePoint& p : points)
    content += U32(p.identifier) + U32(p.position) + Padded(p.chunk, 4) + U32(p.chunkStart) +
               U32(p.blockStart) + U32(p.sampleOffset);
  return content;
}

std::string LevlContent(std::uint32_t offsetToPeaks, const std::string& stamp,
                        const std::vector<std::int32_t>& peaks) {
  std::string content = U32(1) + U32(2) + U32(256) + U32(4096) + U32(2) +
                        U32(static_cast<std::uint32_t>(peaks.size() / 2)) + U32(7) +
                        U32(offsetToPeaks) + Padded(stamp, 28) + std::string(60, '\0');
  for (const std::int32_t v : peaks) content += U32(static_cast<std::uint32_t>(v));
  return content;
}

// `id` is written as it stands and must have four characters. A caller with odd content appends
// the pad byte itself.
std::string SubChunk(const std::string& id, const std::string& content) {
  return id + U32(static_cast<std::uint32_t>(content.size())) + content;
}

}  // namespace testing_support
