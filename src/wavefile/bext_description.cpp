// Reading and writing the "bext" description. The write walks the chunk headers again:
// the record keeps the chunk contents but not where they stand in the file.
#include "wavefile/bext_description.h"

#include <algorithm>
#include <cstring>

#include "platform/bin_file.h"
#include "platform/io_status.h"

namespace wavefile {

namespace {

std::uint32_t U32At(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

bool IsPrintableId(const unsigned char* p) {
  return std::all_of(p, p + 4, [](unsigned char c) { return c >= 0x20 && c <= 0x7E; });
}

// The file offset of the content of the first "bext" chunk that can hold a description,
// or 0 when there is none. Pad bytes after odd content are stepped over when the header
// behind them makes sense and the one without them does not.
std::uint64_t FindBextContent(platform::BinFile& file, std::uint64_t fileSize) {
  unsigned char riff[12];
  file.Read(riff, sizeof riff);
  if (platform::IoStatusPending() || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0)
    return 0;
  std::uint64_t pos = 12;
  bool afterOdd = false;
  while (pos + 8 <= fileSize) {
    unsigned char header[9] = {};
    file.Seek(pos);
    file.Read(header, pos + 9 <= fileSize ? 9 : 8);
    if (platform::IoStatusPending()) return 0;
    if (afterOdd && !IsPrintableId(header) && IsPrintableId(header + 1)) {
      ++pos;
      continue;
    }
    const std::uint32_t size = U32At(header + 4);
    if (std::memcmp(header, "bext", 4) == 0 && size >= kBextDescriptionBytes &&
        pos + 8 + size <= fileSize)
      return pos + 8;
    pos += 8 + std::uint64_t{size};
    afterOdd = (size & 1) != 0;
  }
  return 0;
}

}  // namespace

std::string BextDescriptionText(const unsigned char* content, std::uint32_t size) {
  if (!content) return "";
  const std::size_t limit = std::min<std::size_t>(size, kBextDescriptionBytes);
  const auto* end = std::find(content, content + limit, '\0');
  return std::string(reinterpret_cast<const char*>(content), end - content);
}

BextWriteOutcome WriteBextDescription(const std::string& programPath, const std::string& text) {
  if (text.size() > kBextDescriptionBytes) return {BextWriteResult::TooLong, 0};
  platform::IOResult();  // a stale status would make every step below do nothing
  platform::BinFile file;
  file.Assign(programPath);
  file.ResetReadWrite();
  if (const int code = platform::IOResult()) return {BextWriteResult::IoError, code};

  const std::uint64_t fileSize = file.Size();
  const std::uint64_t at = FindBextContent(file, fileSize);
  if (const int code = platform::IOResult()) {
    file.Close();
    platform::IOResult();
    return {BextWriteResult::IoError, code};
  }
  if (at == 0) {
    file.Close();
    platform::IOResult();
    return {BextWriteResult::NoBextChunk, 0};
  }
  unsigned char field[kBextDescriptionBytes] = {};
  std::memcpy(field, text.data(), text.size());
  file.Seek(at);
  file.Write(field, sizeof field);
  file.Close();
  if (const int code = platform::IOResult()) return {BextWriteResult::IoError, code};
  return {BextWriteResult::Written, 0};
}

}  // namespace wavefile
