// Tests of the folder search: which entries the program gets to see, how patterns
// match, and what a folder that cannot be read answers.
#include "platform/dir_search.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include "platform/drive_map.h"
#include "platform/io_status.h"
#include "support/temp_drive.h"

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::FieldsAre;
using ::testing::IsEmpty;
using testing_support::TempDrive;
using testing_support::WriteNative;

// Keeps the order of the entries, so an ElementsAre on the result checks the sort order along with
// the names.
std::vector<std::string> Names(const std::vector<DirEntry>& entries) {
  std::vector<std::string> names;
  for (const DirEntry& e : entries) names.push_back(e.name);
  return names;
}

// Leaves a bound Unix socket in the file system; the descriptor may go at once.
void MakeSocket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less, because strcpy also writes the terminating zero: a path of exactly
  // sizeof(sun_path) characters would run one byte past the array.
  ASSERT_LT(path.size(), sizeof(address.sun_path));
  std::strcpy(address.sun_path, path.c_str());
  // bind() creates the entry in the file system, and closing the descriptor does not remove it.
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  close(fd);
}

// Builds the same folder for each test, mixing entries that FindEntries must return with ones it
// must leave out. Another listable entry here changes the expected lists below and the count for
// "*.*".
class DirSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteNative(drive_.nativePath("song.wav"), "0123456789");
    WriteNative(drive_.nativePath("SONG2.WAV"), "abc");
    WriteNative(drive_.nativePath(".hidden.wav"), "h");
    WriteNative(drive_.nativePath("notes.txt"), "n");
    WriteNative(drive_.nativePath("README"), "r");
    // A backslash is an ordinary character in a native name but separates folders in a program
    // path, so the program could not name this file.
    WriteNative(drive_.nativePath("back\\slash.wav"), "b");
    WriteNative(drive_.nativePath("ctrl\x01.wav"), "c");
    ASSERT_EQ(mkdir(drive_.nativePath("sub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(drive_.nativePath(".cache").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(drive_.nativePath("pipe.wav").c_str(), 0644), 0);
    MakeSocket(drive_.nativePath("sock.wav"));
    // The target is relative and is resolved from the folder that holds the link, so it reaches
    // the song.wav beside it.
    ASSERT_EQ(symlink("song.wav", drive_.nativePath("link.wav").c_str()), 0);
    ASSERT_EQ(symlink("sub", drive_.nativePath("sublink").c_str()), 0);
    // symlink() does not check its target, so this succeeds although missing.wav is never created.
    ASSERT_EQ(symlink("missing.wav", drive_.nativePath("dangling.wav").c_str()), 0);
  }

  TempDrive drive_;
};

TEST_F(DirSearch, ListsFilesAndFoldersOnly) {
  std::vector<DirEntry> entries;
  // The expected order is by byte value: '.' (0x2E), then capitals (from 0x41), then small letters
  // (from 0x61), which puts "SONG2.WAV" ahead of "link.wav".
  ASSERT_EQ(FindEntries("C:\\", "*", entries), 0);
  // No ".", "..", pipe, socket, dangling link, or names with a backslash or control char.
  EXPECT_THAT(Names(entries), ElementsAre(".cache", ".hidden.wav", "README", "SONG2.WAV",
                                          "link.wav", "notes.txt", "song.wav", "sub", "sublink"));
}

TEST_F(DirSearch, ReportsKindHiddenAndSizeFollowingLinks) {
  std::vector<DirEntry> entries;
  ASSERT_EQ(FindEntries("C:\\", "*", entries), 0);
  // Looking up a name that was not listed adds a default entry, so a missing file shows up as a
  // failed match and not as a crash.
  std::map<std::string, DirEntry> byName;
  for (const DirEntry& e : entries) byName[e.name] = e;
  // name, isDirectory, isHidden, size
  EXPECT_THAT(byName[".cache"], FieldsAre(".cache", true, true, 0u));
  EXPECT_THAT(byName[".hidden.wav"], FieldsAre(".hidden.wav", false, true, 1u));
  EXPECT_THAT(byName["song.wav"], FieldsAre("song.wav", false, false, 10u));
  // 10 is the length of the content of song.wav; the link's own size would be 8, the length of its
  // target text.
  EXPECT_THAT(byName["link.wav"], FieldsAre("link.wav", false, false, 10u));
  EXPECT_THAT(byName["sub"], FieldsAre("sub", true, false, 0u));
  EXPECT_THAT(byName["sublink"], FieldsAre("sublink", true, false, 0u));
}

TEST_F(DirSearch, PatternIgnoresCase) {
  std::vector<DirEntry> entries;
  // pipe.wav, sock.wav, dangling.wav and the two unrepresentable names also end in ".wav", so this
  // checks that a matching pattern does not bring them back.
  ASSERT_EQ(FindEntries("C:\\", "*.wav", entries), 0);
  EXPECT_THAT(Names(entries), ElementsAre(".hidden.wav", "SONG2.WAV", "link.wav", "song.wav"));
  ASSERT_EQ(FindEntries("C:\\", "*.WAV", entries), 0);
  EXPECT_THAT(Names(entries), ElementsAre(".hidden.wav", "SONG2.WAV", "link.wav", "song.wav"));
  // "*.*" is everything, names without a dot included.
  ASSERT_EQ(FindEntries("C:\\", "*.*", entries), 0);
  // The vector still held four names from the call before, so 9 and not 13 also shows that a
  // search replaces the old entries.
  EXPECT_EQ(entries.size(), 9u);
}

TEST_F(DirSearch, FolderPathWithOrWithoutTrailingBackslash) {
  WriteNative(drive_.nativePath("sub/inner.wav"), "i");
  // The last folder adds a lower-case drive letter and a symbolic link to the same folder.
  for (const char* folder : {"C:\\sub\\", "C:\\sub", "c:\\sublink\\"}) {
    std::vector<DirEntry> entries;
    EXPECT_EQ(FindEntries(folder, "*", entries), 0) << folder;
    EXPECT_THAT(Names(entries), ElementsAre("inner.wav")) << folder;
  }
}

TEST(DirSearchErrors, FolderThatCannotBeListed) {
  TempDrive drive;
  WriteNative(drive.nativePath("file.wav"), "x");
  struct Case {
    const char* folder;
    int code;
  } cases[] = {
      {"C:\\missing\\", kErrPathNotFound},
      {"C:\\missing\\deeper\\", kErrPathNotFound},
      {"C:\\file.wav\\", kErrPathNotFound},  // a file is no folder
      {"Q:\\", kErrPathNotFound},            // a letter without a drive
  };
  for (const Case& c : cases) {
    // Starts with an entry in place, so the IsEmpty check proves that a failed search clears the
    // vector.
    std::vector<DirEntry> entries{{"left over", false, false, 1}};
    EXPECT_EQ(FindEntries(c.folder, "*", entries), c.code) << c.folder;
    EXPECT_THAT(entries, IsEmpty()) << c.folder;
  }
}

TEST(DirSearchErrors, DriveNotReady) {
  // The root "/" exists, so the error has to come from the last field, the not-ready flag, and not
  // from the folder.
  InstallTestDrives({{'A', "/", DriveType::Removable, "", "", true}});
  std::vector<DirEntry> entries;
  EXPECT_EQ(FindEntries("A:\\", "*", entries), kErrNotReady);
  EXPECT_THAT(entries, IsEmpty());
  // The checks above are EXPECT and not ASSERT, so a failure still reaches this call and the table
  // does not stay for later tests.
  ClearTestDrives();
}

TEST(DirSearchErrors, UnreadableFolderIsAccessDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder, so access is never denied";
  TempDrive drive;
  // Mode 0 takes the read permission from the owner as well, while the folder itself exists, which
  // separates this answer from kErrPathNotFound.
  ASSERT_EQ(mkdir(drive.nativePath("locked").c_str(), 0), 0);
  std::vector<DirEntry> entries;
  EXPECT_EQ(FindEntries("C:\\locked\\", "*", entries), kErrAccessDenied);
}

TEST(MatchesPattern, StarQuestionMarkAndCase) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"SONG.WAV", "*.wav", true},
      {"song.wav", "*.WAV", true},
      {"song.wave", "*.wav", false},
      {"song.wav.txt", "*.wav", false},
      {"wav", "*.wav", false},
      {".wav", "*.wav", true},
      {"take7.wav", "take?.wav", true},
      {"take10.wav", "take?.wav", false},
      {"take.wav", "take?.wav", false},
      {"README", "*.*", true},  // as on Windows: "*.*" needs no dot
      {"take7", "take*.*", true},
      {"take7.wav", "take*.*", true},
      {"other", "take*.*", false},
      {"a.b.c", "*.c", true},
      {"aaa", "*a*a*a*", true},
      {"aa", "*a*a*a*", false},
      {"abcbc", "a*bc", true},  // the star must give back what it took
      {"abcbd", "a*bc", false},
      {"x", "*", true},
      {"x", "", false},
      {"Äx.wav", "äx.wav", false},  // only ASCII letters fold
      {"Äx.wav", "Ä?.WAV", true},
  };
  // In "abcbc" against "a*bc" the star first tries nothing, "bc" matches at once, but "bc" is left
  // over; the star then has to take "bc" so that the pattern ends with the name. "aa" fails
  // "*a*a*a*" because three letters are needed, although each star may be empty.
  for (const Case& c : cases)
    EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches) << c.name << " / " << c.pattern;
}

}  // namespace
}  // namespace platform
