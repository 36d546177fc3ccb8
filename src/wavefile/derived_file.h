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

// Creates the output that `file` is assigned to and opens it. Only a free name is taken:
// whatever stands there (a file, or a link, also one that leads nowhere, put there after
// the user was asked) is neither followed nor written over, and the open fails with 80
// pending. A name that is only another name of `source` (a link to it) goes first, as
// writing into it would change the source. True when the file is open and its content ours.
inline bool StartDerivedFile(platform::BinFile& file, const std::string& source) {
  const auto nativeName = platform::ToNativePath(file.Name());
  const auto nativeSource = platform::ToNativePath(source);
  std::error_code ec;
  if (nativeName && nativeSource && std::filesystem::equivalent(*nativeName, *nativeSource, ec))
    platform::DeleteFile(file.Name());
  file.CreateNew();
  return file.IsOpen();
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

// Before anything is written: true when none of `names` is taken (by anything at all, a
// link that leads nowhere included), or when the user, asked once with every taken name
// listed, lets them be replaced and they are in the trash now. False, with a message, when
// one of them cannot go there.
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
