// The properties report: everything the properties window shows about the loaded file,
// as plain texts and grid cells, built from the record without touching the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "properties/grid.h"
#include "properties/report_text.h"
#include "wavefile/chunk_contents.h"

struct RWave;
struct RDs64;

namespace properties {

enum class PageKind { Cue, Bext, List, Levl, Fact, Ds64, Other };

// The page of one chunk. What each kind fills:
//   Cue    labels {title}; grid: a title row, then one row per complete cue point
//   Bext   labels {"Description", the eight field names, "Coding History"}; fields: the
//          eight field texts; memo (a description of one line) or grid (its lines);
//          codingHistory
//   List   labels {title}; grid: list type, first sub-chunk, then one row per sub-chunk;
//          memo: hex dump of the content
//   Levl   labels {title}; grid: the eight header fields and the time stamp; peaks
//   Fact   labels {title}; grid: the u32 values; memo: the chunk's line from ChunkLines
//   Ds64   labels {title}; grid: the 64-bit sizes, the table length, one row per table entry
//   Other  labels {title}; memo: hex dump of the content (of iXML and axml: the text)
struct ChunkPage {
  PageKind kind = PageKind::Other;
  std::string caption;  // the chunk ID as text
  std::string header;   // the line that names the chunk and its length
  std::vector<std::string> labels;
  std::vector<std::string> fields;
  std::optional<std::string> memo;
  std::optional<Grid> grid;
  std::optional<Grid> peaks;  // missing when the envelope's header does not add up
  std::string codingHistory;
};

struct OverviewTexts {
  std::string caption;          // window caption
  std::string fileName;         // the path line
  std::string channelsAndBits;  // e.g. "Stereo 16 Bit"
  std::string samplingRate;     // e.g. "Sampling-Frequenz  44100 Hz"
  std::string extension;        // size of the format extension, or "default"
  std::string formatTag;        // e.g. "wFormatTag = 1"
  std::string summary;          // the chunk count and one line per chunk
};

struct PropertiesReport {
  OverviewTexts overview;
  // In file order ("ds64" of an RF64/BW64 file first); a chunk cut off at the end of the
  // file comes last, its header and its summary line marked as cut.
  std::vector<ChunkPage> pages;
  // The number of cue points of the last "cue " chunk; empty when the file has none.
  std::optional<std::uint32_t> cuePointCount;
};

// Reads only the record: its format, chunk count, chunk chain, chunk lines, cut chunk and
// "ds64".
PropertiesReport BuildPropertiesReport(const RWave& wave);

// The page of one chunk; `chunkLine` is its line of ChunkLines ("fact" shows it).
ChunkPage BuildChunkPage(std::uint32_t id, Bytes content, std::string_view chunkLine);

// The cue points that lie wholly inside a "cue " chunk's content.
using wavefile::CompleteCuePoints;

}  // namespace properties
