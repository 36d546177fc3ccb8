// Stopping and starting through scripts/sound-server, which knows the kind of server.
#include "support/test_sound_server.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

extern char** environ;

namespace testing_support {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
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
void GuardServerStart(const std::string& script) {
  SpawnQuietly({"sh", "-c",
                "while kill -0 \"$0\" 2>/dev/null; do sleep 0.2; done; pactl info >/dev/null 2>&1 "
                "|| bash \"$1\" start-service",
                std::to_string(::getpid()), script});
}

}  // namespace

TestSoundServer::TestSoundServer() {
  // start_sound_server exports these; the server's runtime folder is its own, so that
  // nothing here ever reaches the user's server.
  const std::string runtimeDir = Env("XDG_RUNTIME_DIR");
  if (Env("SONIVUE_SOUND_SERVER").empty() || runtimeDir.empty() ||
      Env("SONIVUE_SOUND_DIR") != runtimeDir ||
      Env("PULSE_SERVER") != "unix:" + runtimeDir + "/native")
    return;
  const std::string script = Env("SONIVUE_SOUND_SCRIPT");
  if (!script.empty() && ::access(script.c_str(), R_OK) == 0) script_ = script;
}

TestSoundServer::~TestSoundServer() {
  if (stopped_) Start();
}

bool TestSoundServer::Stop() {
  if (!Found()) return false;
  if (!guarded_) GuardServerStart(script_);
  guarded_ = true;
  stopped_ = true;
  return Run({"bash", script_, "stop-service"}) && !Answers();
}

bool TestSoundServer::Start() {
  if (!Found()) return false;
  // It waits until the server answers with its devices and defaults set.
  if (!Run({"bash", script_, "start-service"})) return false;
  stopped_ = false;
  return true;
}

}  // namespace testing_support
