// Helpers of the wave file test fixture.
#include "wavefile/wave_fixture.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>

#include <cstdio>
#include <filesystem>

#include "platform/error_text.h"

namespace testing_support {

TempDataHome::TempDataHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "sonivue-data-XXXXXX").string();
  // mkdtemp replaces the X's in place, so the folder's name is only known after the call.
  if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
  folder_ = pattern;
  // Stays empty when the variable was not set, so that the destructor can tell this from an empty
  // value and unset it again.
  if (const char* old = getenv("XDG_DATA_HOME")) old_ = old;
  // "data" itself is missing, as on a fresh account: the trash makes it.
  setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);
}

TempDataHome::~TempDataHome() {
  if (old_)
    setenv("XDG_DATA_HOME", old_->c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  std::error_code ec;
  // The error_code form reports a failed removal without throwing, which would end the program in
  // a destructor.
  std::filesystem::remove_all(folder_, ec);
}

void ChangeBehindTheProgramsBack(const std::string& nativePath, const std::string& bytes) {
  struct stat before;
  ASSERT_EQ(stat(nativePath.c_str(), &before), 0);
  // Rewrites the file until its time differs from the first one, for about a second at most: 200
  // attempts with 5 ms between them.
  for (int attempt = 0; attempt < 200; ++attempt) {
    // Without O_CREAT or O_TRUNC the file must already exist and stays the same one; ftruncate
    // below cuts off what is left of longer old content.
    const int fd = open(nativePath.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(bytes.size())), 0);
    close(fd);
    struct stat after;
    ASSERT_EQ(stat(nativePath.c_str(), &after), 0);
    if (after.st_mtim.tv_sec != before.st_mtim.tv_sec ||
        after.st_mtim.tv_nsec != before.st_mtim.tv_nsec)
      return;
    usleep(5000);
  }
  ADD_FAILURE() << "the modification time of " << nativePath << " did not change";
}

std::string IoBox(const std::string& where, const std::string& step, int code) {
  std::string text = platform::SysErrorMessage(code);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return where + "\r" + step + "  (Code " + std::to_string(code) + ")\r\r" + text;
}

std::vector<std::string> FolderContent(const std::string& native) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(native))
    names.push_back(entry.path().filename().string());
  // directory_iterator promises no order, so tests could not compare the list unsorted.
  std::sort(names.begin(), names.end());
  return names;
}

std::string RunCommand(const std::string& command) {
  std::string output;
  // The redirection binds to the last command of a pipeline or list only. If popen fails, the
  // output stays empty; the exit status is not passed on.
  if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
    char chunk[4096];
    std::size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
    pclose(pipe);
  }
  return output;
}

}  // namespace testing_support
