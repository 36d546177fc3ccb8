// The fields of a Broadcast Wave "bext" chunk, decoded once for every window and report.
// Each text field ends at its first NUL byte or at its end: what a writer left behind the
// NUL (an older, longer text, or garbage) is no part of it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace wavefile {

inline constexpr std::size_t kBextCodingHistoryOffset = 602;

struct BextChunkFields {
  // The description's bytes as they stand, up to its NUL; BextDescriptionText gives the same.
  std::string descriptionBytes;
  // In UTF-8 by the rule of bext texts, blanks and control characters cut from both ends.
  std::string originator;
  std::string originatorReference;
  std::string originationDate;
  std::string originationTime;
  // Missing where the content is too short for it.
  std::optional<std::uint32_t> timeReferenceLow;
  std::optional<std::uint32_t> timeReferenceHigh;
  std::optional<std::uint16_t> version;
  std::span<const unsigned char> umid;  // as far as the content holds it
  // The coding history's bytes up to its NUL, however long.
  std::string codingHistoryBytes;
};

// `content` is the chunk's content as far as the file holds it.
BextChunkFields DecodeBextFields(std::span<const unsigned char> content);

}  // namespace wavefile
