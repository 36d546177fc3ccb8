// A file name in the report: JSON and CSV hold UTF-8 text, while a name on Linux is any
// bytes. A name that is not UTF-8 is written readable (each invalid byte as U+FFFD) and,
// beside it, as its exact bytes in base64, from which the file can be opened again.
#pragma once

#include <string>
#include <string_view>

#include "batch/chunk_json.h"

namespace batch {

bool IsUtf8(std::string_view text);
// The text with each byte that is not part of a UTF-8 sequence replaced by U+FFFD.
std::string AsUtf8(std::string_view text);
// Standard base64 (RFC 4648, with "=" padding), as `base64 -d` reads it.
std::string Base64(std::string_view bytes);

// Adds "path_base64" to a file's object when its "path" is not UTF-8.
void AddPathBytes(Json& file, const std::string& path);

}  // namespace batch
