// The description field of a Broadcast Wave "bext" chunk: reading it from the chunk's
// content and writing an edited one back into the file in place.
#pragma once

#include <cstdint>
#include <string>

namespace wavefile {

inline constexpr std::size_t kBextDescriptionBytes = 256;

// The content's first bytes up to the first zero byte, at most 256 and never beyond `size`.
std::string BextDescriptionText(const unsigned char* content, std::uint32_t size);

enum class BextWriteResult { Written, TooLong, NoBextChunk, IoError };

struct BextWriteOutcome {
  BextWriteResult result = BextWriteResult::IoError;
  int ioCode = 0;  // the system's error number for IoError
};

// Overwrites the 256-byte description field of the file's first "bext" chunk with
// `text`, zero-padded; nothing else in the file changes. Text over 256 bytes is refused.
BextWriteOutcome WriteBextDescription(const std::string& programPath, const std::string& text);

}  // namespace wavefile
