// Output files derived from a source file (split parts, extracted channels): starting one
// without touching the source, and removing one whose writing failed.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/bin_file.h"
#include "platform/drive_map.h"
#include "platform/file_ops.h"
#include "platform/io_status.h"
#include "wavefile/file_helpers.h"

// Empties or creates the file `name`. When `name` is only another name of `source` (a link),
// that name goes first: emptying it would empty the source. True when an empty file now
// stands at `name`.
inline bool StartDerivedFile(const std::string& name, const std::string& source) {
  const auto nativeName = platform::ToNativePath(name);
  const auto nativeSource = platform::ToNativePath(source);
  std::error_code ec;
  if (nativeName && nativeSource && std::filesystem::equivalent(*nativeName, *nativeSource, ec))
    platform::DeleteFile(name);
  return CreateEmptyFile(name, true) == 0;
}

// Closes an output whose writing failed and, when its content is ours, deletes it: a file
// whose lengths do not match its content must not be left behind. The failure itself has
// been shown already, so nothing of it may stay pending.
inline void DiscardDerivedFile(platform::BinFile& f, bool ours) {
  platform::IOResult();
  if (f.IsOpen()) f.Close();
  platform::IOResult();
  if (ours) platform::DeleteFile(f.Name());
}

// Before anything is written: true when none of `names` exists, or when the user, asked
// once with every existing name listed, lets them be replaced and they are in the trash
// now. False, with a message, when one of them cannot go there.
bool MayReplaceExistingFiles(const std::vector<std::string>& names);

// While one lives, the files that MayReplaceExistingFiles moves to the trash on its thread
// are noted in it, so that an edit that is cancelled after the user let them go can put
// them back where they were.
class ReplacedFiles {
 public:
  ReplacedFiles();
  ~ReplacedFiles();
  ReplacedFiles(const ReplacedFiles&) = delete;
  ReplacedFiles& operator=(const ReplacedFiles&) = delete;

  static void Note(const std::string& name, const platform::TrashResult& trashed);
  // Once the run's own outputs are gone: each file back from the trash, with a message for
  // one that cannot come back (it stays in the trash).
  void PutBack();
  // Leaves the files noted here to the scope that was open before this one.
  void HandOn();

 private:
  struct Replaced {
    std::string name;
    platform::TrashResult trashed;
  };
  std::vector<Replaced> replaced_;
  ReplacedFiles* previous_;
};
