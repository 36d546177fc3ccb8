// Moving a file into the trash of its file system (the home trash, or the trash at the top
// of another volume): the note first (made exclusively, so that two moves never take the
// same name), then the file, by a rename or, where the kernel will not rename (the same
// file system mounted twice), by a copy that is complete on disk before the original goes.
#include "platform/trash.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/error_text.h"
#include "platform/io_status.h"
#include "platform/mount_table.h"

namespace platform {

namespace {

constexpr mode_t kUserOnly = 0700;
constexpr const char* kNoteSuffix = ".trashinfo";
// Enough for any folder a user keeps; past it something else is wrong with the trash.
constexpr unsigned kMaxNames = 10000;

std::string HomeFolder() {
  if (const char* home = getenv("HOME"); home && *home) return home;
  if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) return user->pw_dir;
  return {};
}

TrashResult Failure(int err, const std::string& what) {
  const int code = ErrorFromErrno(err);
  return {code, what + SysErrorSentence(code)};
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes the folder and each missing folder above it, for the user alone. 0 or errno.
int MakeFolders(const std::string& folder) {
  for (std::size_t end = 1; end <= folder.size(); ++end) {
    if (end < folder.size() && folder[end] != '/') continue;
    const std::string part = folder.substr(0, end);
    if (mkdir(part.c_str(), kUserOnly) == 0) continue;
    if (errno != EEXIST) return errno;
    struct stat st;
    if (stat(part.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  }
  return 0;
}

// The real folder and the file's own name: a link is put back as the link it was.
std::string AbsolutePathOf(const std::string& native) {
  char resolved[PATH_MAX];
  const std::string folder = FolderOf(native);
  if (!realpath(folder.c_str(), resolved)) return native;
  const std::string real = resolved;
  return (real == "/" ? "" : real) + "/" + NameOf(native);
}

std::string DeletionDate() {
  const time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  char text[32];
  strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// Cuts a name to at most `bytes`, never inside a UTF-8 character.
std::string CutName(const std::string& name, std::size_t bytes) {
  if (name.size() <= bytes) return name;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

// The n-th name to try in the trash: the file's own, then "take.2.wav", "take.3.wav", ...
// A name whose note would be too long for the file system is shortened, its extension kept.
std::string TrashName(const std::string& name, unsigned n, std::size_t maxNameBytes) {
  const auto dot = name.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && dot > 0;
  const std::string stem = hasExtension ? name.substr(0, dot) : name;
  const std::string extension = hasExtension ? name.substr(dot) : "";
  const std::string number = n > 1 ? "." + std::to_string(n) : "";
  const std::size_t room = maxNameBytes - std::char_traits<char>::length(kNoteSuffix);
  const std::size_t fixed = number.size() + extension.size();
  if (fixed < room) return CutName(stem, room - fixed) + number + extension;
  return CutName(stem + extension, room - number.size()) + number;
}

// 0, or errno (EEXIST when the name is taken).
int WriteNote(const std::string& path, const std::string& note) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int err = 0;
  for (std::size_t done = 0; done < note.size() && err == 0;) {
    const ssize_t n = write(fd, note.data() + done, note.size() - done);
    if (n > 0)
      done += static_cast<std::size_t>(n);
    else if (errno != EINTR)
      err = errno;
  }
  if (close(fd) != 0 && err == 0) err = errno;
  if (err != 0) unlink(path.c_str());
  return err;
}

int CopyContent(int from, int to) {
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t got = read(from, buffer.data(), buffer.size());
    if (got == 0) return 0;
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    for (ssize_t put = 0; put < got;) {
      const ssize_t n = write(to, buffer.data() + put, static_cast<std::size_t>(got - put));
      if (n > 0)
        put += n;
      else if (errno != EINTR)
        return errno;
    }
  }
}

// A copy in the trash that is whole and on disk, with the original's mode and times;
// nothing of it is left when that fails. 0 or errno (EEXIST when the name is taken).
int CopyInto(const std::string& source, const std::string& target, const struct stat& st) {
  if (S_ISLNK(st.st_mode)) {
    std::vector<char> link(static_cast<std::size_t>(st.st_size) + 1);
    const ssize_t n = readlink(source.c_str(), link.data(), link.size());
    if (n < 0) return errno;
    if (symlink(std::string(link.data(), static_cast<std::size_t>(n)).c_str(), target.c_str()) != 0)
      return errno;
    return 0;
  }
  const int from = open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (from < 0) return errno;
  const int to = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
  if (to < 0) {
    const int err = errno;
    close(from);
    return err;
  }
  int err = CopyContent(from, to);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (err == 0 && futimens(to, times) != 0) err = errno;
  // The original goes right after this: the copy must be on the disk, not only in memory.
  if (err == 0 && fsync(to) != 0) err = errno;
  if (close(to) != 0 && err == 0) err = errno;
  close(from);
  if (err != 0) unlink(target.c_str());
  return err;
}

// Moves the file to `target`, never over a file there. 0 or errno (EEXIST: name taken).
int MoveInto(const std::string& source, const std::string& target, const struct stat& st) {
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno == EINVAL || errno == ENOSYS) {  // a file system without the flag
    struct stat there;
    if (lstat(target.c_str(), &there) == 0) return EEXIST;
    return rename(source.c_str(), target.c_str()) == 0 ? 0 : errno;
  }
  if (errno != EXDEV) return errno;
  if (const int err = CopyInto(source, target, st)) return err;
  if (unlink(source.c_str()) == 0) return 0;
  const int err = errno;
  unlink(target.c_str());
  return err;
}

// The device of the file system a path is on or would be made on: that of the nearest
// folder of it that exists.
bool DeviceOfNearest(std::string path, dev_t& device) {
  for (;;) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
      device = st.st_dev;
      return true;
    }
    if (path.empty() || path == "/" || path == ".") return false;
    path = FolderOf(path);
  }
}

// The top folder of the file system that holds `folder` (a real path): its mount point, or
// where the mount table cannot say, the highest folder above it on the same device.
std::string TopFolderOf(const std::string& folder) {
  const std::shared_ptr<const std::vector<MountEntry>> mounts = CurrentMounts();
  if (const MountEntry* mount = MountHolding(*mounts, folder)) return mount->mountPoint;
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) return folder;
  std::string top = folder;
  while (top != "/") {
    const std::string up = FolderOf(top);
    struct stat above;
    if (stat(up.c_str(), &above) != 0 || above.st_dev != st.st_dev) break;
    top = up;
  }
  return top;
}

