// Tests of existence checks, delete, rename (which must never replace a file) and the
// free space of a drive.
#include "platform/file_ops.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/drive_map.h"
#include "platform/io_status.h"
#include "support/temp_drive.h"

namespace platform {
namespace {

using testing_support::NativeExists;
using testing_support::ReadNative;
using testing_support::TempDrive;
using testing_support::WriteNative;

// Runs the drive-path operations on a temporary drive and checks the outcome through native paths,
// so a mistake in the path mapping cannot hide itself. The fixture is built anew for each of its
// tests, with two files whose contents tell them apart and two folders. The tests without the
// fixture set up their own TempDrive first and, for drives that are not ready or have no folder,
// install a drive table of their own after it.
class FileOps : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteNative(drive_.nativePath("a.wav"), "first");
    WriteNative(drive_.nativePath("b.wav"), "second");
    ASSERT_EQ(mkdir(drive_.nativePath("folder").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(drive_.nativePath("empty").c_str(), 0755), 0);
  }

  TempDrive drive_;
};

TEST_F(FileOps, ExistenceFollowsLinksAndTellsFilesFromFolders) {
  ASSERT_EQ(symlink("a.wav", drive_.nativePath("link.wav").c_str()), 0);
  ASSERT_EQ(symlink("folder", drive_.nativePath("folderlink").c_str()), 0);
  ASSERT_EQ(symlink("gone.wav", drive_.nativePath("dangling.wav").c_str()), 0);
  ASSERT_EQ(mkfifo(drive_.nativePath("pipe").c_str(), 0644), 0);
  // A name is taken by anything that stands at it, a link that leads nowhere too.
  struct Case {
    const char* path;
    bool file;
    bool folder;
    bool taken;
  } cases[] = {
      {"C:\\a.wav", true, false, true},
      {"c:\\A.WAV", false, false, false},  // names keep their case
      {"C:\\link.wav", true, false, true},
      {"C:\\dangling.wav", false, false, true},
      {"C:\\folder", false, true, true},
      {"C:\\folder\\", false, true, true},
      {"C:\\folderlink", false, true, true},
      {"C:\\", false, true, true},
      {"C:\\pipe", false, false, true},
      {"C:\\missing.wav", false, false, false},
      {"C:\\a.wav\\x", false, false, false},
      {"Q:\\a.wav", false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(c.path), c.file) << c.path;
    EXPECT_EQ(DirectoryExists(c.path), c.folder) << c.path;
    EXPECT_EQ(NameTaken(c.path), c.taken) << c.path;
  }
}

// A file written anew under an old name gets the old one's mode, group and owner. Someone
// who may not hand the file to the old group (not one of its members) does not pass the
// old group's rights on to a group of their own either.
TEST_F(FileOps, KeepOwnerAndModeGivesTheNewFileTheOldOnesAccess) {
  const std::string old = drive_.nativePath("a.wav");
  const std::string rewritten = drive_.nativePath("b.wav");
  constexpr uid_t kOwner = 4321;
  constexpr gid_t kGroup = 5432;
  constexpr uid_t kEditor = 6543;
  ASSERT_EQ(chmod(old.c_str(), 0664), 0);
  if (geteuid() != 0 || chown(old.c_str(), kOwner, kGroup) != 0)
    GTEST_SKIP() << "needs the superuser to give files away";

  ASSERT_EQ(chmod(rewritten.c_str(), 0600), 0);
  EXPECT_EQ(KeepOwnerAndMode("C:\\a.wav", "C:\\b.wav"), 0);
  struct stat st;
  ASSERT_EQ(stat(rewritten.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(st.st_uid, kOwner);
  EXPECT_EQ(st.st_gid, kGroup);

  // An editor of their own user and group, in no other group, rewrites the file.
  ASSERT_EQ(chmod(drive_.native().c_str(), 0755), 0);
  ASSERT_EQ(chown(rewritten.c_str(), kEditor, kEditor), 0);
  ASSERT_EQ(chmod(rewritten.c_str(), 0640), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const gid_t none[] = {kEditor};
    if (setgroups(1, none) != 0 || setgid(kEditor) != 0 || setuid(kEditor) != 0) _exit(2);
    _exit(KeepOwnerAndMode("C:\\a.wav", "C:\\b.wav") == kErrAccessDenied ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the group could not be kept, and that is said";
  ASSERT_EQ(stat(rewritten.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kEditor);
  EXPECT_EQ(st.st_gid, kEditor);
  EXPECT_EQ(st.st_mode & 07777, 0644u) << "others' rights kept, the group's not passed on";
}

TEST_F(FileOps, DeleteRemovesTheFile) {
  EXPECT_EQ(DeleteFile("C:\\a.wav"), 0);
  EXPECT_FALSE(NativeExists(drive_.nativePath("a.wav")));
  EXPECT_TRUE(NativeExists(drive_.nativePath("b.wav")));
}

TEST_F(FileOps, DeleteFailures) {
  struct Case {
    const char* path;
    int code;
  } cases[] = {
      {"C:\\missing.wav", kErrFileNotFound},
      {"C:\\nofolder\\x.wav", kErrPathNotFound},
      {"C:\\folder", kErrAccessDenied},  // a folder is not deleted as a file
      {"Q:\\x.wav", kErrPathNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(DeleteFile(c.path), c.code) << c.path;
  EXPECT_TRUE(NativeExists(drive_.nativePath("folder")));
}

TEST_F(FileOps, RenameMovesFilesAndFolders) {
  EXPECT_EQ(RenameFile("C:\\a.wav", "C:\\folder\\c.wav"), 0);
  EXPECT_FALSE(NativeExists(drive_.nativePath("a.wav")));
  EXPECT_EQ(ReadNative(drive_.nativePath("folder/c.wav")), "first");

  // The folder now holds the file moved above, so finding c.wav under the new name shows that the
  // contents went along.
  EXPECT_EQ(RenameFile("C:\\folder", "C:\\moved"), 0);
  EXPECT_EQ(ReadNative(drive_.nativePath("moved/c.wav")), "first");
  EXPECT_FALSE(NativeExists(drive_.nativePath("folder")));
}

TEST_F(FileOps, RenameNeverReplaces) {
  WriteNative(drive_.nativePath("folder/inside.wav"), "inside");
  struct Case {
    const char* from;
    const char* to;
  } cases[] = {
      {"C:\\a.wav", "C:\\b.wav"},  {"C:\\a.wav", "C:\\a.wav"},
      {"C:\\a.wav", "C:\\empty"},   // a plain rename would not replace a folder by a file
      {"C:\\folder", "C:\\empty"},  // but it would replace an empty folder by a folder
      {"C:\\empty", "C:\\folder"},
  };
  // The cases run on the same files one after another, so a rename that went through would also
  // upset the content checks below. Renaming a.wav to itself counts as a taken name too, although
  // a plain POSIX rename would report success and do nothing.
  for (const Case& c : cases) EXPECT_EQ(RenameFile(c.from, c.to), kErrFileExists) << c.from;
  EXPECT_EQ(ReadNative(drive_.nativePath("a.wav")), "first");
  EXPECT_EQ(ReadNative(drive_.nativePath("b.wav")), "second");
  EXPECT_EQ(ReadNative(drive_.nativePath("folder/inside.wav")), "inside");
  EXPECT_TRUE(std::filesystem::is_directory(drive_.nativePath("empty")));
}

TEST_F(FileOps, RenameFailures) {
  struct Case {
    const char* from;
    const char* to;
    int code;
  } cases[] = {
      {"C:\\missing.wav", "C:\\x.wav", kErrFileNotFound},
      {"C:\\nofolder\\a.wav", "C:\\x.wav", kErrPathNotFound},
      {"C:\\a.wav", "C:\\nofolder\\x.wav", kErrPathNotFound},
      {"Q:\\a.wav", "C:\\x.wav", kErrPathNotFound},
      {"C:\\a.wav", "Q:\\x.wav", kErrPathNotFound},
  };
  // A missing source in an existing folder gives "file not found"; a missing folder or an unmapped
  // drive, on either side, gives "path not found".
  for (const Case& c : cases) EXPECT_EQ(RenameFile(c.from, c.to), c.code) << c.from << " " << c.to;
  EXPECT_EQ(ReadNative(drive_.nativePath("a.wav")), "first");
}

TEST(FileOpsNotReady, EveryOperationOnTheDriveGives21) {
  TempDrive drive;
  WriteNative(drive.nativePath("a.wav"), "first");
  // The same folder once more, as a drive without a medium.
  InstallTestDrives({{'C', drive.native(), DriveType::Fixed, "", "ext4", false},
                     {'A', drive.native(), DriveType::Removable, "", "", true}});
  EXPECT_EQ(DeleteFile("A:\\a.wav"), kErrNotReady);
  EXPECT_EQ(RenameFile("A:\\a.wav", "A:\\b.wav"), kErrNotReady);
  // One drive that is not ready is enough to fail the rename, whether it holds the source or the
  // target. The next case also shows that the drive letter may be lower case.
  EXPECT_EQ(RenameFile("C:\\a.wav", "A:\\b.wav"), kErrNotReady);
  EXPECT_EQ(RenameFile("a:\\a.wav", "C:\\b.wav"), kErrNotReady);
  EXPECT_FALSE(FileExists("A:\\a.wav"));
  EXPECT_FALSE(DirectoryExists("A:\\"));
  // Drives are numbered from A: as 1, so this asks the drive without a medium, and 3 in the tests
  // below is C:.
  EXPECT_EQ(DiskFree(1), -1);
  EXPECT_EQ(ReadNative(drive.nativePath("a.wav")), "first");
  EXPECT_TRUE(FileExists("C:\\a.wav"));  // the other drive on the same folder still works
}

TEST(DiskFree, MatchesWhatTheFileSystemReports) {
  TempDrive drive;
  const std::int64_t free = DiskFree(3);
  const auto space = std::filesystem::space(drive.native());
  // Stops here on the failure value -1, before it is compared as if it were a size.
  ASSERT_GT(free, 0);
  // Other programs write meanwhile; a few megabytes either way is the same answer.
  EXPECT_NEAR(static_cast<double>(free), static_cast<double>(space.available), 64.0 * 1024 * 1024);
}

TEST(DiskFree, DriveZeroIsTheWorkingFolder) {
  TempDrive drive;
  const std::string before = std::filesystem::current_path();
  ASSERT_EQ(chdir(drive.native().c_str()), 0);
  // The working folder belongs to the whole process, so the question must fall between the two
  // chdir calls, and the old folder is back before anything is compared.
  const std::int64_t here = DiskFree(0);
  ASSERT_EQ(chdir(before.c_str()), 0);
  EXPECT_NEAR(static_cast<double>(here), static_cast<double>(DiskFree(3)), 64.0 * 1024 * 1024);
}

TEST(DiskFree, NoAnswerForDrivesThatAreNotThere) {
  TempDrive drive;  // only C: is mapped
  // 1 and 4 are the unmapped A: and D:, 26 is Z:, the last letter, and -1, 27 and 1000 name no
  // drive at all.
  for (int number : {-1, 1, 4, 26, 27, 1000}) EXPECT_EQ(DiskFree(number), -1) << number;
  // This drive is in the table, but its folder does not exist, so there is no file system to ask.
  InstallTestDrives({{'D', "/no/such/folder/sonivue", DriveType::Fixed, "", "", false}});
  EXPECT_EQ(DiskFree(4), -1);
}

}  // namespace
}  // namespace platform
