// Chunk IDs and chunk contents as text, and the base of derived file names.
#include "wavefile/wave_text.h"

#include <algorithm>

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

std::string TrimControl(std::string_view text) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  const auto first = std::find_if_not(text.begin(), text.end(), blank);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
  return first < last ? std::string(first, last) : std::string();
}

std::string TextUpToNul(std::span<const unsigned char> bytes) {
  const auto nul = std::find(bytes.begin(), bytes.end(), 0);
  return std::string(bytes.begin(), nul);
}

std::string RawText(std::span<const unsigned char> bytes) {
  return std::string(bytes.begin(), bytes.end());
}
