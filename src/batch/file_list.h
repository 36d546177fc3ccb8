// The files a batch run works on: named files as given, folders searched for wave files.
#pragma once

#include <string>
#include <vector>

namespace batch {

struct FileList {
  std::vector<std::string> files;  // native paths, in the order they are worked on
  // Named paths that are neither a file nor a folder: one German line each, the path
  // printed with escapes (PrintedName).
  std::vector<std::string> problems;
};

// A named file is taken as it is. A folder gives its ".wav" files (any case), sorted by
// name, with `recursive` those of its sub-folders too, each folder's files before its
// sub-folders; hidden entries and the program's own "_OLD.wav" backups are left out. A file
// named twice is worked on once.
FileList CollectFiles(const std::vector<std::string>& paths, bool recursive);

}  // namespace batch
