// Escaping control bytes in printed names and texts.
#include "batch/printed_name.h"

#include <cstdio>

namespace batch {

namespace {

// Rewrites text byte by byte for printing; `backslash` decides whether a backslash is doubled,
// which PrintedName needs to keep escapes distinct from literal text and PrintedText leaves out.
std::string Escaped(std::string_view text, bool backslash) {
  std::string printed;
  printed.reserve(text.size());
  for (const char c : text) {
    // As a signed char, UTF-8 bytes from 0x80 up would be negative and pass the < 0x20 test.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' && backslash) {
      printed += "\\\\";
    } else if (c == '\n') {
      printed += "\\n";
    } else if (c == '\r') {
      printed += "\\r";
    } else if (c == '\t') {
      printed += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", byte);
      printed += code;
    } else {
      printed += c;
    }
  }
  return printed;
}

}  // namespace

std::string PrintedName(std::string_view name) {
  return Escaped(name, true);
}

std::string PrintedText(std::string_view text) {
  return Escaped(text, false);
}

}  // namespace batch