// A folder of a volume's trash, made for the user alone when missing. On a shared volume
// anyone may have put something there first: only a real folder (never a link) of this user
// is taken. 0 or errno.
int OwnTrashFolder(const std::string& folder) {
  if (mkdir(folder.c_str(), kUserOnly) != 0 && errno != EEXIST) return errno;
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return EEXIST;  // a file or a link holds the name
  if (st.st_uid != geteuid()) return EACCES;
  return 0;
}

int OwnTrash(const std::string& trash) {
  for (const std::string& folder : {trash, trash + "/files", trash + "/info"})
    if (const int err = OwnTrashFolder(folder)) return err;
  return 0;
}

// Where a file goes to the trash: the folder of the trash, and the folder that the note's
// path is relative to (empty for the home trash, whose notes give the whole path).
struct TrashPlace {
  std::string trash;
  std::string top;
};

// The trash of the volume whose top folder is `top`: the administrator's shared trash
// ($top/.Trash, a real folder with the sticky bit) with a folder for each user, or else the
// user's own ($top/.Trash-$uid). Nothing when neither can be used, with the reason.
std::optional<TrashPlace> VolumeTrash(const std::string& top, TrashResult& failure) {
  const std::string base = top == "/" ? "" : top;
  const std::string uid = std::to_string(geteuid());
  struct stat shared;
  if (lstat((base + "/.Trash").c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) &&
      (shared.st_mode & S_ISVTX) && OwnTrash(base + "/.Trash/" + uid) == 0)
    return TrashPlace{base + "/.Trash/" + uid, top};
  const std::string own = base + "/.Trash-" + uid;
  if (const int err = OwnTrash(own)) {
    const int code = ErrorFromErrno(err);
    failure = {code,
               "Die Datei liegt auf einem anderen Datenträger als der persönliche "
               "Papierkorb; auf ihrem Datenträger kann der Papierkorb \"" +
                   own + "\" nicht angelegt werden: " + SysErrorSentence(code) +
                   " Die Datei bleibt, wo sie ist, und wird nicht in den persönlichen "
                   "Papierkorb kopiert."};
    return std::nullopt;
  }
  return TrashPlace{own, top};
}

