// The drive map: program drive letters to native folders, drive types and volume names,
// and the translation between program paths and native paths.
#include "platform/drive_map.h"

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>

#include "platform/folder_volume.h"
#include "platform/io_status.h"
#include "platform/mount_table.h"

namespace platform {

namespace {

// Guards testDrives. The mutex is not recursive and Drives() takes it too, so code holding it must
// not call Drives() or FindDrive(). Readers hand out copies, so nothing refers into the table once
// the lock is released.
std::mutex testMutex;
std::optional<std::vector<TestDrive>> testDrives;  // set while a test overrides the map

// What the test table says of a letter: nothing when no table is installed, otherwise
// the drive or none.
std::optional<std::optional<TestDrive>> LookupTestDrive(char letter) {
  std::lock_guard lock(testMutex);
  // An empty outer optional sends the caller on to the real drives. The letter is compared exactly
  // below, so callers pass it in upper case.
  if (!testDrives) return std::nullopt;
  for (const TestDrive& drive : *testDrives)
    if (drive.letter == letter) return std::optional<TestDrive>(drive);
  // This is an outer optional holding an empty inner one: a table is installed but lacks the
  // letter. Returning nullopt here would make callers fall through to the real mounts.
  return std::optional<TestDrive>();
}

char UpperLetter(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string HomeFolder() {
  if (const char* home = getenv("HOME"); home && *home) return home;
  // Without HOME (services, sudo -i quirks) the password database still knows it.
  passwd entry;
  passwd* result = nullptr;
  std::vector<char> buffer(16384);
  // A user without an entry gives 0 with a null result, hence both checks. pw_dir points into
  // buffer, and the returned string copies it before the buffer goes.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
      result->pw_dir && *result->pw_dir)
    return result->pw_dir;
  return "/";
}

std::string CurrentFolder() {
  std::vector<char> buffer(4096);
  while (!getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return "/";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

bool FolderExists(const std::string& nativePath) {
  struct stat st;
  return stat(nativePath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::vector<Drive> ParseDriveList(const std::string& text) {
  std::map<char, std::string> byLetter;  // a later entry for a letter replaces an earlier one
  std::size_t start = 0;
  // With "C=/a;D=/b" (9 characters) start goes 0, 5, 10, and 10 ends the loop. After a trailing
  // ";" start equals the size, and the empty last entry is skipped.
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    const std::string entry = Trim(text.substr(start, end - start));
    start = end + 1;
    // Relative folders would move with the working folder, so they are not drives.
    if (entry.size() < 3 || !IsLetter(entry[0]) || entry[1] != '=' || entry[2] != '/') continue;
    byLetter[UpperLetter(entry[0])] = NormalizeNativePath(entry.substr(2));
  }
  // The map iterates in letter order, so the list comes out sorted; ToProgramPath's choice between
  // equal roots depends on that.
  std::vector<Drive> drives;
  for (const auto& [letter, root] : byLetter) drives.push_back({letter, root});
  return drives;
}

std::vector<Drive> Drives() {
  {
    std::lock_guard lock(testMutex);
    // An installed table is used even when it is empty: the result is then no drives at all, not
    // the real ones.
    if (testDrives) {
      std::vector<Drive> drives;
      for (const TestDrive& drive : *testDrives) drives.push_back({drive.letter, drive.nativeRoot});
      return drives;
    }
  }
  // A non-empty list replaces the defaults completely, even if none of its entries can be used.
  if (const char* list = getenv("SONIVUE_DRIVES"); list && *list) return ParseDriveList(list);
  return DefaultDrives(HomeFolder(), *CurrentMounts());
}

std::optional<Drive> FindDrive(char letter) {
  letter = UpperLetter(letter);
  for (const Drive& drive : Drives())
    if (drive.letter == letter) return drive;
  return std::nullopt;
}

void InstallTestDrives(const std::vector<TestDrive>& drives) {
  std::vector<TestDrive> table = drives;
  for (TestDrive& drive : table) {
    drive.letter = UpperLetter(drive.letter);
    drive.nativeRoot = NormalizeNativePath(drive.nativeRoot);
  }
  // A stable sort keeps entries with the same letter in the order given, so lookups find the first
  // of them, whereas in ParseDriveList the last one wins.
  std::stable_sort(table.begin(), table.end(),
                   [](const TestDrive& a, const TestDrive& b) { return a.letter < b.letter; });
  std::lock_guard lock(testMutex);
  testDrives = std::move(table);
}

void ClearTestDrives() {
  std::lock_guard lock(testMutex);
  testDrives.reset();
}

DriveType GetDriveType(char letter) {
  letter = UpperLetter(letter);
  // A test drive's type is reported as given, without looking for its folder on disk.
  if (const auto test = LookupTestDrive(letter))
    return *test ? (*test)->type : DriveType::NoRootDir;
  const auto drive = FindDrive(letter);
  if (!drive || !FolderExists(drive->nativeRoot)) return DriveType::NoRootDir;
  return DescribeFolder(drive->nativeRoot, *CurrentMounts()).type;
}

int GetVolumeInformation(char letter, std::string& volumeName, std::string& fileSystemName) {
  // Cleared first, so both strings are empty whenever an error is returned.
  volumeName.clear();
  fileSystemName.clear();
  letter = UpperLetter(letter);
  if (const auto test = LookupTestDrive(letter)) {
    if (!*test) return kErrPathNotFound;
    if ((*test)->notReady) return kErrNotReady;
    volumeName = (*test)->volumeName;
    fileSystemName = (*test)->fileSystemName;
    return 0;
  }
  const auto drive = FindDrive(letter);
  if (!drive || !FolderExists(drive->nativeRoot)) return kErrPathNotFound;
  const FolderVolume volume = DescribeFolder(drive->nativeRoot, *CurrentMounts());
  volumeName = volume.volumeName;
  fileSystemName = volume.fileSystemName;
  return 0;
}

bool DriveNotReady(char letter) {
  // Only a test drive can be not ready; without an installed table the answer is false.
  const auto test = LookupTestDrive(UpperLetter(letter));
  return test && *test && (*test)->notReady;
}

std::optional<std::string> ToNativePath(const std::string& programPath) {
  auto withSlashes = [](std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
  };
  if (programPath.size() < 2 || !IsLetter(programPath[0]) || programPath[1] != ':')
    return withSlashes(programPath);  // the system resolves it against the working folder
  const auto drive = FindDrive(programPath[0]);
  if (!drive) return std::nullopt;
  std::string rest = withSlashes(programPath.substr(2));
  // Leading slashes go, so "C:Music" and "C:\Music" both count from the drive's root. If nothing
  // but slashes is left, find_first_not_of gives npos and the erase empties the string.
  rest.erase(0, rest.find_first_not_of('/'));
  if (rest.empty()) return drive->nativeRoot;
  // A root of "/" already ends in the separator; adding another would give "//name".
  return drive->nativeRoot == "/" ? "/" + rest : drive->nativeRoot + "/" + rest;
}

std::optional<std::string> ToProgramPath(const std::string& nativePath) {
  if (nativePath.empty()) return std::nullopt;
  const std::string path =
      NormalizeNativePath(nativePath[0] == '/' ? nativePath : CurrentFolder() + "/" + nativePath);
  std::optional<Drive> best;
  for (const Drive& drive : Drives()) {
    const std::string& root = drive.nativeRoot;
    // The character after the root must be a slash, or root "/data" would also claim
    // "/database/x". Among the roots that hold the path the longest wins, so "/data" beats "/" for
    // "/data/x".
    const bool holds =
        root == "/" || path == root ||
        (path.starts_with(root) && path.size() > root.size() && path[root.size()] == '/');
    // On equal roots the first letter wins, so C: stays C: when it is also mounted as D:.
    if (holds && (!best || root.size() > best->nativeRoot.size())) best = drive;
  }
  if (!best) return std::nullopt;
  std::string result{best->letter, ':'};
  // Skips the root and its slash: for root "/data" and path "/data/a/b" start is 6, giving "a" and
  // then "b". When the path is the root itself the loop does not run, and the result is the bare
  // letter and colon.
  std::size_t start = best->nativeRoot == "/" ? 1 : best->nativeRoot.size() + 1;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(start, end - start);
    // A backslash inside a name would come back from ToNativePath as a folder separator, so one
    // such name makes the whole path untranslatable.
    if (!IsRepresentableName(name)) return std::nullopt;
    result += '\\';
    result += name;
    start = end + 1;
  }
  return result;
}

bool IsRepresentableName(const std::string& name) {
  if (name.empty()) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
    // characters without this cast.
    const auto byte = static_cast<unsigned char>(c);
    return c == '\\' || byte < 0x20 || byte == 0x7F;
  });
}

}  // namespace platform
