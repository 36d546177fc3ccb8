// Stopping by the pid file, starting again with the command line read from /proc.
#include "support/test_sound_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace testing_support {
namespace {

using namespace std::chrono_literals;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

pid_t ServerPid(const std::string& runtimeDir) {
  std::ifstream file(runtimeDir + "/pulse/pid");
  long pid = 0;
  return file >> pid ? pid_t(pid) : -1;
}

// Starts a program with its output discarded (what pactl reports is of no interest, its
// exit code says it all); its pid, or -1.
pid_t SpawnQuietly(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

// Runs a program to its end; true when it exited with 0.
bool Run(std::vector<std::string> args) {
  const pid_t pid = SpawnQuietly(std::move(args));
  if (pid < 0) return false;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Answers() {
  return Run({"pactl", "info"});
}

// A test that crashes while the server is down must not leave it down for the tests
// after it: a small shell waits for this process to end and starts the server when
// nobody did. It keeps stderr, so that the test run waits for it.
void GuardServerStart(const std::vector<std::string>& commandLine) {
  std::vector<std::string> args = {
      "sh", "-c",
      "while kill -0 \"$0\" 2>/dev/null; do sleep 0.2; done; pactl info >/dev/null 2>&1 || "
      "{ \"$@\" && pactl set-default-sink sonivue-out && pactl set-default-source sonivue-in; }",
      std::to_string(::getpid())};
  args.insert(args.end(), commandLine.begin(), commandLine.end());
  SpawnQuietly(std::move(args));
}

}  // namespace

TestSoundServer::TestSoundServer() {
  // start_sound_server exports these three; the server's runtime folder is its own.
  runtimeDir_ = Env("XDG_RUNTIME_DIR");
  if (Env("SONIVUE_SOUND_SERVER").empty() || runtimeDir_.empty() ||
      Env("PULSE_SERVER") != "unix:" + runtimeDir_ + "/native")
    return;
  const pid_t pid = ServerPid(runtimeDir_);
  if (pid <= 0) return;
  std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
  const std::string all{std::istreambuf_iterator<char>(cmdline), {}};
  for (std::size_t at = 0; at < all.size();) {
    const std::size_t end = all.find('\0', at);
    commandLine_.push_back(all.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  if (commandLine_.empty() || commandLine_[0].find("pulseaudio") == std::string::npos)
    commandLine_.clear();
}

TestSoundServer::~TestSoundServer() {
  if (stopped_) Start();
}

bool TestSoundServer::Stop() {
  const pid_t pid = ServerPid(runtimeDir_);
  if (!Found() || pid <= 0) return false;
  if (!guarded_) GuardServerStart(commandLine_);
  guarded_ = true;
  if (::kill(pid, SIGTERM) != 0) return false;
  stopped_ = true;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (::kill(pid, 0) == 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

bool TestSoundServer::Start() {
  if (!Found() || !Run(commandLine_)) return false;  // it daemonizes once it is ready
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!Answers()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  stopped_ = false;
  return Run({"pactl", "set-default-sink", "sonivue-out"}) &&
         Run({"pactl", "set-default-source", "sonivue-in"});
}

}  // namespace testing_support
