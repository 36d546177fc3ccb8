// Chunk IDs and chunk contents as text, and the base of derived file names.
#include "wavefile/wave_text.h"

std::string ChunkIdToText(std::uint32_t id) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i) text[i] = static_cast<char>((id >> (8 * i)) & 0xFF);
  return text;
}

std::string PrintableText(const unsigned char* p, std::size_t n) {
  std::string text(n, ' ');
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = p[i];
    if (c > 31 || c == 9 || c == 10 || c == 13) text[i] = static_cast<char>(c);
  }
  return text;
}

std::string PathWithoutExt(const std::string& path) {
  // Only a "." in the file name starts an extension; one in a folder name does not.
  const auto dot = path.rfind('.');
  const auto separator = path.find_last_of("\\/:");
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return path;
  return path.substr(0, dot);
}
