// The temporary test drive and small file helpers for fixtures.
#include "support/temp_drive.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/drive_map.h"

namespace testing_support {

// Gives a test a fresh temporary folder mapped as drive C: and removes both at the end, next to
// helpers that work on native paths without the drive map. The map is replaced for the whole
// program, so two TempDrive objects must not overlap: the first one destroyed clears the mapping
// for both.
TempDrive::TempDrive() {
  std::string pattern = (std::filesystem::temp_directory_path() / "sonivue-XXXXXX").string();
  if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
  native_ = pattern;
  platform::InstallTestDrives({{'C', native_, platform::DriveType::Fixed, "", "ext4", false}});
}

TempDrive::~TempDrive() {
  platform::ClearTestDrives();
  // Errors go into ec instead of being thrown, because an exception leaving a destructor would end
  // the program.
  std::error_code ec;
  // A test may leave read-only folders behind; make them writable so they can go.
  for (auto& entry : std::filesystem::recursive_directory_iterator(native_, ec))
    if (entry.is_directory()) chmod(entry.path().c_str(), 0700);
  std::filesystem::remove_all(native_, ec);
}

std::string ReadNative(const std::string& nativePath) {
  std::ifstream in(nativePath, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteNative(const std::string& nativePath, const std::string& bytes) {
  std::ofstream out(nativePath, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool NativeExists(const std::string& nativePath) {
  // stat follows links, so a link whose target is gone counts as not existing.
  struct stat st;
  return stat(nativePath.c_str(), &st) == 0;
}

std::vector<std::string> NamesIn(const std::string& nativeFolder) {
  std::vector<std::string> names;
  // The order of the entries is unspecified; a caller that compares lists has to sort them.
  for (const auto& entry : std::filesystem::directory_iterator(nativeFolder))
    names.push_back(entry.path().filename().string());
  return names;
}

}  // namespace testing_support
