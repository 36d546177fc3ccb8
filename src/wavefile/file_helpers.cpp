// Creating empty files and asking a drive for its free bytes.
#include "wavefile/file_helpers.h"

#include "platform/bin_file.h"
#include "platform/file_ops.h"
#include "platform/io_status.h"

int CreateEmptyFile(const std::string& name, bool overwrite) {
  platform::BinFile file;
  file.Assign(name);
  if (overwrite)
    file.Rewrite();
  else
    file.CreateNew();
  file.Close();
  const int rc = platform::IOResult();
  if (rc == platform::kErrFileExists) return -1;
  return rc == 0 ? 0 : 2001;
}

std::int64_t DriveFreeBytes(const std::string& path) {
  if (path.empty()) return 0;
  // The folder, not the drive's root: a small volume mounted below the root fills up long
  // before the root does, and a full root says nothing about a roomy volume below it.
  return platform::FolderFreeBytes(path);
}
