// A private drive C: for a test: a fresh temporary folder that the drive map points at,
// removed with everything in it when the test ends.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

class TempDrive {
 public:
  TempDrive();
  ~TempDrive();
  TempDrive(const TempDrive&) = delete;
  TempDrive& operator=(const TempDrive&) = delete;

  // Native folder behind C:.
  const std::string& native() const { return native_; }
  // Program path of a name on the drive: "C:\" + name.
  std::string path(const std::string& name) const { return "C:\\" + name; }
  std::string nativePath(const std::string& name) const { return native_ + "/" + name; }

 private:
  std::string native_;
};

// Small file helpers for fixtures.
std::string ReadNative(const std::string& nativePath);
void WriteNative(const std::string& nativePath, const std::string& bytes);
bool NativeExists(const std::string& nativePath);
// The names in a native folder, in no particular order.
std::vector<std::string> NamesIn(const std::string& nativeFolder);

}  // namespace testing_support
