// Moving files to the trash: a fresh account without the home trash's folders, the note
// the desktop reads, names that are taken or too long, the trash of another volume, and
// failures that leave the file where it was.
#include "platform/trash.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>

#include "platform/io_status.h"
#include "support/immutable_flag.h"
#include "support/scoped_env.h"
#include "support/small_tmpfs.h"
#include "support/temp_drive.h"

namespace platform {
namespace {

using ::testing::IsEmpty;
using testing_support::NamesIn;
using testing_support::NativeExists;
using testing_support::ReadNative;
using testing_support::WriteNative;

using testing_support::ScopedEnv;
using testing_support::SetImmutable;

// Permission bits with setuid, setgid and sticky, but without the file type. A path that cannot be
// read gives 0, so a comparison with 0700 fails for a missing folder without a check of its own.
// Links are followed.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A fresh account: a home folder with nothing in it, no XDG_DATA_HOME, and a folder of
// the user's files beside it.
class TrashTest : public ::testing::Test {
 protected:
  // Runs after the members below are set up, so the drive exists and HOME already names the folder
  // made here. Nothing is created inside the home: the tests rely on the trash's parents being
  // absent.
  TrashTest() {
    std::filesystem::create_directory(home());
    std::filesystem::create_directory(music());
  }
  std::string home() const { return drive.nativePath("home"); }
  std::string music() const { return drive.nativePath("music"); }
  std::string trash() const { return home() + "/.local/share/Trash"; }
  // Returns the native path, ready to be passed to the move. The same name can be put again once
  // the earlier file has gone to the trash.
  std::string Put(const std::string& name, const std::string& bytes) {
    WriteNative(music() + "/" + name, bytes);
    return music() + "/" + name;
  }

