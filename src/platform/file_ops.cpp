// Whole-file operations on program paths: existence, delete, a rename that never
// replaces its target, and the free space of a drive.
#include "platform/file_ops.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <limits>

#include "platform/drive_map.h"
#include "platform/error_text.h"
#include "platform/io_status.h"
#include "platform/trash.h"

namespace platform {

namespace {

constexpr int kErrNotSameDevice = 17;  // the system's number for a move to another drive

// The error of a failed rename that is neither a missing name nor an existing target.
int RenameError(int err) {
  return err == EXDEV ? kErrNotSameDevice : ErrorFromErrno(err);
}

// The native path of a program path, or the error the drive gives instead.
int Resolve(const std::string& programPath, std::string& native) {
  if (programPath.size() >= 2 && programPath[1] == ':' && DriveNotReady(programPath[0]))
    return kErrNotReady;
  const auto path = ToNativePath(programPath);
  if (!path) return kErrPathNotFound;
  native = *path;
  return 0;
}

bool StatMode(const std::string& programPath, mode_t type) {
  std::string native;
  if (Resolve(programPath, native) != 0) return false;
  struct stat st;
  return stat(native.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == type;
}

// ENOENT names a missing file when its folder is there, and a missing path when not.
int MissingOrMapped(int err, const std::string& native) {
  if (err != ENOENT) return ErrorFromErrno(err);
  const auto slash = native.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return kErrFileNotFound;
  struct stat st;
  const std::string folder = native.substr(0, slash);
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? kErrFileNotFound
                                                               : kErrPathNotFound;
}

// A rename's ENOENT: the source is missing, or the folder the target should go into.
int RenameMissing(const std::string& from) {
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) return MissingOrMapped(ENOENT, from);
  return kErrPathNotFound;
}

// Moves a name that the kernel would not move with RENAME_NOREPLACE. A file gets a second
// link first, which fails when the target exists; file systems without links, and
// folders, get a look first, which leaves a short race that cannot be closed there.
int RenameWithoutFlag(const std::string& from, const std::string& to) {
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) return MissingOrMapped(errno, from);
  if (!S_ISDIR(st.st_mode)) {
    if (link(from.c_str(), to.c_str()) == 0) {
      if (unlink(from.c_str()) == 0) return 0;
      const int err = errno;
      unlink(to.c_str());
      return ErrorFromErrno(err);
    }
    if (errno == EEXIST) return kErrFileExists;
    if (errno == ENOENT) return RenameMissing(from);
    if (errno != EPERM && errno != ENOTSUP && errno != EMLINK) return RenameError(errno);
  }
  if (lstat(to.c_str(), &st) == 0) return kErrFileExists;
  if (rename(from.c_str(), to.c_str()) == 0) return 0;
  return errno == ENOENT ? RenameMissing(from) : RenameError(errno);
}

}  // namespace

bool FileExists(const std::string& path) {
  return StatMode(path, S_IFREG);
}

bool DirectoryExists(const std::string& path) {
  return StatMode(path, S_IFDIR);
}

bool NameTaken(const std::string& path) {
  std::string native;
  if (Resolve(path, native) != 0) return false;
  struct stat st;
  return lstat(native.c_str(), &st) == 0;
}

bool PlainFileAt(const std::string& path) {
  std::string native;
  if (Resolve(path, native) != 0) return false;
  struct stat st;
  return lstat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int CheckNameLength(const std::string& path) {
  std::string native;
  if (Resolve(path, native) != 0) return 0;  // not a matter of length: the use of it says
  if (native.size() >= PATH_MAX) return kErrFilenameTooLong;
  const auto slash = native.find_last_of('/');
  const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
  // The folder's file system sets the limit; where it cannot be asked, the usual one.
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : native.substr(0, slash));
  const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
  const std::size_t nameMax = limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
  return name.size() > nameMax ? kErrFilenameTooLong : 0;
}

int DeleteFile(const std::string& path) {
  std::string native;
  if (const int error = Resolve(path, native)) return error;
  if (unlink(native.c_str()) == 0) return 0;
  return MissingOrMapped(errno, native);
}

