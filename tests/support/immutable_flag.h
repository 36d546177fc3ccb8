// The immutable flag, which even root cannot rename or delete past: how a test makes a
// file that the trash cannot take.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

namespace testing_support {

// Sets or clears the flag; false when the file system has no such flag.
inline bool SetImmutable(const std::string& native, bool on) {
  const int fd = open(native.c_str(), O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return done;
}

}  // namespace testing_support