  // Declared before the environment members because HOME is computed from it; they are also
  // destroyed before it, in reverse order.
  testing_support::TempDrive drive;
  ScopedEnv homeEnv{"HOME", drive.nativePath("home").c_str()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", nullptr};
};

TEST_F(TrashTest, FreshAccountGetsTheTrashWithItsParentsAndTheNote) {
  const std::string file = Put("Take 7 (Grün).wav", "RIFF take");
  const TrashResult result = MoveNativeFileToTrash(file);
  EXPECT_EQ(result.code, 0) << result.reason;
  EXPECT_FALSE(NativeExists(file));
  EXPECT_EQ(ReadNative(trash() + "/files/Take 7 (Grün).wav"), "RIFF take");
  // Each parent made on the way is checked, not just the innermost folder: all of them must be
  // closed to group and others.
  for (const std::string folder : {"/.local", "/.local/share", "/.local/share/Trash",
                                   "/.local/share/Trash/files", "/.local/share/Trash/info"}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(ModeOf(home() + folder), 0700u);
  }
  const std::string note = ReadNative(trash() + "/info/Take 7 (Grün).wav.trashinfo");
  // In the home trash the note holds the absolute path, percent-encoded byte by byte: the space
  // becomes %20, the brackets %28 and %29, and ü its two UTF-8 bytes %C3%BC. Of the date only the
  // shape is checked, since the time of the move is not known here.
  EXPECT_TRUE(std::regex_match(
      note, std::regex("\\[Trash Info\\]\nPath=" + drive.native() +
                       "/music/Take%207%20%28Gr%C3%BCn%29.wav\n"
                       "DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")))
      << note;
  EXPECT_THAT(NamesIn(drive.native()), ::testing::UnorderedElementsAre("home", "music"))
      << "nothing is made beside the user's folder";
}

TEST_F(TrashTest, WhereTheTrashIs) {
  // Neither of the two levels exists, so the move has to make both before it can make the trash.
  const std::string data = drive.nativePath("data/deep");
  struct Case {
    const char* xdgDataHome;
    std::string trash;
  };
  const Case cases[] = {
      {nullptr, trash()},
      {"", trash()},
      {"relative/data", trash()},  // not absolute: the convention says to ignore it
      {data.c_str(), data + "/Trash"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdgDataHome ? c.xdgDataHome : "(unset)");
    // Overrides the fixture's unset variable for this round only.
    ScopedEnv env("XDG_DATA_HOME", c.xdgDataHome);
    EXPECT_EQ(HomeTrashFolder(), c.trash);
    const std::string file = Put("a.wav", "a");
    EXPECT_EQ(MoveNativeFileToTrash(file).code, 0);
    EXPECT_FALSE(NativeExists(file));
    EXPECT_EQ(ReadNative(c.trash + "/files/a.wav"), "a");
    // The first three cases share one trash folder. Without this, the next a.wav would find its
    // name taken and arrive under a numbered one.
    std::filesystem::remove_all(c.trash);
  }
}

TEST_F(TrashTest, TakenNamesGetANumberAndLongNamesAreShortened) {
  std::filesystem::create_directories(trash() + "/files");
  std::filesystem::create_directories(trash() + "/info");
  // A name counts as taken when a file has it, even if no note does. The second take.wav therefore
  // passes over number 2 and becomes take.3.wav, and the leftover file is not overwritten.
  WriteNative(trash() + "/files/take.2.wav", "left over without a note");

  for (const std::string content : {"first", "second"})
    ASSERT_EQ(MoveNativeFileToTrash(Put("take.wav", content)).code, 0);
  EXPECT_EQ(ReadNative(trash() + "/files/take.wav"), "first");
  EXPECT_EQ(ReadNative(trash() + "/files/take.2.wav"), "left over without a note");
  EXPECT_EQ(ReadNative(trash() + "/files/take.3.wav"), "second");
  EXPECT_TRUE(NativeExists(trash() + "/info/take.3.wav.trashinfo"));
  // Passing over number 2 must not leave a note behind, as it would describe a file that did not
  // come from that path.
  EXPECT_FALSE(NativeExists(trash() + "/info/take.2.wav.trashinfo"));

  // A name of 251 bytes is allowed, but its note would not be: the trash name is cut, the
  // extension kept, and the note still names the whole path.
  const std::string longName = std::string(247, 'n') + ".wav";
  ASSERT_EQ(MoveNativeFileToTrash(Put(longName, "long")).code, 0);
  // A name may have 255 bytes. The note adds the 10 of \".trashinfo\", and 251 + 10 = 261 is too
  // long. Taking off those 10 and the 4 of \".wav\" leaves 241 letters, so the trash name has 245
  // bytes and its note exactly 255.
  const std::string cut = std::string(255 - 10 - 4, 'n') + ".wav";
  EXPECT_EQ(ReadNative(trash() + "/files/" + cut), "long");
  EXPECT_NE(ReadNative(trash() + "/info/" + cut + ".trashinfo").find("/music/" + longName + "\n"),
            std::string::npos);
}

TEST_F(TrashTest, AFileThatCannotGoStaysAndNoNoteIsLeft) {
  const std::string file = Put("take.wav", "mine");
  struct Case {
    const char* what;
    std::string xdgDataHome;
    std::string path;
    int code;
    std::string reason;
  };
  // A plain file where a folder is needed: nothing can be created below it, whoever runs the test.
  WriteNative(drive.nativePath("plainfile"), "");
  // An empty xdgDataHome acts like an unset one, so the first two cases aim at the home trash. In
  // both it is the path itself that is refused, so the reason names no trash folder.
  const std::vector<Case> cases = {
      {"missing file", "", music() + "/gone.wav", kErrFileNotFound,
       "Die Datei wurde nicht gefunden."},
      {"a folder", "", music(), kErrAccessDenied,
       "Nur Dateien können in den Papierkorb verschoben werden."},
      {"trash below a file", drive.nativePath("plainfile/data"), file, kErrPathNotFound,
       "Der Papierkorb \"" + drive.nativePath("plainfile/data") +
           "/Trash\" kann nicht angelegt werden: Der Pfad wurde nicht gefunden."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv env("XDG_DATA_HOME", c.xdgDataHome.c_str());
    const TrashResult result = MoveNativeFileToTrash(c.path);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.reason, c.reason);
    EXPECT_EQ(ReadNative(file), "mine");
    // A refused move may or may not have made the trash folders already; what counts is that no
    // note is in them.
    if (NativeExists(trash())) {
      EXPECT_THAT(NamesIn(trash() + "/info"), ::testing::IsEmpty());
    }
  }

  // The flag stops even the superuser from renaming or deleting the file, which permission bits
  // would not. This makes the move fail late, when the trash itself is usable.
  if (!SetImmutable(file, true)) GTEST_SKIP() << "no immutable flag on this file system";
  const TrashResult result = MoveNativeFileToTrash(file);
  // Cleared before anything is checked, because the temporary folder cannot be removed while the
  // file in it is immutable.
  SetImmutable(file, false);
  EXPECT_EQ(result.code, kErrAccessDenied);
  EXPECT_EQ(result.reason, "Die Datei kann nicht in den Papierkorb \"" + trash() +
                               "\" gebracht werden: Der Zugriff wurde verweigert.");
  EXPECT_EQ(ReadNative(file), "mine");
  // By now a note or a copy could have been started, so both folders have to be empty again.
  EXPECT_THAT(NamesIn(trash() + "/info"), ::testing::IsEmpty());
  EXPECT_THAT(NamesIn(trash() + "/files"), ::testing::IsEmpty());
}

// A file on a volume of its own (a USB stick, a share, a RAM disk) goes to that volume's
// trash, the administrator's shared one where it is set up as it must be, and never into
// the home: the note's path is then the path below the volume's top folder.
TEST_F(TrashTest, FileOnAnotherVolumeGoesToThatVolumesTrash) {
  const std::string stick = drive.nativePath("stick");
  std::filesystem::create_directory(stick);
  const std::string uid = std::to_string(geteuid());
  // The mode is set by chmod because the umask would take bits away from the one given to mkdir.
  // An ASSERT in here leaves only the lambda, not the test.
  const auto sharedTrash = [&](mode_t mode) {
    ASSERT_EQ(mkdir((stick + "/.Trash").c_str(), 0700), 0);
    ASSERT_EQ(chmod((stick + "/.Trash").c_str(), mode), 0);
  };
  struct Case {
    const char* what;
    std::function<void()> setUp;
    std::string trash;
  };
  // The shared folder is used only if it is a real folder with the sticky bit, and then through a
  // subfolder named after the user id. In the other cases the user's own .Trash- folder at the top
  // of the volume takes its place.
  const std::vector<Case> cases = {
      {"nothing there yet", [] {}, "/.Trash-" + uid},
      {"a shared trash", [&] { sharedTrash(01777); }, "/.Trash/" + uid},
      {"a shared trash without the sticky bit", [&] { sharedTrash(0777); }, "/.Trash-" + uid},
      {"a link as the shared trash",
       [&] {
         ASSERT_EQ(mkdir((stick + "/elsewhere").c_str(), 0700), 0);
         ASSERT_EQ(chmod((stick + "/elsewhere").c_str(), 01777), 0);
         ASSERT_EQ(symlink("elsewhere", (stick + "/.Trash").c_str()), 0);
       },
       "/.Trash-" + uid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh volume for each round, so no case sees the trash of the one before.
    testing_support::SmallTmpfs volume(256 * 1024, stick);
    REQUIRE_TMPFS(volume);
    // Has to follow the mount: anything made in the folder earlier would be hidden beneath the
    // volume.
    c.setUp();
    std::filesystem::create_directory(stick + "/Reel 1");
    const std::string file = stick + "/Reel 1/take.wav";
    WriteNative(file, "master");

    const TrashResult moved = MoveNativeFileToTrash(file);
    ASSERT_EQ(moved.code, 0) << moved.reason;
    const std::string volumeTrash = stick + c.trash;
    EXPECT_EQ(moved.trashedAs, volumeTrash + "/files/take.wav");
    EXPECT_EQ(ReadNative(volumeTrash + "/files/take.wav"), "master");
    EXPECT_FALSE(NativeExists(file));
    // Closed to others even where the shared folder around it is open to everyone.
    EXPECT_EQ(ModeOf(volumeTrash), 0700u);
    const std::string note = ReadNative(volumeTrash + "/info/take.wav.trashinfo");
    // Relative to the volume's top, so the note stays right when the volume is mounted elsewhere.
    // The slash between folder and file is not encoded.
    EXPECT_TRUE(note.starts_with("[Trash Info]\nPath=Reel%201/take.wav\nDeletionDate=")) << note;
    EXPECT_FALSE(NativeExists(trash())) << "nothing goes to the home trash";
    // Exists only in the link case, where it proves that the link was not followed.
    if (NativeExists(stick + "/elsewhere")) {
      EXPECT_THAT(NamesIn(stick + "/elsewhere"), IsEmpty());
    }

    // Needs both paths from the move's result, since neither the trash nor the name in it can be
    // told from the original path. Success removes the note along with the file.
    EXPECT_EQ(PutNativeFileBackFromTrash(file, moved.trashedAs, moved.noteAt), 0);
    EXPECT_EQ(ReadNative(file), "master");
    EXPECT_THAT(NamesIn(volumeTrash + "/files"), IsEmpty());
    EXPECT_THAT(NamesIn(volumeTrash + "/info"), IsEmpty());
  }
}

// Where the volume's trash cannot be made (its name taken by a file, or by a link that
// would lead the file elsewhere), the file stays where it is, the user is told why, and
// nothing is copied into the home trash.
TEST_F(TrashTest, AVolumeWithoutATrashKeepsTheFile) {
  const std::string stick = drive.nativePath("stick");
  std::filesystem::create_directory(stick);
  const std::string own = stick + "/.Trash-" + std::to_string(geteuid());
  struct Case {
    const char* what;
    std::function<void()> setUp;
  };
  // Both cases block the user's own trash folder, and no shared one exists to turn to. The link
  // leads to a folder that would be usable, so being a link is the only ground for refusing it.
  const std::vector<Case> cases = {
      {"a file at the trash's name", [&] { WriteNative(own, ""); }},
      {"a link at the trash's name",
       [&] {
         ASSERT_EQ(mkdir((stick + "/elsewhere").c_str(), 0700), 0);
         ASSERT_EQ(symlink("elsewhere", own.c_str()), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::SmallTmpfs volume(256 * 1024, stick);
    REQUIRE_TMPFS(volume);
    c.setUp();
    const std::string file = stick + "/take.wav";
    WriteNative(file, "master");

    const TrashResult result = MoveNativeFileToTrash(file);
    // Both cases give the same code and text: the link is reported as a taken name, not as a
    // folder.
    EXPECT_EQ(result.code, kErrFileExists);
    EXPECT_EQ(result.reason,
              "Die Datei liegt auf einem anderen Datenträger als der persönliche Papierkorb; auf "
              "ihrem Datenträger kann der Papierkorb \"" +
                  own +
                  "\" nicht angelegt werden: Eine Datei mit diesem Namen ist schon vorhanden. "
                  "Die Datei bleibt, wo sie ist, und wird nicht in den persönlichen Papierkorb "
                  "kopiert.");
    EXPECT_EQ(ReadNative(file), "master");
    EXPECT_FALSE(NativeExists(trash())) << "nothing goes to the home trash";
    if (NativeExists(stick + "/elsewhere")) {
      EXPECT_THAT(NamesIn(stick + "/elsewhere"), IsEmpty());
    }
  }
}

// The home trash's own file system reached through a second mount of it: the kernel will
// not rename across the mounts, so the file is copied, and goes only once the copy is
// whole; a copy that does not fit leaves it where it was.
TEST_F(TrashTest, FileReachedThroughASecondMountIsCopiedWholeOrStays) {
  const std::string stick = drive.nativePath("stick");
  const std::string bound = drive.nativePath("bound");
  std::filesystem::create_directory(stick);
  std::filesystem::create_directory(bound);
  testing_support::SmallTmpfs volume(256 * 1024, stick);
  REQUIRE_TMPFS(volume);
  if (mount(stick.c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    if (std::getenv("SONIVUE_CI")) FAIL() << "cannot bind-mount: " << std::strerror(errno);
    GTEST_SKIP() << "cannot bind-mount here: " << std::strerror(errno);
  }
  // Declared after the volume, so it is destroyed first and the second mount is gone before the
  // volume is. The detaching flag lets the unmount succeed even if something still holds the mount
  // open.
  struct Unmount {
    std::string at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{bound};
  // The trash is reached through the first mount and the files through the second. Both show the
  // same device, so comparing devices alone would promise a rename that then fails.
  ScopedEnv env("XDG_DATA_HOME", (stick + "/data").c_str());
  const std::string homeTrash = stick + "/data/Trash";

  const std::string file = bound + "/take.wav";
  // Original and copy exist side by side for a while: 2 * 100000 bytes still fit into the volume's
  // 262144.
  const std::string bytes(100000, 'x');
  WriteNative(file, bytes);
  chmod(file.c_str(), 0640);
  // Access time first, then modification time. Both lie far in the past, so a copy that merely got
  // the current time would be noticed.
  const struct timespec times[2] = {{1000000000, 0}, {1200000000, 500}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);

  const TrashResult moved = MoveNativeFileToTrash(file);
  EXPECT_EQ(moved.code, 0) << moved.reason;
  EXPECT_FALSE(NativeExists(file));
  const std::string copy = homeTrash + "/files/take.wav";
  EXPECT_EQ(ReadNative(copy), bytes);
  EXPECT_EQ(ModeOf(copy), 0640u);
  struct stat st;
  ASSERT_EQ(stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
  EXPECT_TRUE(NativeExists(homeTrash + "/info/take.wav.trashinfo"));

  const std::string big = bound + "/big.wav";
  // The first copy still takes 100000 bytes and this file 122880, which leaves less than 40000 of
  // the 262144 for a second 122880. The copy therefore starts and runs out of room partway.
  WriteNative(big, std::string(120 * 1024, 'b'));
  const TrashResult full = MoveNativeFileToTrash(big);
  EXPECT_EQ(full.code, kErrDiskFull);
  EXPECT_EQ(full.reason, "Die Datei kann nicht in den Papierkorb \"" + homeTrash +
                             "\" gebracht werden: Auf dem Datenträger ist nicht mehr genug "
                             "Platz frei.");
  EXPECT_EQ(ReadNative(big), std::string(120 * 1024, 'b'));
  // Neither the partial copy nor its note remains, and the earlier file is untouched.
  EXPECT_THAT(NamesIn(homeTrash + "/files"), ::testing::ElementsAre("take.wav"));
  EXPECT_THAT(NamesIn(homeTrash + "/info"), ::testing::ElementsAre("take.wav.trashinfo"));
}

TEST_F(TrashTest, AFileComesBackFromTheTrashOnlyWhereItsNameIsFree) {
  // The second file of that name gets a numbered name in the trash; each comes back as
  // itself, also from the trash of another volume.
  const std::string first = Put("take.wav", "first");
  const TrashResult firstGone = MoveNativeFileToTrash(first);
  ASSERT_EQ(firstGone.code, 0) << firstGone.reason;
  const std::string second = Put("take.wav", "second");
  const TrashResult secondGone = MoveNativeFileToTrash(second);
  ASSERT_EQ(secondGone.code, 0) << secondGone.reason;
  // The result reports the numbered name really used; a caller who built it from the original name
  // would bring back the first file instead.
  EXPECT_EQ(secondGone.trashedAs, trash() + "/files/take.2.wav");
  EXPECT_EQ(secondGone.noteAt, trash() + "/info/take.2.wav.trashinfo");

  // The later file goes back first, which takes the name that the earlier one needs as well.
  EXPECT_EQ(PutNativeFileBackFromTrash(second, secondGone.trashedAs, secondGone.noteAt), 0);
  EXPECT_EQ(ReadNative(second), "second");
  // Its name is taken now: the first stays in the trash, with its note.
  EXPECT_EQ(PutNativeFileBackFromTrash(first, firstGone.trashedAs, firstGone.noteAt), EEXIST);
  EXPECT_EQ(ReadNative(second), "second");
  EXPECT_THAT(NamesIn(trash() + "/files"), ::testing::ElementsAre("take.wav"));
  EXPECT_THAT(NamesIn(trash() + "/info"), ::testing::ElementsAre("take.wav.trashinfo"));

  const std::string stick = drive.nativePath("stick");
  std::filesystem::create_directory(stick);
  testing_support::SmallTmpfs volume(256 * 1024, stick);
  REQUIRE_TMPFS(volume);
  const std::string onStick = stick + "/reel.wav";
  WriteNative(onStick, std::string(100000, 'r'));
  const TrashResult onVolume = MoveNativeFileToTrash(onStick);
  ASSERT_EQ(onVolume.code, 0) << onVolume.reason;
  // Occupies the old name, so the first attempt to put the file back has to be refused.
  WriteNative(onStick, "a new take of that name");
  EXPECT_EQ(PutNativeFileBackFromTrash(onStick, onVolume.trashedAs, onVolume.noteAt), EEXIST);
  ASSERT_EQ(unlink(onStick.c_str()), 0);
  // Works with the same two paths because the refused attempt left the file and its note in the
  // volume's trash.
  EXPECT_EQ(PutNativeFileBackFromTrash(onStick, onVolume.trashedAs, onVolume.noteAt), 0);
  EXPECT_EQ(ReadNative(onStick), std::string(100000, 'r'));
  // The home trash still holds just the first file: the volume's round trip did not touch it.
  EXPECT_THAT(NamesIn(trash() + "/files"), ::testing::ElementsAre("take.wav"));
  EXPECT_THAT(NamesIn(trash() + "/info"), ::testing::ElementsAre("take.wav.trashinfo"));
}

TEST(TrashNote, PathIsPercentEncoded) {
  // The percent sign is encoded too, as %25; otherwise a name that happens to contain %20 would be
  // read back with a space. Slashes stay, as they separate the folders.
  EXPECT_EQ(PercentEncodePath("/home/ä b/x%y#1.wav"), "/home/%C3%A4%20b/x%25y%231.wav");
  // Letters, digits and the marks - _ . ~ pass unchanged.
  EXPECT_EQ(PercentEncodePath("/a-b_c.d~e/Z9"), "/a-b_c.d~e/Z9");
}

}  // namespace
}  // namespace platform
