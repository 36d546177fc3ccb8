// Tests of the drive map: the SONIVUE_DRIVES list, the default map from the mount table,
// path translation both ways, and drive types and volumes.
#include "platform/drive_map.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/folder_volume.h"
#include "platform/io_status.h"
#include "platform/mount_table.h"
#include "support/scoped_env.h"
#include "support/temp_drive.h"

namespace platform {
namespace {

using ::testing::FieldsAre;

using testing_support::ScopedEnv;

// Installs a test drive table for one test and takes it away again, also on failure.
class ScopedTestDrives {
 public:
  explicit ScopedTestDrives(const std::vector<TestDrive>& drives) { InstallTestDrives(drives); }
  ~ScopedTestDrives() { ClearTestDrives(); }
};

// Writes the map as one string in its own order, each entry closed by a semicolon, so "C=/a;D=/b;"
// checks letters, roots and order at once and an empty map gives "".
std::string Describe(const std::vector<Drive>& drives) {
  std::string out;
  for (const Drive& d : drives) out += std::string(1, d.letter) + "=" + d.nativeRoot + ";";
  return out;
}

// --- the SONIVUE_DRIVES list ------------------------------------------------------------

TEST(DriveList, ParsesEntriesAndSkipsWhatIsNotLetterEqualsFolder) {
  struct Case {
    const char* text;
    const char* drives;  // as Describe() writes them
  } cases[] = {
      {"C=/srv/audio;D=/mnt/usb", "C=/srv/audio;D=/mnt/usb;"},
      {"d=/mnt/usb;c=/srv/audio/", "C=/srv/audio;D=/mnt/usb;"},  // upper case, in order
      {" C=/a ; ;D=/b;", "C=/a;D=/b;"},                          // blanks, empty entries
      {"C=/a//b/./c/", "C=/a/b/c;"},
      {"Z=/", "Z=/;"},
      {"C=/a;C=/b", "C=/b;"},                    // the later entry wins
      {"C=music;D=/b", "D=/b;"},                 // relative folder
      {"CC=/a;1=/b;=/c;E/f;F=;G:=/g;Ä=/h", ""},  // none reads as letter=folder
      {"", ""},
      {";;;", ""},
  };
  // In the long rejected list each entry breaks the form in its own way: two letters, a digit, no
  // letter, no equals sign, no folder, a colon after the letter, and a letter outside ASCII.
  // "C=/a//b/./c/" shows that roots are normalized, and "Z=/" that the slash of the root folder
  // itself is kept.
  for (const Case& c : cases) EXPECT_EQ(Describe(ParseDriveList(c.text)), c.drives) << c.text;
}

TEST(DriveList, EnvironmentReplacesTheWholeMap) {
  // Takes away any installed test table first, so that the answers below come from the variable.
  ClearTestDrives();
  ScopedEnv env("SONIVUE_DRIVES", "D=/mnt/usb;C=/srv/audio");
  EXPECT_EQ(Describe(Drives()), "C=/srv/audio;D=/mnt/usb;");
  EXPECT_FALSE(FindDrive('Z'));  // not even the root drive is added
  // An ASSERT, because the next line dereferences the result and must not run without a drive.
  ASSERT_TRUE(FindDrive('d'));
  EXPECT_EQ(FindDrive('d')->nativeRoot, "/mnt/usb");
}

TEST(DriveList, EnvironmentIsReadOnEveryCall) {
  ClearTestDrives();
  ScopedEnv env("SONIVUE_DRIVES", "C=/one");
  EXPECT_EQ(FindDrive('C')->nativeRoot, "/one");
  // The final 1 lets setenv overwrite the value set above. A map remembered from the first call
  // would still answer "/one" afterwards.
  setenv("SONIVUE_DRIVES", "C=/two", 1);
  EXPECT_EQ(FindDrive('C')->nativeRoot, "/two");
}

TEST(DriveList, WithoutEnvironmentHomeIsCAndRootIsZ) {
  ClearTestDrives();
  ScopedEnv drives("SONIVUE_DRIVES", nullptr);
  // The trailing slash is deliberate: the root of C is expected without it.
  ScopedEnv home("HOME", "/home/somebody/");
  const std::vector<Drive> map = Drives();
  // Guards front() and back(), which are undefined on an empty vector, and makes sure that they
  // are two different drives.
  ASSERT_GE(map.size(), 2u);
  EXPECT_THAT(map.front(), FieldsAre('C', "/home/somebody"));
  EXPECT_THAT(map.back(), FieldsAre('Z', "/"));
  // The drives between C and Z depend on the machine running the test, so only the places they may
  // come from are checked.
  for (const Drive& d : map)
    if (d.letter != 'C' && d.letter != 'Z') {
      // "/mnt" has no closing slash because that folder may itself be a drive, while "/media" and
      // "/run/media" merely hold mount points and need something below them.
      EXPECT_TRUE(d.nativeRoot.starts_with("/mnt") || d.nativeRoot.starts_with("/media/") ||
                  d.nativeRoot.starts_with("/run/media/"))
          << d.letter << "=" << d.nativeRoot;
    }
}

// --- the mount table and the default map ---------------------------------------------------

constexpr const char* kMountInfo =
    "27 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
    "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
    "60 27 8:17 / /media/u/MY\\040STICK rw,nosuid shared:7 master:3 - vfat /dev/sdb1 rw\n"
    "61 27 0:50 / /mnt/nas rw - nfs4 server:/export/audio rw,vers=4.2\n"
    "broken line\n"
    "62 27 8:1 / /mnt/nodash rw ext4 /dev/sda1 rw\n"  // no separator: skipped
    "63 27 x:1 / /mnt/baddev rw - ext4 /dev/sda1 rw\n"
    "64 27 8:2 / /mnt/short rw - ext4\n"  // no source: skipped
    "\n";

TEST(MountTable, ParsesFieldsAndUnescapesNames) {
  const std::vector<MountEntry> mounts = ParseMountInfo(kMountInfo);
  // Four of the nine lines survive. The broken line, the one without a separator, the device
  // "x:1", the one without a source and the empty line are each dropped without stopping the lines
  // after them.
  ASSERT_EQ(mounts.size(), 4u);
  EXPECT_THAT(mounts[0], FieldsAre(254u, 0u, "/", "ext4", "/dev/vda"));
  EXPECT_THAT(mounts[1], FieldsAre(0u, 20u, "/proc", "proc", "proc"));
  // Optional fields ("shared:7 master:3") stand between the options and the separator.
  EXPECT_THAT(mounts[2], FieldsAre(8u, 17u, "/media/u/MY STICK", "vfat", "/dev/sdb1"));
  // The source keeps its colon and path as one field, and the options after it, such as
  // "vers=4.2", are not part of the entry.
  EXPECT_THAT(mounts[3], FieldsAre(0u, 50u, "/mnt/nas", "nfs4", "server:/export/audio"));
}

TEST(MountTable, UnescapesOnlyCompleteEscapes) {
  struct Case {
    const char* in;
    const char* octal;
    const char* hex;
  } cases[] = {
      {"a\\040b", "a b", "a\\040b"},
      {"tab\\011x\\134y", "tab\tx\\y", "tab\\011x\\134y"},
      {"My\\x20Disk", "My\\x20Disk", "My Disk"},
      {"\\x4a\\x4B", "\\x4a\\x4B", "JK"},
      {"end\\04", "end\\04", "end\\04"},  // cut short
      {"end\\x2", "end\\x2", "end\\x2"},
      {"\\089\\xzz", "\\089\\xzz", "\\089\\xzz"},  // not digits of the base
      {"plain", "plain", "plain"},
  };
  for (const Case& c : cases) {
    // An octal escape is a backslash and three octal digits: \040 is 4*8 = 32, a space, and \134
    // is 64+24+4 = 92, a backslash. That new backslash is not read again as the start of another
    // escape. "\089" stays as it is because 8 is no octal digit.
    EXPECT_EQ(UnescapeOctal(c.in), c.octal) << c.in;
    // The hexadecimal form is a backslash, an x and two digits in either case: \x4a is 74, "J",
    // and \x4B is 75, "K". Each function leaves the escapes of the other alone.
    EXPECT_EQ(UnescapeHex(c.in), c.hex) << c.in;
  }
}

TEST(MountTable, MountHoldingPicksLongestMountPointOnComponentBoundary) {
  std::vector<MountEntry> mounts = {
      {0, 1, "/", "ext4", "a"},         {0, 2, "/mnt", "ext4", "b"},
      {0, 3, "/mnt/usb", "vfat", "c"},  {0, 4, "/mnt/usb2", "exfat", "d"},
      {0, 5, "/mnt/usb", "ntfs3", "e"},  // mounted over the first /mnt/usb
  };
  struct Case {
    const char* path;
    const char* source;
  } cases[] = {
      {"/", "a"},         {"/home/u", "a"},        {"/mnt", "b"},     {"/mntx", "a"},
      {"/mnt/usbx", "b"}, {"/mnt/usb2/take", "d"}, {"/mnt/usb", "e"}, {"/mnt/usb/a/b", "e"},
  };
  // "/mnt/usb" is a textual prefix of "/mnt/usb2/take" and of "/mnt/usbx", but the next character
  // is not a slash, so the first goes to "/mnt/usb2" and the second falls back to "/mnt". Between
  // the two equal "/mnt/usb" entries the later one wins, since it covers the earlier mount.
  for (const Case& c : cases) {
    const MountEntry* mount = MountHolding(mounts, c.path);
    // Stops before the dereference below if no mount was found.
    ASSERT_NE(mount, nullptr) << c.path;
    EXPECT_EQ(mount->source, c.source) << c.path;
  }
  // Without an entry for "/" a path can lie outside all mounts, and the answer is then null.
  EXPECT_EQ(MountHolding({{0, 2, "/mnt", "ext4", "b"}}, "/home"), nullptr);
}

TEST(MountTable, ClassifiesByFileSystemThenPlace) {
  struct Case {
    const char* fsType;
    const char* mountPoint;
    bool removableDevice;
    DriveType type;
  } cases[] = {
      {"nfs", "/mnt/nas", false, DriveType::Remote},
      {"nfs4", "/media/u/nas", true, DriveType::Remote},
      {"cifs", "/mnt/share", false, DriveType::Remote},
      {"smb3", "/mnt/share", false, DriveType::Remote},
      {"fuse.sshfs", "/home/u/remote", false, DriveType::Remote},
      {"iso9660", "/media/u/CD", true, DriveType::CdRom},
      {"udf", "/mnt/dvd", false, DriveType::CdRom},
      {"tmpfs", "/tmp", false, DriveType::RamDisk},
      {"ramfs", "/mnt/ram", false, DriveType::RamDisk},
      {"vfat", "/media/u/STICK", false, DriveType::Removable},
      {"exfat", "/run/media/u/CARD", false, DriveType::Removable},
      {"ext4", "/mnt/usb", true, DriveType::Removable},
      {"ext4", "/", false, DriveType::Fixed},
      {"ext4", "/mediafiles", false, DriveType::Fixed},  // not under /media
      {"btrfs", "/mnt/data", false, DriveType::Fixed},
      {"fuse.other", "/mnt/x", false, DriveType::Fixed},
  };
  for (const Case& c : cases) {
    // The device numbers and the source are the same in all cases, so the type can depend only on
    // the file system, the mount point and the flag.
    const MountEntry mount{8, 1, c.mountPoint, c.fsType, "/dev/sdz1"};
    // The order of the rules shows where they disagree: "nfs4" under /media with the removable
    // flag set is still Remote, because the file system decides first. After that either sign is
    // enough for Removable: "vfat" under /media with the flag off, or "ext4" under /mnt with it
    // on.
    EXPECT_EQ(ClassifyMount(mount, c.removableDevice), c.type) << c.fsType << " " << c.mountPoint;
  }
}

TEST(MountTable, DefaultDrivesListVolumeMountsInMountOrder) {
  const std::vector<MountEntry> mounts = {
      {254, 0, "/", "ext4", "/dev/vda"},
      {0, 20, "/proc", "proc", "proc"},
      {8, 1, "/mnt/data", "ext4", "/dev/sda1"},
      {8, 17, "/media/u/STICK", "vfat", "/dev/sdb1"},
      {0, 40, "/media", "tmpfs", "tmpfs"},  // the holder folder itself is no drive
      {8, 33, "/run/media/u/CARD", "exfat", "/dev/sdc1"},
      {8, 2, "/mnt/data", "ext4", "/dev/sda2"},  // mounted over: still one drive
      {8, 3, "/home/u/mnt/x", "ext4", "/dev/sda3"},
      {8, 4, "/mntx", "ext4", "/dev/sda4"},
      {8, 5, "/mnt", "ext4", "/dev/sda5"},
  };
  // Letters go out from D in the order of the table, and a mount point seen again takes no second
  // letter. "/home/u/mnt/x" and "/mntx" are left out because neither is "/mnt" itself nor lies
  // below it. "/" does not use up a letter, as it is Z already.
  EXPECT_EQ(Describe(DefaultDrives("/home/u/", mounts)),
            "C=/home/u;D=/mnt/data;E=/media/u/STICK;F=/run/media/u/CARD;G=/mnt;Z=/;");
  // With no home folder C falls back to the root, and both fixed drives are there even when the
  // mount table is empty.
  EXPECT_EQ(Describe(DefaultDrives("", {})), "C=/;Z=/;");
}

TEST(MountTable, DefaultDrivesStopAtY) {
  std::vector<MountEntry> mounts;
  // Thirty mounts are more than the 22 letters from D to Y can take.
  for (int i = 0; i < 30; ++i) mounts.push_back({8, 1, "/mnt/d" + std::to_string(i), "ext4", ""});
  const std::vector<Drive> drives = DefaultDrives("/home/u", mounts);
  // 1 + 22 + 1 drives. d0 gets D, so d21 gets Y, and d22 to d29 are left out so that Z stays with
  // the root.
  ASSERT_EQ(drives.size(), 24u);  // C, D..Y, Z
  EXPECT_THAT(drives[drives.size() - 2], FieldsAre('Y', "/mnt/d21"));
  EXPECT_THAT(drives.back(), FieldsAre('Z', "/"));
}

// --- path translation -------------------------------------------------------------------

class PathTranslation : public ::testing::Test {
 protected:
  // Letters and roots are taken as a user might write them: lower case, trailing slash.
  ScopedTestDrives drives_{{{'C', "/home/u", DriveType::Fixed, "", "ext4", false},
                            {'d', "/mnt/usb/", DriveType::Removable, "STICK", "vfat", false},
                            {'Z', "/", DriveType::Fixed, "", "ext4", false}}};
};

TEST_F(PathTranslation, ProgramToNative) {
  struct Case {
    const char* program;
    std::optional<std::string> native;
  } cases[] = {
      {"C:\\Music\\take7.wav", "/home/u/Music/take7.wav"},
      {"c:\\Music\\take7.wav", "/home/u/Music/take7.wav"},
      {"C:\\Music\\", "/home/u/Music/"},
      {"C:", "/home/u"},
      {"C:\\", "/home/u"},
      {"D:\\a b\\Ä.wav", "/mnt/usb/a b/Ä.wav"},
      {"Z:\\etc\\fstab", "/etc/fstab"},
      {"Z:\\", "/"},
      {"Music\\x.wav", "Music/x.wav"},  // relative to the working folder
      {"x.wav", "x.wav"},
      {"Q:\\x.wav", std::nullopt},
  };
  // A bare drive gives its root without a trailing slash, whether written "C:" or "C:\", while a
  // deeper folder keeps the one it was given. Under Z the root's own slash is not doubled:
  // "/etc/fstab", not "//etc/fstab". A path without a letter only has its separators turned, and
  // an unmapped letter gives nullopt.
  for (const Case& c : cases) EXPECT_EQ(ToNativePath(c.program), c.native) << c.program;
}

TEST_F(PathTranslation, NativeToProgram) {
  struct Case {
    const char* native;
    std::optional<std::string> program;
  } cases[] = {
      {"/home/u/Music/take7.wav", "C:\\Music\\take7.wav"},
      {"/home/u", "C:"},
      {"/home/u/", "C:"},
      {"/home/u/./Music//x.wav", "C:\\Music\\x.wav"},
      {"/home/u/Music/../y.wav", "C:\\y.wav"},
      {"/mnt/usb/a b/Ä.wav", "D:\\a b\\Ä.wav"},
      {"/home/user2/x", "Z:\\home\\user2\\x"},  // /home/u is not a prefix of /home/user2
      {"/mnt/usb2", "Z:\\mnt\\usb2"},
      {"/", "Z:"},
      {"/home/u/back\\slash.wav", std::nullopt},
      {"/home/u/ctrl\x01.wav", std::nullopt},
      {"/home/u/del\x7f/x.wav", std::nullopt},
      {"", std::nullopt},
  };
  // Paths are normalized before a drive is looked for, so "/home/u/Music/../y.wav" becomes
  // "/home/u/y.wav" and then "C:\y.wav". The root of Z holds that path too, but the longer root of
  // C wins. One backslash or control character in any part, folder or file, leaves the whole path
  // without a program form.
  for (const Case& c : cases) EXPECT_EQ(ToProgramPath(c.native), c.program) << c.native;
}

TEST_F(PathTranslation, RoundTripsThroughNative) {
  // The optional is dereferenced unchecked, which holds as long as the fixture maps each letter
  // used here. "C:\" would not come back unchanged: it becomes "/home/u" and then "C:".
  for (const char* path : {"C:\\Music\\take7.wav", "D:\\a b\\c", "Z:\\etc", "C:"})
    EXPECT_EQ(ToProgramPath(*ToNativePath(path)), path);
}

TEST(PathTranslationWithoutRootDrive, PathOutsideEveryDriveHasNoProgramPath) {
  // No drive has "/" as its root here, so "/etc/fstab" has nowhere to go.
  ScopedTestDrives drives({{'C', "/home/u", DriveType::Fixed, "", "", false},
                           {'D', "/home/u", DriveType::Fixed, "", "", false}});
  EXPECT_EQ(ToProgramPath("/etc/fstab"), std::nullopt);
  EXPECT_EQ(ToProgramPath("/home/u/x"), "C:\\x");  // equal roots: the first letter
}

TEST(PathTranslationRelative, RelativeNativePathsStartAtTheWorkingFolder) {
  testing_support::TempDrive drive;
  // The working folder belongs to the whole process, so it is noted here and put back at the end
  // of the test.
  const std::string before = std::filesystem::current_path();
  ASSERT_EQ(chdir(drive.native().c_str()), 0);
  // Neither sub nor x.wav was created, so the translation must work on the text of the path alone.
  EXPECT_EQ(ToProgramPath("sub/x.wav"), "C:\\sub\\x.wav");
  EXPECT_EQ(ToProgramPath("."), "C:");
  // Runs before the TempDrive goes out of scope, so the process is no longer inside the temporary
  // folder by then.
  ASSERT_EQ(chdir(before.c_str()), 0);
}

TEST(RepresentableName, RejectsBackslashAndControlCharacters) {
  struct Case {
    // A std::string and not a const char*, because the name with the embedded zero needs its
    // explicit length of 5. As a C string it would end after "nul" and pass as an ordinary name.
    std::string name;
    bool representable;
  } cases[] = {
      {"take7.wav", true},  {"Ä Ö ü.wav", true}, {".hidden", true},
      {"a~b#c%.wav", true}, {"a\\b.wav", false}, {"tab\there", false},
      {"nl\n", false},      {"del\x7f", false},  {std::string("nul\0x", 5), false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsRepresentableName(c.name), c.representable) << c.name;
}

// --- drive types and volumes ------------------------------------------------------------

TEST(DriveTypes, TestDrivesGiveWhatTheyWereInstalledWith) {
  // The folder of C does not exist, so an answer of Fixed can come only from the installed table.
  ScopedTestDrives drives({{'C', "/nowhere/at/all", DriveType::Fixed, "DATA", "ext4", false},
                           {'E', "/mnt/cd", DriveType::CdRom, "", "iso9660", true},
                           {'N', "/mnt/nas", DriveType::Remote, "share", "nfs4", false}});
  EXPECT_EQ(GetDriveType('C'), DriveType::Fixed);  // installed types are not looked up
  EXPECT_EQ(GetDriveType('e'), DriveType::CdRom);
  EXPECT_EQ(GetDriveType('N'), DriveType::Remote);
  EXPECT_EQ(GetDriveType('Z'), DriveType::NoRootDir);

  // Filled beforehand, so the checks show that success overwrites both strings and that a drive
  // that is not ready empties them.
  std::string volume = "stale", fileSystem = "stale";
  EXPECT_EQ(GetVolumeInformation('N', volume, fileSystem), 0);
  EXPECT_EQ(volume, "share");
  EXPECT_EQ(fileSystem, "nfs4");

  EXPECT_TRUE(DriveNotReady('E'));
  EXPECT_TRUE(DriveNotReady('e'));
  EXPECT_FALSE(DriveNotReady('C'));
  // A letter without a drive does not count as not ready; GetVolumeInformation answers
  // kErrPathNotFound for it below, a different error from the one for E.
  EXPECT_FALSE(DriveNotReady('Z'));
  EXPECT_EQ(GetVolumeInformation('E', volume, fileSystem), kErrNotReady);
  EXPECT_EQ(volume, "");
  EXPECT_EQ(fileSystem, "");
  EXPECT_EQ(GetVolumeInformation('Z', volume, fileSystem), kErrPathNotFound);
}

// The file-system type of the mount holding `path`, from /proc/mounts (the older table,
// read here independently of the code under test); empty when it has no entry for it.
std::string FileSystemFromProcMounts(const std::string& path) {
  std::ifstream in("/proc/mounts");
  std::string line, best, bestType;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string source, point, type;
    // Takes the first three fields and leaves the options and numbers after them unread.
    if (!(fields >> source >> point >> type)) continue;
    // "/" needs its own test, since adding a slash would give "//", which no normal path starts
    // with. The slash added to other mount points keeps "/mnt" from holding "/mntx".
    const bool holds = point == "/" || path == point || path.starts_with(point + "/");
    // With >= the later of two mounts on the same point replaces the earlier, the rule
    // MountHolding is tested for above.
    if (holds && point.size() >= best.size()) {
      best = point;
      bestType = type;
    }
  }
  return bestType;
}

// What the program asks too: the mount table, and where it knows no mount for the path (a
// bare chroot, some build sandboxes), the file system itself through statfs.
std::string FileSystemOf(const std::string& path) {
  const std::string mounted = FileSystemFromProcMounts(path);
  if (!mounted.empty()) return mounted;
  struct statfs fs;
  if (statfs(path.c_str(), &fs) != 0) return "";
  // The integer type of f_type differs between architectures, so it is cast to the one type used
  // for the lookup.
  return FileSystemNameOfMagic(static_cast<unsigned long>(fs.f_type));
}

TEST(DriveTypes, RealMountTable) {
  ClearTestDrives();
  testing_support::TempDrive folder;  // only for an existing folder; its test map goes now
  ClearTestDrives();
  // Covers three situations at once: C is an existing folder, Y is mapped to a missing one, and Z
  // is the real root. Q is left unmapped.
  ScopedEnv env("SONIVUE_DRIVES",
                ("C=" + folder.native() + ";Y=/no/such/folder/sonivue;Z=/").c_str());

  const DriveType root = GetDriveType('Z');
  EXPECT_NE(root, DriveType::NoRootDir);
  EXPECT_NE(root, DriveType::Unknown);
  // The kind of drive depends on where the temporary folder lies on this machine, so the check is
  // only that the folder is found.
  EXPECT_NE(GetDriveType('C'), DriveType::NoRootDir);
  EXPECT_EQ(GetDriveType('Y'), DriveType::NoRootDir);  // mapped, but the folder is missing
  EXPECT_EQ(GetDriveType('Q'), DriveType::NoRootDir);  // not mapped
  EXPECT_FALSE(DriveNotReady('Z'));                    // only test drives are ever not ready

  std::string volume, fileSystem;
  EXPECT_EQ(GetVolumeInformation('Z', volume, fileSystem), 0);
  EXPECT_EQ(fileSystem, FileSystemOf("/"));
  // Without this, two empty strings would pass the comparison above.
  EXPECT_FALSE(fileSystem.empty());
  EXPECT_EQ(GetVolumeInformation('Y', volume, fileSystem), kErrPathNotFound);
  EXPECT_EQ(GetVolumeInformation('Q', volume, fileSystem), kErrPathNotFound);
}

TEST(DriveTypes, TmpfsIsARamDisk) {
  ClearTestDrives();
  // Asks the system's own table first, because a container may have something else at /dev/shm, or
  // nothing.
  if (FileSystemFromProcMounts("/dev/shm") != "tmpfs")
    GTEST_SKIP() << "/dev/shm is not a tmpfs on this machine";
  ScopedEnv env("SONIVUE_DRIVES", "R=/dev/shm");
  EXPECT_EQ(GetDriveType('R'), DriveType::RamDisk);
  std::string volume, fileSystem;
  EXPECT_EQ(GetVolumeInformation('R', volume, fileSystem), 0);
  EXPECT_EQ(fileSystem, "tmpfs");
}

// Where the mount table has no entry for a folder (a chroot, some sandboxes), the file
// system itself names its type, and the type decides the kind of drive.
TEST(DriveTypes, FolderWithoutMountEntryIsNamedByTheFileSystem) {
  testing_support::TempDrive folder;
  // The folder stays on disk as long as the TempDrive lives; only its drive table is dropped,
  // since DescribeFolder is given native paths.
  ClearTestDrives();
  const std::string expected = FileSystemOf(folder.native());
  // An empty name would mean that neither the mount table nor statfs knew the folder, leaving
  // nothing to compare with.
  ASSERT_FALSE(expected.empty());
  struct Case {
    std::string folder;
    std::string fileSystem;
    std::vector<DriveType> types;  // what the folder may be: removability is the device's
  };
  std::vector<Case> cases = {
      {folder.native(),
       expected,
       {DriveType::Fixed, DriveType::Removable, DriveType::RamDisk, DriveType::Remote}}};
  if (FileSystemFromProcMounts("/dev/shm") == "tmpfs")
    cases.push_back({"/dev/shm", "tmpfs", {DriveType::RamDisk}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    // The empty mount list stands for a table without an entry for the folder, so the name has to
    // come from the file system itself.
    const FolderVolume volume = DescribeFolder(c.folder, {});
    EXPECT_EQ(volume.fileSystemName, c.fileSystem);
    // The kind is checked against a list because the temporary folder may be on a disk, a stick, a
    // tmpfs or a share; for /dev/shm the list has one member.
    EXPECT_THAT(c.types, ::testing::Contains(volume.type));
    EXPECT_EQ(volume.volumeName, "");
  }
  // A mount entry that covers the folder still decides.
  const FolderVolume covered = DescribeFolder("/dev/shm", {{0, 0, "/", "nfs4", "server:/x"}});
  // The invented "/" entry covers /dev/shm, and its "nfs4" is expected whatever file system is
  // really there.
  EXPECT_EQ(covered.fileSystemName, "nfs4");
  EXPECT_EQ(covered.type, DriveType::Remote);
  // A number without a known name is expected back as hexadecimal text.
  EXPECT_EQ(FileSystemNameOfMagic(0x12345678), "0x12345678");
}

}  // namespace
}  // namespace platform
