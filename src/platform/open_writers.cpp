// Telling a file that is open for writing: a read lease taken and given back at once, and
// /proc/<pid>/fd with the flags in /proc/<pid>/fdinfo where the lease is refused.
#include "platform/open_writers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <string>

#include "platform/bin_file.h"
#include "platform/drive_map.h"

namespace platform {

namespace {

// The open(2) flags of descriptor `fd` of process `pid`, from its fdinfo.
std::optional<long> FlagsOf(const std::string& pid, const std::string& fd) {
  std::ifstream info("/proc/" + pid + "/fdinfo/" + fd);
  std::string key;
  while (info >> key) {
    if (key == "flags:") {
      std::string octal;
      info >> octal;
      return std::stol(octal, nullptr, 8);
    }
    std::getline(info, key);
  }
  return std::nullopt;
}

// Any descriptor of a process we may look at that names the file and writes.
bool WriterInProc(dev_t device, ino_t inode) {
  DIR* proc = opendir("/proc");
  if (!proc) return false;
  bool found = false;
  while (const dirent* process = readdir(proc)) {
    const std::string pid = process->d_name;
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string fds = "/proc/" + pid + "/fd";
    DIR* dir = opendir(fds.c_str());
    if (!dir) continue;  // gone, or not ours to look at
    while (const dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      struct stat st {};
      if (stat((fds + "/" + entry->d_name).c_str(), &st) != 0) continue;
      if (st.st_dev != device || st.st_ino != inode) continue;
      const std::optional<long> flags = FlagsOf(pid, entry->d_name);
      if (flags && (*flags & O_ACCMODE) != O_RDONLY) {
        found = true;
        break;
      }
    }
    closedir(dir);
    if (found) break;
  }
  closedir(proc);
  return found;
}

}  // namespace

WriterState FileWriterState(const std::string& programPath) {
  const std::optional<std::string> native = ToNativePath(programPath);
  if (!native) return WriterState::Unknown;
  const OpenedFile opened = OpenRegularFile(*native, O_RDONLY);
  if (opened.fd < 0) return WriterState::Unknown;
  WriterState state = WriterState::Unknown;
  if (fcntl(opened.fd, F_SETLEASE, F_RDLCK) == 0) {
    fcntl(opened.fd, F_SETLEASE, F_UNLCK);
    state = WriterState::None;
  } else if (errno == EAGAIN) {
    state = WriterState::Writing;
  }
  if (state == WriterState::Unknown) {
    struct stat st {};
    if (fstat(opened.fd, &st) == 0 && WriterInProc(st.st_dev, st.st_ino))
      state = WriterState::Writing;
  }
  close(opened.fd);
  return state;
}

}  // namespace platform
