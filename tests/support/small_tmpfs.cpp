// Mounting and unmounting the test's tiny tmpfs.
#include "support/small_tmpfs.h"

#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/drive_map.h"

namespace testing_support {

// Gives a test a real file system small enough to fill: a constructor creates a folder or takes an
// existing one, Mount puts a tmpfs on it, and the destructor takes down what was set up. A failed
// mkdtemp or mount leaves its reason in why_ and mounted_ false, which the test must check before
// use.
SmallTmpfs::SmallTmpfs(std::size_t bytes, std::size_t inodes) {
  std::string pattern = (std::filesystem::temp_directory_path() / "sonivue-full-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    why_ = std::strerror(errno);
    return;
  }
  native_ = pattern;
  Mount(bytes, inodes);
  if (mounted_)
    platform::InstallTestDrives({{'C', native_, platform::DriveType::RamDisk, "", "tmpfs", false}});
}

SmallTmpfs::SmallTmpfs(std::size_t bytes, const std::string& mountPoint)
    : native_(mountPoint), ownsFolderAndDrive_(false) {
  Mount(bytes, 0);
}

void SmallTmpfs::Mount(std::size_t bytes, std::size_t inodes) {
  std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (inodes != 0) options += ",nr_inodes=" + std::to_string(inodes);
  if (::mount("tmpfs", native_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    why_ = std::string("mount: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

SmallTmpfs::~SmallTmpfs() {
  if (ownsFolderAndDrive_) platform::ClearTestDrives();
  // MNT_DETACH detaches the mount even while files on it are open; this has to come before rmdir,
  // which fails on a mount point.
  if (mounted_) ::umount2(native_.c_str(), MNT_DETACH);
  if (ownsFolderAndDrive_ && !native_.empty()) ::rmdir(native_.c_str());
}

}  // namespace testing_support
