// The page builders of the report, one per chunk kind; each reads only its content.
#pragma once

#include <string_view>

#include "properties/report.h"

namespace properties {

ChunkPage BuildCuePage(Bytes content);
ChunkPage BuildBextPage(Bytes content);
ChunkPage BuildListPage(Bytes content);
ChunkPage BuildLevlPage(Bytes content);
ChunkPage BuildFactPage(Bytes content, std::string_view chunkLine);
ChunkPage BuildOtherPage(Bytes content);
// From the record's reading of it: "ds64" stays out of the chain.
ChunkPage BuildDs64Page(const RDs64& ds64);

// The bytes of the field at [offset, offset + length) that lie inside the content.
Bytes FieldBytes(Bytes content, std::size_t offset, std::size_t length);

}  // namespace properties
