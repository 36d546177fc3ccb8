// The decoded contents of a file's chunks as JSON, from the engine's decoding of them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "wavefile/rwave.h"

namespace batch {

using Json = nlohmann::ordered_json;
using ChunkBytes = std::span<const unsigned char>;

// Adds what the chunk says to `file`: "bext", "cue_points", "info", "labels" (of an "adtl"
// list, joined to the cue points later), "fact", "levl". Other chunks add nothing.
void AddChunkContent(Json& file, std::uint32_t id, ChunkBytes content);
// The reader keeps "ds64" out of the chain, with its fields decoded.
Json Ds64Json(const RDs64& ds64);

// Gives every cue point the label, note and text of its identifier from "labels".
void JoinCueLabels(Json& file);

// A text from a file, in UTF-8 by the rule of bext texts, up to its first NUL.
std::string FileText(ChunkBytes bytes);

}  // namespace batch
