// Tests of the process's copy of the mount table: any number of resolved paths read it
// once, and a mount or unmount is seen by the next path resolved after it. A program of
// its own, because it moves into a private mount namespace: mounts made by tests running
// alongside neither reach it nor add reads.
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/drive_map.h"
#include "platform/mount_table.h"
#include "support/scoped_env.h"
#include "support/small_tmpfs.h"

namespace platform {
namespace {

using testing_support::ScopedEnv;

class DriveSnapshot : public ::testing::Test {
 protected:
  // Before the first drive query: the kept mountinfo belongs to the namespace it was
  // opened in.
  static void SetUpTestSuite() {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr))
      why_ = "no private mount namespace (not root?)";
  }
  void SetUp() override {
    if (!why_.empty()) {
      if (std::getenv("SONIVUE_CI")) FAIL() << why_;
      GTEST_SKIP() << why_;
    }
    ClearTestDrives();
  }

  static inline std::string why_;
  // The default map, which is the one built from the mount table.
  ScopedEnv drives_{"SONIVUE_DRIVES", nullptr};
  ScopedEnv home_{"HOME", "/root"};
};

std::optional<Drive> DriveAt(const std::string& nativeRoot) {
  for (const Drive& drive : Drives())
    if (drive.nativeRoot == nativeRoot) return drive;
  return std::nullopt;
}

TEST_F(DriveSnapshot, ManyPathsReadTheMountTableOnce) {
  const unsigned long start = MountTableReads();
  ASSERT_TRUE(FindDrive('Z'));
  EXPECT_LE(MountTableReads() - start, 1u);  // none when an earlier query read it already

  const unsigned long afterFirst = MountTableReads();
  for (int i = 0; i < 1000; ++i) {
    const std::string name = "take" + std::to_string(i) + ".wav";
    ASSERT_EQ(ToNativePath("C:\\Musik\\" + name), "/root/Musik/" + name);
    ASSERT_EQ(ToProgramPath("/srv/audio/" + name), "Z:\\srv\\audio\\" + name);
    ASSERT_NE(GetDriveType('C'), DriveType::NoRootDir);
  }
  EXPECT_EQ(MountTableReads(), afterFirst);
}

// A folder in /mnt, where a mount makes a drive; gone again however the test ends.
struct MountFolder {
  std::string path = "/mnt/sonivue-mount-XXXXXX";
  bool made = mkdtemp(path.data()) != nullptr;
  ~MountFolder() {
    if (made) rmdir(path.c_str());
  }
};

TEST_F(DriveSnapshot, AMountMadeMeanwhileIsSeenByTheNextPath) {
  const MountFolder mountFolder;
  ASSERT_TRUE(mountFolder.made) << "cannot make a folder in /mnt";
  const std::string& folder = mountFolder.path;
  EXPECT_FALSE(DriveAt(folder));  // a folder, not a mount
  const auto before = CurrentMounts();
  const unsigned long readsBefore = MountTableReads();
  {
    testing_support::SmallTmpfs stick(64 * 4096, folder);
    REQUIRE_TMPFS(stick);

    const std::optional<Drive> drive = DriveAt(folder);
    ASSERT_TRUE(drive) << "the new mount is no drive";
    EXPECT_EQ(ToNativePath(std::string(1, drive->letter) + ":\\take.wav"), folder + "/take.wav");
    EXPECT_EQ(GetDriveType(drive->letter), DriveType::RamDisk);
    EXPECT_EQ(MountTableReads() - readsBefore, 1u);             // read again once, not per path
    EXPECT_EQ(MountHolding(*before, folder)->mountPoint, "/");  // a holder keeps its copy
  }
  EXPECT_FALSE(DriveAt(folder)) << "the unmounted drive stays";
}

}  // namespace
}  // namespace platform
