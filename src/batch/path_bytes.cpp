// Names that are not UTF-8, in the report.
#include "batch/path_bytes.h"

#include <algorithm>
#include <cstdint>

namespace batch {

// Tests, repairs and encodes names by leaning on the JSON library: its strict dump throws on
// invalid UTF-8, and its replacing dump mends the text. AddPathBytes leaves an object alone when
// the path is valid.
bool IsUtf8(std::string_view text) {
  try {
    (void)Json(std::string(text)).dump();
    return true;
  } catch (const Json::type_error&) {
    return false;
  }
}

std::string AsUtf8(std::string_view text) {
  if (IsUtf8(text)) return std::string(text);
  // Dumping yields a quoted, escaped JSON string; parsing it back leaves only the repaired text.
  return Json::parse(Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace))
      .get<std::string>();
}

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - at);
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 3; ++i)
      group = group << 8 | (i < n ? static_cast<unsigned char>(bytes[at + i]) : 0u);
    // n input bytes give n + 1 digits, the rest padding: "M" (0x4D) becomes group 0x4D0000, digits
    // 19 and 16, so "TQ==".
    for (std::size_t i = 0; i < 4; ++i)
      text += i <= n ? kDigits[(group >> (18 - 6 * i)) & 0x3F] : '=';
  }
  return text;
}

void AddPathBytes(Json& file, const std::string& path) {
  if (IsUtf8(path)) return;
  // Right after "path", where a reader of the line looks for the name.
  Json ordered;
  for (auto& [key, value] : file.items()) {
    ordered[key] = std::move(value);
    if (key == "path") ordered["path_base64"] = Base64(path);
  }
  file = std::move(ordered);
}

}  // namespace batch
