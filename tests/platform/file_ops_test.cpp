// Tests of existence checks, delete, rename (which must never replace a file) and the
// free space of a drive.
#include "platform/file_ops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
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
  // A relative link target is resolved from the folder of the link, so these links stay inside the
  // temporary drive wherever it lies.
  ASSERT_EQ(symlink("a.wav", drive_.nativePath("link.wav").c_str()), 0);
  ASSERT_EQ(symlink("folder", drive_.nativePath("folderlink").c_str()), 0);
  ASSERT_EQ(symlink("gone.wav", drive_.nativePath("dangling.wav").c_str()), 0);
  // A pipe exists but is neither file nor folder. Opening it for reading to find out would block
  // until a writer came.
  ASSERT_EQ(mkfifo(drive_.nativePath("pipe").c_str(), 0644), 0);
  struct Case {
    const char* path;
    bool file;
    bool folder;
  } cases[] = {
      {"C:\\a.wav", true, false},      {"c:\\A.WAV", false, false},  // names keep their case
      {"C:\\link.wav", true, false},   {"C:\\dangling.wav", false, false},
      {"C:\\folder", false, true},     {"C:\\folder\\", false, true},
      {"C:\\folderlink", false, true}, {"C:\\", false, true},
      {"C:\\pipe", false, false},      {"C:\\missing.wav", false, false},
      {"C:\\a.wav\\x", false, false},  {"Q:\\a.wav", false, false},
  };
  // Both questions are asked of each path, because one answer is not the opposite of the other: a
  // pipe, a dangling link and an unmapped drive give false twice.
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(c.path), c.file) << c.path;
    EXPECT_EQ(DirectoryExists(c.path), c.folder) << c.path;
  }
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
