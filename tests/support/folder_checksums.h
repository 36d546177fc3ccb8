// Every file below a native folder with its size and checksum: two of these compare equal
// when the folder holds the same files byte for byte, and they print short when not.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "support/temp_drive.h"

namespace testing_support {

// A file's size and FNV-1a checksum.
inline std::string Checksum(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char b : bytes) hash = (hash ^ b) * 1099511628211ull;
  return std::to_string(bytes.size()) + " bytes, " + std::to_string(hash);
}

// Relative path -> Checksum of each regular file below `native`.
inline std::map<std::string, std::string> FolderChecksums(const std::string& native) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(native))
    if (entry.is_regular_file())
      files[entry.path().lexically_relative(native).string()] =
          Checksum(ReadNative(entry.path().string()));
  return files;
}

}  // namespace testing_support
