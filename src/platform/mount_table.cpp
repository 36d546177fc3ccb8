// Reading /proc/self/mountinfo, /sys and /dev/disk/by-label for the drive map.
#include "platform/mount_table.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>

namespace platform {

namespace {

// Turns the kernel's mount table into entries and answers questions about them: which mount holds
// a path, what drive type it amounts to, which label its volume carries and which drive letters
// the mounts get by default. ReadMountTable feeds the text to ParseMountInfo, and the resulting
// entries are what the other functions work on. Nothing is cached, so each call that needs /proc,
// /sys or /dev asks them again. A file or link that cannot be read comes back as an empty string,
// which the callers take as "not known" instead of as an error.
bool IsOctalDigit(char c) {
  return c >= '0' && c <= '7';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// True when `path` is `folder` itself or lies inside it.
bool PathWithin(const std::string& path, const std::string& folder) {
  // The root needs its own case: the test below would look for a second slash right after the
  // first, and "/home" has none there.
  if (folder == "/") return !path.empty() && path[0] == '/';
  if (!StartsWith(path, folder)) return false;
  // The character after the prefix must be a slash, or "/media2" would count as inside "/media".
  return path.size() == folder.size() || path[folder.size()] == '/';
}

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (!realpath(path.c_str(), resolved)) return {};
  return resolved;
}

std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr const char* kMountInfoPath = "/proc/self/mountinfo";

std::atomic<unsigned long> mountTableReads{0};

// The whole of an open mountinfo, read from its start; empty on a read error.
std::string ReadFromStart(int fd) {
  ++mountTableReads;
  if (lseek(fd, 0, SEEK_SET) != 0) return {};
  std::string text;
  char buffer[16384];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) return text;
    if (got < 0) {
      if (errno == EINTR) continue;
      return {};
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

// The process's copy of the table and the descriptor whose POLLPRI says it is stale.
struct MountSnapshot {
  std::mutex mutex;
  int fd = -1;  // kept open for the life of the process
  std::shared_ptr<const std::vector<MountEntry>> mounts;
};

MountSnapshot& Snapshot() {
  static MountSnapshot* snapshot = new MountSnapshot;  // never destroyed: used up to exit
  return *snapshot;
}

// True when the kernel has reported a change of the table since the last poll of `fd`.
bool TableChanged(int fd) {
  pollfd entry{fd, POLLPRI, 0};
  int ready;
  do {
    ready = poll(&entry, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready != 0;  // on an error read again rather than keep a table that may be old
}

// The /sys folder of a block device, or empty when major:minor is none.
std::string SysBlockFolder(unsigned major, unsigned minor) {
  // The entry in /sys/dev/block is a link. Resolving it gives the device's place in the device
  // tree, where a partition's folder lies inside that of its disk; MountOnRemovableDevice relies
  // on this.
  return RealPath("/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor));
}

}  // namespace

std::string UnescapeOctal(const std::string& field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    // The bound on i + 3 keeps the three digits inside the field; a backslash without three octal
    // digits after it is copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size() && IsOctalDigit(field[i + 1]) &&
        IsOctalDigit(field[i + 2]) && IsOctalDigit(field[i + 3])) {
      // Each digit gives three bits: "\040" becomes 0, 32 and 0, together 32, a space.
      out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

std::string UnescapeHex(const std::string& name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
        HexValue(name[i + 2]) >= 0 && HexValue(name[i + 3]) >= 0) {
      // Two hex digits make one byte: "\x20" is 2 * 16 + 0 = 32, a space. Letters outside ASCII
      // come as several such escapes, one per byte.
      out += static_cast<char>(HexValue(name[i + 2]) * 16 + HexValue(name[i + 3]));
      i += 3;
    } else {
      out += name[i];
    }
  }
  return out;
}

std::vector<MountEntry> ParseMountInfo(const std::string& text) {
  std::vector<MountEntry> mounts;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // id parent major:minor root mount-point options [optional fields...] - type source ...
    std::istringstream fieldStream(line);
    // Splitting at blanks comes before unescaping, because a blank inside a name is still written
    // as "\040" here.
    std::vector<std::string> fields{std::istream_iterator<std::string>(fieldStream),
                                    std::istream_iterator<std::string>()};
    // The search for the separator starts after the six fixed fields; the min keeps the start
    // within the vector when a line is shorter.
    const auto dash =
        std::find(fields.begin() + std::min<std::size_t>(fields.size(), 6), fields.end(), "-");
    // Three fields are needed from the dash on: the dash, the type and the source. A line that
    // does not fit is skipped and the rest still count.
    if (fields.size() < 6 || dash == fields.end() || fields.end() - dash < 3) continue;
    MountEntry entry;
    const std::string& device = fields[2];
    const auto colon = device.find(':');
    if (colon == std::string::npos) continue;
    // stoul throws on text without a number or on one too large, and stops quietly at the first
    // non-digit. The checks of `used` therefore reject something like "8x:1".
    try {
      std::size_t used = 0;
      entry.devMajor = static_cast<unsigned>(std::stoul(device.substr(0, colon), &used));
      if (used != colon) continue;
      entry.devMinor = static_cast<unsigned>(std::stoul(device.substr(colon + 1), &used));
      if (used != device.size() - colon - 1) continue;
    } catch (const std::exception&) {
      continue;
    }
    entry.mountPoint = UnescapeOctal(fields[4]);
    // PathWithin compares from the leading slash, so only absolute mount points are kept.
    if (entry.mountPoint.empty() || entry.mountPoint[0] != '/') continue;
    entry.fsType = UnescapeOctal(*(dash + 1));
    entry.source = UnescapeOctal(*(dash + 2));
    mounts.push_back(std::move(entry));
  }
  return mounts;
}

std::vector<MountEntry> ReadMountTable() {
  ++mountTableReads;
  return ParseMountInfo(ReadSmallFile(kMountInfoPath));
}

std::shared_ptr<const std::vector<MountEntry>> CurrentMounts() {
  MountSnapshot& snapshot = Snapshot();
  std::lock_guard lock(snapshot.mutex);
  if (snapshot.fd < 0) {
    // Opened before the first read, so a mount between the two is reported, not missed.
    snapshot.fd = open(kMountInfoPath, O_RDONLY | O_CLOEXEC);
    if (snapshot.fd < 0) return std::make_shared<const std::vector<MountEntry>>(ReadMountTable());
  } else if (snapshot.mounts && !TableChanged(snapshot.fd)) {
    return snapshot.mounts;
  }
  snapshot.mounts =
      std::make_shared<const std::vector<MountEntry>>(ParseMountInfo(ReadFromStart(snapshot.fd)));
  return snapshot.mounts;
}

unsigned long MountTableReads() {
  return mountTableReads.load();
}

// The result points into `mounts` and is good only while that vector stays unchanged; it is null
// when no entry covers the path.
const MountEntry* MountHolding(const std::vector<MountEntry>& mounts, const std::string& path) {
  const MountEntry* best = nullptr;
  for (const MountEntry& mount : mounts) {
    if (!PathWithin(path, mount.mountPoint)) continue;
    // The longest mount point wins: for "/mnt/usb/a.wav", "/mnt/usb" beats "/". On a tie the later
    // entry wins, as a later mount on the same point hides the earlier one.
    if (!best || mount.mountPoint.size() >= best->mountPoint.size()) best = &mount;
  }
  return best;
}

// The file-system type is asked before the device, so a disc image file system is a CdRom even on
// a removable device. The prefix "nfs" takes in "nfs4" too.
DriveType ClassifyMount(const MountEntry& mount, bool removableDevice) {
  const std::string& type = mount.fsType;
  if (StartsWith(type, "nfs") || type == "cifs" || type == "smb3" || type == "smbfs" ||
      type == "fuse.sshfs")
    return DriveType::Remote;
  if (type == "iso9660" || type == "udf") return DriveType::CdRom;
  if (type == "tmpfs" || type == "ramfs") return DriveType::RamDisk;
  // Desktops mount sticks and cards under /media or /run/media, whatever the device says.
  if (removableDevice || PathWithin(mount.mountPoint, "/media") ||
      PathWithin(mount.mountPoint, "/run/media"))
    return DriveType::Removable;
  return DriveType::Fixed;
}

bool MountOnRemovableDevice(const MountEntry& mount) {
  std::string folder = SysBlockFolder(mount.devMajor, mount.devMinor);
  // btrfs and a few others report an anonymous device number; ask the source device then.
  struct stat st;
  if (folder.empty() && StartsWith(mount.source, "/dev/") && stat(mount.source.c_str(), &st) == 0 &&
      S_ISBLK(st.st_mode))
    folder = SysBlockFolder(major(st.st_rdev), minor(st.st_rdev));
  if (folder.empty()) return false;
  // A partition carries no flag of its own; its disk is the folder above.
  if (stat((folder + "/partition").c_str(), &st) == 0) folder = folder.substr(0, folder.rfind('/'));
  // The flag file ends in a line break, hence the test of its first character; a missing file
  // reads as empty and counts as not removable.
  return ReadSmallFile(folder + "/removable").starts_with("1");
}

std::string MountLabel(const MountEntry& mount) {
  const std::string labels = "/dev/disk/by-label";
  DIR* dir = opendir(labels.c_str());
  if (!dir) return {};
  // The resolved source is the second way to a match, for mounts whose device number is not that
  // of a block device. Sources such as "tmpfs" are no paths and leave it empty.
  const std::string sourceReal = StartsWith(mount.source, "/") ? RealPath(mount.source) : "";
  std::string label;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string link = labels + "/" + name;
    struct stat st;
    const bool sameDevice = stat(link.c_str(), &st) == 0 && S_ISBLK(st.st_mode) &&
                            major(st.st_rdev) == mount.devMajor &&
                            minor(st.st_rdev) == mount.devMinor;
    // Without the test for empty, an unresolvable link would equal an unknown source and lend its
    // label to the wrong mount.
    if (sameDevice || (!sourceReal.empty() && RealPath(link) == sourceReal)) {
      label = UnescapeHex(name);
      // Leaves the loop instead of returning, so that closedir below still runs.
      break;
    }
  }
  closedir(dir);
  return label;
}

std::vector<Drive> DefaultDrives(const std::string& home, const std::vector<MountEntry>& mounts) {
  std::vector<Drive> drives;
  drives.push_back({'C', NormalizeNativePath(home.empty() ? "/" : home)});
  // /mnt itself is where an administrator mounts a disk by hand; /media and /run/media
  // only hold the per-user folders that the desktop mounts into.
  std::set<std::string> seen;
  char next = 'D';
  for (const MountEntry& mount : mounts) {
    // Z is kept for the root, so the letters D to Y serve 22 mounts and further ones get none.
    if (next > 'Y') break;
    const std::string& point = mount.mountPoint;
    const bool wanted = PathWithin(point, "/mnt") || StartsWith(point, "/media/") ||
                        StartsWith(point, "/run/media/");
    // A point mounted over several times appears once per mount; only its first entry takes a
    // letter.
    if (!wanted || !seen.insert(point).second) continue;
    drives.push_back({next++, NormalizeNativePath(point)});
  }
  drives.push_back({'Z', "/"});
  return drives;
}

// Works on the text alone and does not look at links: "/a/./b/../c/" becomes "/a/c", and "/.."
// stays "/".
std::string NormalizeNativePath(const std::string& path) {
  const bool absolute = !path.empty() && path[0] == '/';
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The bound includes path.size(), so the part after a closing slash is seen as empty and
  // dropped; the next start lies past the end and stops the loop.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..")
        parts.pop_back();
      else if (!absolute)
        parts.push_back(part);  // above the start of a relative path: keep it
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    out += parts[i];
  }
  // Only a relative path can end up empty, such as "" or "a/.."; it then stands for the working
  // folder.
  if (out.empty()) out = ".";
  return out;
}

}  // namespace platform
