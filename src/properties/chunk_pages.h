// The page builders of the report, one per chunk kind; each reads only its content.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "properties/report.h"

namespace properties {

ChunkPage BuildCuePage(Bytes content);
ChunkPage BuildBextPage(Bytes content);
ChunkPage BuildListPage(Bytes content);
ChunkPage BuildLevlPage(Bytes content);
ChunkPage BuildFactPage(Bytes content, std::string_view chunkLine);
ChunkPage BuildOtherPage(Bytes content);
// iXML and axml hold XML: shown as text.
ChunkPage BuildTextPage(Bytes content);
// From the record's reading of it: "ds64" stays out of the chain.
ChunkPage BuildDs64Page(const RDs64& ds64);

// One complete cue point of a "cue " chunk, as its 24 bytes state it.
struct CuePoint {
  std::uint32_t identifier = 0;
  std::uint32_t position = 0;
  std::string chunk;  // the four bytes of fccChunk as characters
  std::uint32_t chunkStart = 0;
  std::uint32_t blockStart = 0;
  std::uint32_t sampleOffset = 0;
};
std::vector<CuePoint> ReadCuePoints(Bytes content);

// One sub-chunk of a "LIST": in an "adtl" list its content begins with the identifier of
// its cue point, which is then taken off the text.
struct ListEntry {
  std::string id;
  std::optional<std::uint32_t> identifier;
  Bytes text;
};
struct ListContent {
  std::string type;  // empty when the content is shorter than four bytes
  std::vector<ListEntry> entries;
};
ListContent ReadListContent(Bytes content);

// The bytes of the field at [offset, offset + length) that lie inside the content.
Bytes FieldBytes(Bytes content, std::size_t offset, std::size_t length);

}  // namespace properties
