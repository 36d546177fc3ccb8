// Whole-file operations on program paths: existence, delete, rename, moving to the trash,
// the size and time a file was last written, and free space.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace platform {

// True when a file (not a folder) exists at the path; links are followed.
bool FileExists(const std::string& path);
// True when a folder exists at the path.
bool DirectoryExists(const std::string& path);
// True when anything at all stands at the name: a file, a folder, a link (also one that
// leads nowhere), a special file. A name taken so is not free for a new file.
bool NameTaken(const std::string& path);
// True when a regular file stands at the name itself, not behind a link.
bool PlainFileAt(const std::string& path);

// 0 when a file of this name may be made as far as the length of its name and path go;
// 206 when the file system would refuse it as too long.
int CheckNameLength(const std::string& path);

// Each returns 0 or the system's error number; none leaves a status pending.
int DeleteFile(const std::string& path);
// Never replaces an existing target: fails with 80 (file exists) instead.
int RenameFile(const std::string& from, const std::string& to);

// What became of a move to the trash: code 0, or the system's error number with a German
// sentence that says why the file could not go (it then stays where it was).
struct TrashResult {
  TrashResult() = default;
  TrashResult(int code_, std::string reason_, std::string trashedAs_ = {}, std::string noteAt_ = {})
      : code(code_),
        reason(std::move(reason_)),
        trashedAs(std::move(trashedAs_)),
        noteAt(std::move(noteAt_)) {}

  int code = 0;
  std::string reason;
  // Where it went (native paths), so that it can be put back.
  std::string trashedAs;
  std::string noteAt;
};
// Gives the file at `to` the permission bits, group and, where the system lets this user,
// owner of the file at `from` (links followed), so that a file rewritten under its old name
// stays open to the same people. Links at `to` are left alone. 0 or the system's error
// number of what could not be set; the owner alone may stay unchanged without an error.
int KeepOwnerAndMode(const std::string& from, const std::string& to);

// Moves the file into the desktop's trash (see trash.h).
TrashResult MoveToTrash(const std::string& path);
// Puts a file that MoveToTrash moved back at `path`, never over a file there. 0 or the
// system's error number; on failure the file stays in the trash with its note.
int PutBackFromTrash(const std::string& path, const TrashResult& trashed);

// What tells whether a file was written since it was last looked at.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;  // modification time, nanoseconds since the epoch
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
// The stamp of the file at the path, links followed; none when it cannot be asked.
std::optional<FileStamp> GetFileStamp(const std::string& path);

// Free bytes available to the user on drive `driveNumber` (1 = A:, 3 = C:, ...),
// or -1 when that drive is not mapped or cannot be asked.
std::int64_t DiskFree(int driveNumber);
// Free bytes available to the user on the file system that holds the folder a file at
// `path` goes into (the nearest folder of the path that exists), whatever drive root lies
// above it; -1 when the path's drive is not mapped or cannot be asked.
std::int64_t FolderFreeBytes(const std::string& path);

}  // namespace platform
