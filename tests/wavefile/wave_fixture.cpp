// Helpers of the wave file test fixture.
#include "wavefile/wave_fixture.h"

#include <cstdio>

#include "platform/error_text.h"

namespace testing_support {

std::string IoBox(const std::string& where, const std::string& step, int code) {
  std::string text = platform::SysErrorMessage(code);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return where + "\r" + step + "  (Code " + std::to_string(code) + ")\r\r" + text;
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
