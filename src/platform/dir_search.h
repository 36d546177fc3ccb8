// Directory search: the entries of a folder that the program may show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct DirEntry {
  std::string name;
  bool isDirectory = false;
  bool isHidden = false;  // the name begins with "."
  std::uint64_t size = 0;
};

// Lists the entries of `folder` (a program path) whose names match `pattern` ("*.wav",
// "*"), ignoring case as the program expects. "." and "..", system entries (devices,
// sockets, pipes) and names that cannot stand in a program path are never listed.
// Returns 0, or the system's error number when the folder cannot be read.
int FindEntries(const std::string& folder, const std::string& pattern,
                std::vector<DirEntry>& entries);

// Wildcard match with "*" and "?", ignoring ASCII case.
bool MatchesPattern(const std::string& name, const std::string& pattern);

}  // namespace platform
