// Reading and writing the "bext" description, and the one rule for the character set of
// bext texts. The write goes where the record says the chunk stands: the reader is the one
// that knows a file's layout, RF64 and BW64 files among them.
#include "wavefile/bext_description.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/bin_file.h"
#include "platform/io_status.h"
#include "wavefile/changed_file.h"
#include "wavefile/chunk_chain.h"
#include "wavefile/little_endian.h"

namespace wavefile {

namespace {

// The first "bext" chunk long enough for a description, as the reader placed it.
const RChunk* DescriptionChunk(pChunk chain) {
  for (pChunk chunk = FirstpChunk(chain); chunk; chunk = chunk->Next)
    if (chunk->ID == kIdBext && chunk->Size >= kBextDescriptionBytes && chunk->ContentAt != 0)
      return chunk;
  return nullptr;
}

// Length of the well-formed UTF-8 sequence at `at`, 0 when none starts there: no overlong
// forms, no surrogates, nothing above U+10FFFF.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const auto continuation = [&](std::size_t i, unsigned char low = 0x80,
                                unsigned char high = 0xBF) {
    return at + i < text.size() && byte(i) >= low && byte(i) <= high;
  };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    return continuation(1, low, high) && continuation(2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
  }
  return 0;
}

bool IsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8SequenceAt(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The Latin-1 bytes of a UTF-8 text; none when a character has no Latin-1 byte.
std::optional<std::string> Latin1Bytes(std::string_view utf8) {
  std::string bytes;
  for (std::size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    if (lead < 0x80) {
      bytes += static_cast<char>(lead);
      ++at;
    } else if ((lead == 0xC2 || lead == 0xC3) && at + 1 < utf8.size()) {
      bytes += static_cast<char>(((lead & 0x03) << 6) | (utf8[at + 1] & 0x3F));
      at += 2;
    } else {
      return std::nullopt;
    }
  }
  return bytes;
}

}  // namespace

BextEncoding BextTextEncoding(std::string_view bytes) {
  return IsUtf8(bytes) ? BextEncoding::Utf8 : BextEncoding::Latin1;
}

std::string BextTextAsUtf8(std::string_view bytes, BextEncoding encoding) {
  if (encoding == BextEncoding::Utf8) return std::string(bytes);
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      text += c;
    } else {
      text += static_cast<char>(0xC0 | (b >> 6));
      text += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return text;
}

std::string BextTextAsUtf8(std::string_view bytes) {
  return BextTextAsUtf8(bytes, BextTextEncoding(bytes));
}

std::string BextTextBytes(std::string_view text, std::string_view previousBytes) {
  const bool lfOnly = previousBytes.find('\n') != std::string_view::npos &&
                      previousBytes.find("\r\n") == std::string_view::npos;
  const std::string_view lineEnd = lfOnly ? "\n" : "\r\n";
  std::string lines;
  lines.reserve(text.size() + text.size() / 8);
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\r' || text[at] == '\n') {
      if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
      lines += lineEnd;
    } else {
      lines += text[at];
    }
  }
  const bool fieldWasUtf8 = !IsAscii(previousBytes) && IsUtf8(previousBytes);
  if (!fieldWasUtf8) {
    // Latin-1 bytes that happen to form UTF-8 would read back as other characters.
    const std::optional<std::string> latin1 = Latin1Bytes(lines);
    if (latin1 && (IsAscii(*latin1) || !IsUtf8(*latin1))) return *latin1;
  }
  return lines;
}

std::string ChainBextDescription(pChunk chain) {
  for (pChunk chunk = FirstpChunk(chain); chunk; chunk = chunk->Next)
    if (chunk->ID == kIdBext) return BextDescriptionText(chunk->Data, chunk->Size);
  return "";
}

std::string BextDescriptionText(const unsigned char* content, std::uint32_t size) {
  if (!content) return "";
  const std::size_t limit = std::min<std::size_t>(size, kBextDescriptionBytes);
  const auto* end = std::find(content, content + limit, '\0');
  return std::string(reinterpret_cast<const char*>(content), end - content);
}

BextWriteOutcome WriteBextDescription(RWave& W, const std::string& text) {
  if (text.size() > kBextDescriptionBytes) return {BextWriteResult::TooLong, 0};
  platform::IOResult();  // a stale status would make every step below do nothing
  if (const int rc = ReadAgainIfChanged(W)) return {BextWriteResult::NotRead, rc};
  const RChunk* bext = DescriptionChunk(W.ChunkChain);
  if (!bext) return {BextWriteResult::NoBextChunk, 0};

  platform::BinFile file;
  file.Assign(W.FileName);
  file.ResetReadWrite();
  if (const int code = platform::IOResult()) return {BextWriteResult::IoError, code};
  unsigned char field[kBextDescriptionBytes] = {};
  std::memcpy(field, text.data(), text.size());
  file.Seek(bext->ContentAt);
  file.Write(field, sizeof field);
  file.Close();
  if (const int code = platform::IOResult()) return {BextWriteResult::IoError, code};
  return {BextWriteResult::Written, 0};
}

}  // namespace wavefile
