// Text conversions of the properties report.
#include "properties/report_text.h"

#include <algorithm>

namespace properties {

namespace {

bool IsLineControl(unsigned char b) {
  return b == 9 || b == 10 || b == 13;
}

// Both callers pass `shown` smaller than `total`, so the unsigned difference cannot wrap: 65536 of
// 70000 leaves 4464.
std::string LeftOutLine(std::size_t shown, std::size_t total) {
  return "\r... " + std::to_string(total - shown) + " weitere Bytes werden nicht gezeigt (" +
         std::to_string(shown) + " von " + std::to_string(total) + " Bytes gezeigt).\r";
}

}  // namespace

std::string FieldText(Bytes field) {
  return TrimControl(RawText(field));
}

std::string ChunkHexDump(Bytes whole) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  const Bytes content = whole.first(std::min(whole.size(), kShownContentBytes));
  std::string dump;
  // A full line is 8 digits, a blank, 4 characters and a CR.
  dump.reserve((content.size() + 3) / 4 * 14);
  for (std::size_t at = 0; at < content.size(); at += 4) {
    // The minimum keeps the last group inside the content: of 6 bytes, the second group takes 2.
    const Bytes group = content.subspan(at, std::min<std::size_t>(4, content.size() - at));
    for (const unsigned char b : group) {
      dump += kHexDigits[b >> 4];
      dump += kHexDigits[b & 15];
    }
    dump += ' ';
    // Bytes from 128 up pass unchanged because `b` is unsigned.
    for (const unsigned char b : group) dump += b < 32 && !IsLineControl(b) ? '_' : char(b);
    dump += '\r';
  }
  if (content.size() < whole.size()) dump += LeftOutLine(content.size(), whole.size());
  return dump;
}

std::string ChunkText(Bytes content) {
  // The cut at the NUL comes first, so the byte counts in the closing line leave out whatever
  // follows it.
  return ShownText(TextUpToNul(content));
}

std::string ShownText(std::string text) {
  if (text.size() <= kShownContentBytes) return text;
  // The text is longer than the limit here, so text[cut] exists. A three-byte sequence starting at
  // 65535 moves the cut from 65536 to 65535.
  std::size_t cut = kShownContentBytes;
  // Back over continuation bytes to the start of the sequence the cut would split.
  for (std::size_t back = 0; back < 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80;
       ++back)
    --cut;
  // LeftOutLine opens with its own CR, so a blank line precedes the notice either way.
  const bool lineEnded = text[cut - 1] == '\n' || text[cut - 1] == '\r';
  return text.substr(0, cut) + (lineEnded ? "" : "\r") + LeftOutLine(cut, text.size());
}

std::string TextWithoutControls(Bytes bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const unsigned char b : bytes)
    if (b >= 32 || IsLineControl(b)) text += char(b);
  return text;
}

}  // namespace properties