// The note's path: the whole path for the home trash, the path below the volume's top
// folder for a volume's trash.
std::string NotePath(const std::string& absolute, const std::string& top) {
  const std::string base = top == "/" ? "" : top;
  if (top.empty() || absolute.size() <= base.size() + 1 ||
      absolute.compare(0, base.size() + 1, base + "/") != 0)
    return absolute;
  return absolute.substr(base.size() + 1);
}

}  // namespace

std::string HomeTrashFolder() {
  // The base directory convention: a relative XDG_DATA_HOME is not to be used.
  if (const char* data = getenv("XDG_DATA_HOME"); data && data[0] == '/')
    return std::string(data) + "/Trash";
  const std::string home = HomeFolder();
  return home.empty() ? "" : home + "/.local/share/Trash";
}

std::string PercentEncodePath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') || c == '-' || c == '_' || c == '.' ||
                       c == '~' || c == '/';
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

TrashResult MoveNativeFileToTrash(const std::string& nativePath) {
  struct stat st;
  if (lstat(nativePath.c_str(), &st) != 0) return Failure(errno, "");
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
    return {kErrAccessDenied, "Nur Dateien können in den Papierkorb verschoben werden."};
  const std::string home = HomeTrashFolder();
  if (home.empty())
    return {kErrPathNotFound,
            "Es ist kein persönlicher Ordner bekannt, in dem der Papierkorb liegen könnte."};
  const std::string absolute = AbsolutePathOf(nativePath);
  // A file on another file system than the home trash (a USB stick, a share, a RAM disk)
  // stays on it: its own volume's trash, never a copy into the user's home.
  dev_t homeDevice = 0;
  TrashPlace place{home, {}};
  if (!DeviceOfNearest(home, homeDevice) || homeDevice != st.st_dev) {
    TrashResult failure;
    const auto volume = VolumeTrash(TopFolderOf(FolderOf(absolute)), failure);
    if (!volume) return failure;
    place = *volume;
  }
  const std::string& trash = place.trash;
  const std::string files = trash + "/files";
  const std::string info = trash + "/info";
  if (place.top.empty()) {
    for (const std::string& folder : {files, info}) {
      if (const int err = MakeFolders(folder))
        return Failure(err, "Der Papierkorb \"" + trash + "\" kann nicht angelegt werden: ");
    }
  }

  const std::string note =
      "[Trash Info]\nPath=" + PercentEncodePath(NotePath(absolute, place.top)) +
      "\nDeletionDate=" + DeletionDate() + "\n";
  const long nameMax = pathconf(info.c_str(), _PC_NAME_MAX);
  const std::size_t maxNameBytes = nameMax > 32 ? static_cast<std::size_t>(nameMax) : NAME_MAX;
  const std::string name = NameOf(nativePath);
  for (unsigned n = 1; n <= kMaxNames; ++n) {
    const std::string trashName = TrashName(name, n, maxNameBytes);
    const std::string notePath = info + "/" + trashName + kNoteSuffix;
    int err = WriteNote(notePath, note);
    if (err == EEXIST) continue;
    if (err != 0)
      return Failure(err, "Im Papierkorb \"" + trash + "\" kann keine Notiz angelegt werden: ");
    const std::string target = files + "/" + trashName;
    err = MoveInto(nativePath, target, st);
    if (err != 0) unlink(notePath.c_str());
    if (err == EEXIST) continue;  // a file without a note holds the name
    if (err != 0)
      return Failure(err,
                     "Die Datei kann nicht in den Papierkorb \"" + trash + "\" gebracht werden: ");
    struct stat arrived;
    if (lstat(target.c_str(), &arrived) != 0 || arrived.st_size != st.st_size)
      return {kErrFileNotFound,
              "Die Datei ist im Papierkorb \"" + trash + "\" nicht vollständig angekommen."};
    return {0, {}, target, notePath};
  }
  return {kErrFileExists,
          "Im Papierkorb \"" + trash + "\" ist kein freier Name mehr für die Datei."};
}

int PutNativeFileBackFromTrash(const std::string& nativePath, const std::string& trashedAs,
                               const std::string& noteAt) {
  if (trashedAs.empty()) return ENOENT;
  struct stat st;
  if (lstat(trashedAs.c_str(), &st) != 0) return errno;
  if (const int err = MoveInto(trashedAs, nativePath, st)) return err;
  // A note without its file would show the desktop's trash a file it cannot restore.
  unlink(noteAt.c_str());
  return 0;
}

}  // namespace platform
