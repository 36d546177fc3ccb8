// The drive map: which native folder each program drive letter stands for, what kind
// of drive it is, and the translation of program paths ("C:\Music\x.wav") to native ones.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The drive types of the program's tree, numbered as the system reports them.
enum class DriveType {
  Unknown = 0,
  NoRootDir = 1,
  Removable = 2,
  Fixed = 3,
  Remote = 4,
  CdRom = 5,
  RamDisk = 6
};

struct Drive {
  char letter = 'C';       // upper case
  std::string nativeRoot;  // native folder, without a trailing slash (but "/" for the root)
};

// A drive as a test installs it: type and volume are given, not looked up.
struct TestDrive {
  char letter = 'C';
  std::string nativeRoot;
  DriveType type = DriveType::Fixed;
  std::string volumeName;
  std::string fileSystemName;
  bool notReady = false;  // volume queries and opens on it fail with 21
};

// The drives in letter order: from SONIVUE_DRIVES when set ("C=/srv/audio;D=/mnt/usb"),
// otherwise C: = home, D:..Y: = mounts under /media, /run/media and /mnt, Z: = "/".
std::vector<Drive> Drives();
std::optional<Drive> FindDrive(char letter);

// Replaces the drive table until ClearTestDrives(); for tests only.
void InstallTestDrives(const std::vector<TestDrive>& drives);
void ClearTestDrives();

// Parses a SONIVUE_DRIVES value; entries that do not read as letter=folder are skipped.
std::vector<Drive> ParseDriveList(const std::string& text);

DriveType GetDriveType(char letter);
// 0 with the volume label (empty when none) and file-system name, or an error number.
int GetVolumeInformation(char letter, std::string& volumeName, std::string& fileSystemName);
// True when the drive is marked not ready (a drive without a medium).
bool DriveNotReady(char letter);

// "C:\Music\take7.wav" -> "/home/u/Music/take7.wav". A path without a drive letter is
// taken relative to the working folder. Empty when the letter is not mapped.
std::optional<std::string> ToNativePath(const std::string& programPath);
// The reverse, through the drive with the longest matching root; empty when no drive
// holds the path or a name in it cannot stand in a program path.
std::optional<std::string> ToProgramPath(const std::string& nativePath);

// A native name can stand in a program path unless it holds a backslash or a control char.
bool IsRepresentableName(const std::string& name);

}  // namespace platform
