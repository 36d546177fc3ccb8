// Chunk contents and views of report data for the properties tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "properties/grid.h"
#include "properties/report_text.h"

namespace testing_support {

using Rows = std::vector<std::vector<std::string>>;

inline properties::Bytes AsBytes(const std::string& bytes) {
  return {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
}

// Every cell of the grid, row by row.
Rows Cells(const properties::Grid& grid);

// `text` filled with NUL bytes to `width`.
std::string Padded(const std::string& text, std::size_t width);

struct BextFields {
  std::string description;
  std::string originator;
  std::string originatorReference;
  std::string date;
  std::string time;
  std::uint32_t timeReferenceLow = 0;
  std::uint32_t timeReferenceHigh = 0;
  std::uint16_t version = 0;
  std::string umid;
  std::string codingHistory;
};
// A whole Broadcast Wave description: 602 bytes and the coding history.
std::string BextContent(const BextFields& fields);

struct CuePoint {
  std::uint32_t identifier;
  std::uint32_t position;
  std::string chunk;
  std::uint32_t chunkStart;
  std::uint32_t blockStart;
  std::uint32_t sampleOffset;
};
// The stated count, then the points.
std::string CueContent(std::uint32_t count, const std::vector<CuePoint>& points);

// The eight header fields, the time stamp and the reserved bytes (120 bytes), then peaks.
std::string LevlContent(std::uint32_t offsetToPeaks, const std::string& stamp,
                        const std::vector<std::int32_t>& peaks);

// A sub-chunk: ID, length, content (no pad byte).
std::string SubChunk(const std::string& id, const std::string& content);

}  // namespace testing_support
