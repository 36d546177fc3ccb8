// Helpers of the wave file test fixture.
#include "wavefile/wave_fixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/error_text.h"

namespace testing_support {

std::string IoBox(const std::string& where, const std::string& step, int code) {
  std::string text = platform::SysErrorMessage(code);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return where + "\r" + step + "  (Code " + std::to_string(code) + ")\r\r" + text;
}

std::vector<std::string> FolderContent(const std::string& native) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(native))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string RunCommand(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
    char chunk[4096];
    std::size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
    pclose(pipe);
  }
  return output;
}

}  // namespace testing_support
