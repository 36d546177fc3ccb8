// The RIFF header, the chunk walk and the "fmt " content, every bound checked by
// subtraction so that no length a file states can wrap an offset.
#include "wavefile/layout_walk.h"

#include <algorithm>

namespace wavefile {

namespace {

// A header that other writers could have put at `at`: a printable ID and a length that
// stays inside the file. "data" is plausible with any length: sample data cut off at the
// end of the file is what an interrupted recording leaves.
bool PlausibleHeader(const unsigned char* header, std::uint64_t at, std::uint64_t fileSize) {
  for (int i = 0; i < 4; ++i)
    if (header[i] < 0x20 || header[i] > 0x7E) return false;
  if (GetU32(header) == kIdData) return true;
  return fileSize - at >= kChunkHeaderBytes && GetU32(header + 4) <= fileSize - at - 8;
}

}  // namespace

std::optional<RiffHeader> ChunkWalk::ReadRiffHeader() {
  // Read even when the file is too short, so that the source can tell why it failed.
  unsigned char raw[kRiffHeaderBytes] = {};
  if (bytes_.ReadAt(0, raw, sizeof raw) != sizeof raw) return std::nullopt;
  RiffHeader header;
  header.id = GetU32(raw);
  header.declaredEnd = std::uint64_t{GetU32(raw + 4)} + 8;
  header.form = GetU32(raw + 8);
  return header;
}

std::optional<ChunkPlace> ChunkWalk::Next() {
  if (failed_ || next_ > fileSize_ || fileSize_ - next_ < kChunkHeaderBytes) return std::nullopt;
  // Most writers put a pad byte after odd content, some do not. One byte more shows both
  // places: when the header at the unpadded place makes no sense and the one a byte later
  // does, the pad byte is there.
  unsigned char raw[kChunkHeaderBytes + 1];
  const std::size_t wanted =
      afterOddContent_ && fileSize_ - next_ > kChunkHeaderBytes ? sizeof raw : kChunkHeaderBytes;
  if (bytes_.ReadAt(next_, raw, wanted) != wanted) {
    failed_ = true;
    return std::nullopt;
  }
  std::uint64_t at = next_;
  const unsigned char* header = raw;
  if (wanted == sizeof raw && !PlausibleHeader(raw, at, fileSize_) &&
      PlausibleHeader(raw + 1, at + 1, fileSize_)) {
    ++at;
    ++header;
  }
  ChunkPlace chunk;
  chunk.id = GetU32(header);
  chunk.declared = GetU32(header + 4);
  chunk.contentAt = at + kChunkHeaderBytes;
  chunk.present = std::min(chunk.declared, fileSize_ - chunk.contentAt);
  next_ = chunk.contentAt + chunk.present;
  afterOddContent_ = (chunk.present & 1) != 0;
  return chunk;
}

FormatChunk ReadFormatChunk(LayoutBytes& bytes, const ChunkPlace& chunk) {
  FormatChunk format;
  unsigned char raw[kWaveFormatExBytes] = {};
  const auto head = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.declared, sizeof raw));
  const auto readable = static_cast<std::size_t>(std::min<std::uint64_t>(head, chunk.present));
  format.whole = bytes.ReadAt(chunk.contentAt, raw, readable) == head;
  format.hdr = DecodeWaveFormat(raw);
  if (chunk.declared <= sizeof raw) return format;

  format.extension.resize(std::min<std::uint64_t>(format.hdr.cbSize, chunk.declared - sizeof raw));
  const std::uint64_t room = chunk.present > sizeof raw ? chunk.present - sizeof raw : 0;
  const auto wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(format.extension.size(), room));
  const std::size_t got =
      wanted == 0 ? 0 : bytes.ReadAt(chunk.contentAt + sizeof raw, format.extension.data(), wanted);
  format.whole = format.whole && got == format.extension.size();
  return format;
}

}  // namespace wavefile
