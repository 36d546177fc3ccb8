// Starting sonivue-batch with pipes on its output, and the temporary folder of a test.
#include "batch/batch_run.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "support/temp_drive.h"

// Starts the batch program with posix_spawn, its standard output and standard error joined to
// pipes, and gathers what it writes and how it ended. RunBatch, RunBatchHeld and RunBatchBlocked
// all go through Run; their flags decide whether the callback comes before any reading and whether
// the output pipe is full beforehand. The BatchResult methods then cut the collected text into
// lines or JSON objects. TempFolder works independently of this and ties a directory on disk to
// the life of an object.
extern char** environ;

namespace testing_support {

namespace {

// A final newline adds no empty line: "a\n\nb\n" gives "a", "" and "b", and empty text gives
// nothing.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

std::vector<std::string> BatchResult::ErrLines() const {
  return Lines(err);
}

std::vector<std::string> BatchResult::OutLines() const {
  return Lines(out);
}

std::vector<nlohmann::ordered_json> BatchResult::JsonLines() const {
  std::vector<nlohmann::ordered_json> objects;
  for (const std::string& line : Lines(out)) {
    try {
      objects.push_back(nlohmann::ordered_json::parse(line));
    } catch (const nlohmann::json::exception& e) {
      // The bad line is left out and the loop goes on, so the result can be shorter than OutLines
      // and its indexes can shift.
      ADD_FAILURE() << "not JSON: " << line << "\n" << e.what();
    }
  }
  return objects;
}

namespace {

// Fills the pipe to its last byte; how many bytes that took.
std::size_t Fill(int writeEnd) {
  std::size_t filled = 0;
  // Nothing reads the pipe yet, so a blocking write would hang once it is full; non-blocking,
  // write returns -1 and ends the loop.
  fcntl(writeEnd, F_SETFL, fcntl(writeEnd, F_GETFL) | O_NONBLOCK);
  const std::string block(4096, '.');
  // On Linux a pipe takes a 4096-byte write whole or not at all, so single bytes are needed to use
  // up the last room.
  for (std::size_t size : {block.size(), std::size_t{1}}) {
    for (ssize_t n; (n = write(writeEnd, block.data(), size)) > 0;)
      filled += static_cast<std::size_t>(n);
  }
  // The flag belongs to the open pipe end, which the program shares after dup2. Left set, its
  // writes would fail at once instead of waiting.
  fcntl(writeEnd, F_SETFL, fcntl(writeEnd, F_GETFL) & ~O_NONBLOCK);
  return filled;
}

BatchResult Run(const std::vector<std::string>& arguments, bool hold, bool full,
                const std::function<void(pid_t, int)>& whileRunning) {
  BatchResult result;
  int outPipe[2];
  int errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe";
    return result;
  }
  const std::size_t filler = full ? Fill(outPipe[1]) : 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
  std::vector<std::string> argv = {SONIVUE_BATCH_PROGRAM};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  // The pointers lead into the strings of argv, so argv must not change from here until the spawn.
  for (std::string& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  pid_t pid = -1;
  const int spawned =
      posix_spawn(&pid, SONIVUE_BATCH_PROGRAM, &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // A pipe reports its end only when no write end is left open; with these copies open the reader
  // thread would never finish.
  close(outPipe[1]);
  close(errPipe[1]);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << SONIVUE_BATCH_PROGRAM;
    close(outPipe[0]);
    close(errPipe[0]);
    return result;
  }
  // Read both pipes on a thread of their own, so that a full pipe never stops the program
  // while the test waits for something on disk.
  std::string* targets[2] = {&result.out, &result.err};
  // The reader thread does not exist yet, so the output stays in the pipe for as long as the
  // callback runs.
  if (hold && whileRunning) whileRunning(pid, outPipe[0]);
  std::thread reader([&] {
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
      if (poll(fds, 2, -1) < 0) break;
      for (int i = 0; i < 2; ++i) {
        // A hang-up sets POLLHUP without being asked for, so any event leads to a read, which
        // returns 0 at the end. Poll skips entries whose fd is -1.
        if (fds[i].fd < 0 || fds[i].revents == 0) continue;
        char buffer[65536];
        const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n <= 0) {
          close(fds[i].fd);
          fds[i].fd = -1;
          --open;
        } else {
          targets[i]->append(buffer, static_cast<std::size_t>(n));
        }
      }
    }
  });
  if (!hold && whileRunning) whileRunning(pid, outPipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // The thread appends to result.out and result.err, so neither may be touched before the join.
  reader.join();
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  // A pipe keeps its order, so the filler dots come out ahead of the program's own output; without
  // filler this erases nothing.
  result.out.erase(0, filler);
  return result;
}

}  // namespace

BatchResult RunBatch(const std::vector<std::string>& arguments,
                     const std::function<void(pid_t)>& whileRunning) {
  return Run(arguments, false, false, [&](pid_t pid, int) {
    if (whileRunning) whileRunning(pid);
  });
}

BatchResult RunBatchHeld(const std::vector<std::string>& arguments,
                         const std::function<void(pid_t, int)>& whileHeld) {
  return Run(arguments, true, false, whileHeld);
}

BatchResult RunBatchBlocked(const std::vector<std::string>& arguments,
                            const std::function<void(pid_t)>& whileBlocked) {
  return Run(arguments, true, true, [&](pid_t pid, int) { whileBlocked(pid); });
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "sonivue-batch-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so `pattern` holds the real folder name
  // afterwards.
  if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp";
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string TempFolder::Put(const std::string& relative, const std::string& bytes) const {
  const std::filesystem::path file = std::filesystem::path(path_) / relative;
  std::filesystem::create_directories(file.parent_path());
  WriteNative(file.string(), bytes);
  return file.string();
}

}  // namespace testing_support
