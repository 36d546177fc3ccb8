// Directory search: the entries of a folder the program may show, and the "*"/"?" match.
#include "platform/dir_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/drive_map.h"
#include "platform/io_status.h"

namespace platform {

namespace {

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Plain "*"/"?" matching; a "*" retries from one character further on each mismatch.
bool WildcardMatch(const std::string& name, const std::string& pattern) {
  std::size_t n = 0, p = 0;
  std::size_t starPattern = std::string::npos, starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starPattern = p++;
      starName = n;
    } else if (starPattern != std::string::npos) {
      p = starPattern + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool MatchesPattern(const std::string& name, const std::string& pattern) {
  if (WildcardMatch(name, pattern)) return true;
  // As on Windows, a trailing ".*" also matches a name without any extension: "*.*"
  // lists everything and "take*.*" finds "take7".
  return pattern.size() >= 2 && pattern.ends_with(".*") && name.find('.') == std::string::npos &&
         WildcardMatch(name, pattern.substr(0, pattern.size() - 2));
}

int FindEntries(const std::string& folder, const std::string& pattern,
                std::vector<DirEntry>& entries) {
  entries.clear();
  if (folder.size() >= 2 && folder[1] == ':' && DriveNotReady(folder[0])) return kErrNotReady;
  const auto native = ToNativePath(folder);
  if (!native) return kErrPathNotFound;
  DIR* dir = opendir(native->empty() ? "." : native->c_str());
  if (!dir) {
    // A missing folder is a missing path, not a missing file.
    if (errno == ENOENT || errno == ENOTDIR) return kErrPathNotFound;
    return ErrorFromErrno(errno);
  }
  while (true) {
    errno = 0;
    const dirent* item = readdir(dir);
    if (!item) break;
    const std::string name = item->d_name;
    if (name == "." || name == ".." || !IsRepresentableName(name)) continue;
    if (!MatchesPattern(name, pattern)) continue;
    struct stat st;
    // Links count as what they point to; a dangling one is neither file nor folder.
    if (fstatat(dirfd(dir), item->d_name, &st, 0) != 0) continue;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;  // system entries
    DirEntry entry;
    entry.name = name;
    entry.isDirectory = S_ISDIR(st.st_mode);
    entry.isHidden = name[0] == '.';
    entry.size = entry.isDirectory ? 0 : static_cast<std::uint64_t>(st.st_size);
    entries.push_back(std::move(entry));
  }
  const int readError = errno;
  closedir(dir);
  if (readError != 0) {
    entries.clear();
    return ErrorFromErrno(readError);
  }
  // readdir's order depends on the file system; sort so that lists never shuffle.
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return 0;
}

}  // namespace platform