int RenameFile(const std::string& from, const std::string& to) {
  std::string nativeFrom, nativeTo;
  if (const int error = Resolve(from, nativeFrom)) return error;
  if (const int error = Resolve(to, nativeTo)) return error;
  if (renameat2(AT_FDCWD, nativeFrom.c_str(), AT_FDCWD, nativeTo.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  switch (errno) {
    case EEXIST:
      return kErrFileExists;
    case EINVAL:
    case ENOSYS:
      return RenameWithoutFlag(nativeFrom, nativeTo);
    case ENOENT:
      return RenameMissing(nativeFrom);
    default:
      return RenameError(errno);
  }
}

int KeepOwnerAndMode(const std::string& from, const std::string& to) {
  std::string nativeFrom, nativeTo;
  if (const int error = Resolve(from, nativeFrom)) return error;
  if (const int error = Resolve(to, nativeTo)) return error;
  struct stat old;
  if (stat(nativeFrom.c_str(), &old) != 0) return MissingOrMapped(errno, nativeFrom);
  const int fd = open(nativeTo.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return MissingOrMapped(errno, nativeTo);
  struct stat now;
  int err = fstat(fd, &now) == 0 ? 0 : errno;
  if (err == 0 && !S_ISREG(now.st_mode)) err = EACCES;
  if (err == 0) {
    // Owner and group first: changing them clears set-id bits that the mode then sets. Only
    // the superuser may give a file away; anyone may hand it on to a group of their own.
    bool groupKept = now.st_gid == old.st_gid;
    if (now.st_uid != old.st_uid || !groupKept) {
      if (fchown(fd, old.st_uid, old.st_gid) == 0 ||
          fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0)
        groupKept = true;
      else
        err = errno;
    }
    // The old group's rights are not handed to another group.
    mode_t mode = old.st_mode & 07777;
    if (!groupKept) mode = (mode & ~mode_t{070}) | (now.st_mode & 070);
    if (fchmod(fd, mode) != 0 && err == 0) err = errno;
  }
  close(fd);
  return ErrorFromErrno(err);
}

TrashResult MoveToTrash(const std::string& path) {
  std::string native;
  if (const int error = Resolve(path, native)) return {error, SysErrorSentence(error)};
  return MoveNativeFileToTrash(native);
}

int PutBackFromTrash(const std::string& path, const TrashResult& trashed) {
  std::string native;
  if (const int error = Resolve(path, native)) return error;
  const int err = PutNativeFileBackFromTrash(native, trashed.trashedAs, trashed.noteAt);
  return err == 0 ? 0 : ErrorFromErrno(err);
}

std::optional<FileStamp> GetFileStamp(const std::string& path) {
  std::string native;
  if (Resolve(path, native) != 0) return std::nullopt;
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return std::nullopt;
  return FileStamp{static_cast<std::uint64_t>(st.st_size),
                   std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
}

namespace {

std::int64_t FreeBytesOf(const std::string& native) {
  struct statvfs info;
  if (statvfs(native.c_str(), &info) != 0) return -1;
  const auto blockSize = static_cast<std::uint64_t>(info.f_frsize);
  const auto blocks = static_cast<std::uint64_t>(info.f_bavail);
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (blockSize != 0 && blocks > kMax / blockSize) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(blocks * blockSize);
}

}  // namespace

std::int64_t FolderFreeBytes(const std::string& path) {
  std::string native;
  if (path.empty() || Resolve(path, native) != 0) return -1;
  // The file itself need not exist yet, nor every folder above it.
  std::string folder = native;
  for (;;) {
    const auto slash = folder.find_last_of('/');
    if (slash == std::string::npos) {
      folder = ".";
      break;
    }
    folder.resize(slash == 0 ? 1 : slash);
    struct stat st;
    if (folder == "/" || (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) break;
  }
  return FreeBytesOf(folder);
}

std::int64_t DiskFree(int driveNumber) {
  char letter = 0;
  if (driveNumber == 0) {
    // 0 asks for the drive of the working folder.
    const auto here = ToProgramPath(".");
    if (!here) return -1;
    letter = (*here)[0];
  } else if (driveNumber >= 1 && driveNumber <= 26) {
    letter = static_cast<char>('A' + driveNumber - 1);
  } else {
    return -1;
  }
  if (DriveNotReady(letter)) return -1;
  const auto drive = FindDrive(letter);
  if (!drive) return -1;
  return FreeBytesOf(drive->nativeRoot);
}

}  // namespace platform
