// Collecting the files of a batch run from the paths on its command line.
#include "batch/file_list.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "batch/printed_name.h"

namespace batch {

namespace fs = std::filesystem;

namespace {

bool EndsWithNoCase(const std::string& name, const std::string& tail) {
  if (name.size() < tail.size()) return false;
  return std::equal(tail.rbegin(), tail.rend(), name.rbegin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

bool IsListedWave(const std::string& name) {
  return !name.empty() && name[0] != '.' && EndsWithNoCase(name, ".wav") &&
         !EndsWithNoCase(name, "_OLD.wav");
}

void CollectFolder(const fs::path& folder, bool recursive, FileList& list) {
  std::error_code ec;
  std::vector<fs::path> files;
  std::vector<fs::path> folders;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code typeError;
    // Links are followed for files; a linked folder is not entered, so no loop can form.
    if (it->is_regular_file(typeError)) {
      if (IsListedWave(name)) files.push_back(it->path());
    } else if (recursive && it->is_directory(typeError) && !it->is_symlink(typeError)) {
      folders.push_back(it->path());
    }
  }
  if (ec) {
    list.problems.push_back(PrintedName(folder.string()) +
                            ": Der Ordner kann nicht gelesen werden (" + ec.message() + ").");
    return;
  }
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (const fs::path& file : files) list.files.push_back(file.string());
  for (const fs::path& sub : folders) CollectFolder(sub, recursive, list);
}

// The file's path with every link resolved, the same for every name of one file. The folders
// of an archive are few and its files many: a folder is resolved once, and a file's own
// name only when it is a link.
fs::path SameFileKey(const fs::path& file, std::map<fs::path, fs::path>& canonicalFolders) {
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(file, ec)) || !file.has_parent_path()) {
    fs::path key = fs::weakly_canonical(file, ec);
    return ec ? file : key;
  }
  auto [place, added] = canonicalFolders.try_emplace(file.parent_path());
  if (added) {
    place->second = fs::weakly_canonical(file.parent_path(), ec);
    if (ec) place->second = file.parent_path();
  }
  return place->second / file.filename();
}

}  // namespace

FileList CollectFiles(const std::vector<std::string>& paths, bool recursive) {
  FileList list;
  for (const std::string& path : paths) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) {
      CollectFolder(path, recursive, list);
    } else if (fs::exists(status)) {
      list.files.push_back(path);  // the engine says what it makes of a file of another kind
    } else {
      list.problems.push_back(PrintedName(path) +
                              ": Diese Datei oder diesen Ordner gibt es nicht.");
    }
  }
  // Named twice (a file and its folder, say): worked on once, where it came first.
  std::set<fs::path> seen;
  std::vector<std::string> unique;
  std::map<fs::path, fs::path> canonicalFolders;
  for (std::string& file : list.files) {
    if (seen.insert(SameFileKey(file, canonicalFolders)).second) unique.push_back(std::move(file));
  }
  list.files = std::move(unique);
  return list;
}

}  // namespace batch
