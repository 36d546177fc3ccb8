// The private test sound server that scripts/sound-server started, stopped and started
// again while a test runs, as a restarted desktop session or a switched headset does.
#pragma once

#include <string>

namespace testing_support {

class TestSoundServer {
 public:
  // Finds the private server through the environment that start_sound_server exports;
  // Found() is false elsewhere, so that no test ever stops the user's own server.
  TestSoundServer();
  // Leaves the server running, whatever the test did; a guard process starts it again
  // should the test crash while it is stopped.
  ~TestSoundServer();
  TestSoundServer(const TestSoundServer&) = delete;
  TestSoundServer& operator=(const TestSoundServer&) = delete;

  bool Found() const { return !script_.empty(); }
  // Ends the server's PulseAudio service (PulseAudio itself, or PipeWire's
  // pipewire-pulse) and waits until it is gone.
  bool Stop();
  // Starts it again on the same socket and waits until it answers with its devices and
  // its defaults set again.
  bool Start();

 private:
  std::string script_;  // scripts/sound-server, which knows how
  bool stopped_ = false;
  bool guarded_ = false;
};

}  // namespace testing_support
