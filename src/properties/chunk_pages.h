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
// iXML and axml hold XML: shown as text.
ChunkPage BuildTextPage(Bytes content);
// From the record's reading of it: "ds64" stays out of the chain.
ChunkPage BuildDs64Page(const RDs64& ds64);

}  // namespace properties
