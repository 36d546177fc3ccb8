// Runs the built sonivue-batch as a user would: arguments, working folder, exit status,
// standard output and standard error.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testing_support {

struct BatchResult {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  int signal = 0;   // the signal that ended the program; 0 when it exited
  std::string out;
  std::string err;

  std::vector<std::string> ErrLines() const;
  std::vector<std::string> OutLines() const;
  // Every stdout line parsed as JSON; a line that is not fails the test.
  std::vector<nlohmann::ordered_json> JsonLines() const;
};

// `whileRunning` is called with the program's process id right after it started, on the
// test's thread; the output is collected meanwhile.
BatchResult RunBatch(const std::vector<std::string>& arguments,
                     const std::function<void(pid_t)>& whileRunning = nullptr);

// As RunBatch, but nothing reads the program's output until `whileHeld` returns, so the
// program waits once the pipe is full; `whileHeld` gets the pipe's reading end of standard
// output to look at.
BatchResult RunBatchHeld(const std::vector<std::string>& arguments,
                         const std::function<void(pid_t, int)>& whileHeld);

// As RunBatch, but the pipe of standard output is full from the start, so that the program
// waits at its first line until `whileBlocked` returns. What the program wrote is in `out`.
BatchResult RunBatchBlocked(const std::vector<std::string>& arguments,
                            const std::function<void(pid_t)>& whileBlocked);

// A fresh temporary folder, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  // Writes `bytes` at the relative path, making the folders on the way.
  std::string Put(const std::string& relative, const std::string& bytes) const;
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

 private:
  std::string path_;
};

}  // namespace testing_support
