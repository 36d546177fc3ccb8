// A tiny tmpfs that a test mounts to fill a disk for real, mapped as drive C:.
#pragma once

#include <cstddef>
#include <string>

namespace testing_support {

class SmallTmpfs {
 public:
  // Mounts a tmpfs of `bytes` (a multiple of the page size) and maps it as drive C:;
  // `inodes`, when not 0, also limits how many files it can hold (its root counts).
  explicit SmallTmpfs(std::size_t bytes, std::size_t inodes = 0);
  // Mounts a tmpfs of `bytes` on the existing native folder `mountPoint`, leaving the
  // drive map alone: a small volume below a drive's root.
  SmallTmpfs(std::size_t bytes, const std::string& mountPoint);
  ~SmallTmpfs();
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  // False when mounting is not permitted here; the test should then skip with `why()`.
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  std::string path(const std::string& name) const { return "C:\\" + name; }
  std::string nativePath(const std::string& name) const { return native_ + "/" + name; }

 private:
  void Mount(std::size_t bytes, std::size_t inodes);

  std::string native_;
  bool mounted_ = false;
  bool ownsFolderAndDrive_ = true;
  std::string why_;
};

// Skips the test when the tmpfs could not be mounted, except under CI (SONIVUE_CI set),
// where the disk-full cases must run.
#define REQUIRE_TMPFS(fs)                                                              \
  do {                                                                                 \
    if (!(fs).mounted()) {                                                             \
      if (std::getenv("SONIVUE_CI")) FAIL() << "cannot mount a tmpfs: " << (fs).why(); \
      GTEST_SKIP() << "cannot mount a tmpfs here (" << (fs).why() << ")";              \
    }                                                                                  \
  } while (0)

}  // namespace testing_support
