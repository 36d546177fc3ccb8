// The program's playback connection to the sound server (PulseAudio, or PipeWire through
// pipewire-pulse): libpulse's threaded main loop and one context, made anew after the
// server went away, so that a play after a restarted server finds it at once.
#pragma once

#include <pulse/context.h>
#include <pulse/thread-mainloop.h>

#include <chrono>
#include <cstdint>
#include <functional>

namespace sound {

class PulseConnection {
 public:
  PulseConnection();  // starts the loop's thread
  ~PulseConnection();
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  // Everything below, and every call on a stream of this connection, under the lock.
  void Lock();
  void Unlock();
  // Gives up the lock until a callback of the loop signals.
  void Wait();
  // From a callback of the loop: wakes whoever waits.
  void Signal();
  // Runs `call` on the loop's thread and returns when it has run; under the lock, never
  // from the loop's thread.
  void RunOnLoop(const std::function<void()>& call);

  // A context that is ready, connecting anew when there is none; nullptr when no server
  // answers within `limit`.
  pa_context* ReadyContext(std::chrono::milliseconds limit);
  // The error of the last failed call on the context.
  int LastError() const;
  // Counts the contexts made: streams of an earlier one died with it.
  std::uint64_t Generation() const { return generation_; }

 private:
  static void StateChanged(pa_context* context, void* self);
  void Drop();

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  int lastError_ = 0;
  std::uint64_t generation_ = 0;
};

// Holds the lock for a scope.
class PulseLock {
 public:
  explicit PulseLock(PulseConnection& connection) : connection_(connection) { connection_.Lock(); }
  ~PulseLock() { connection_.Unlock(); }
  PulseLock(const PulseLock&) = delete;
  PulseLock& operator=(const PulseLock&) = delete;

 private:
  PulseConnection& connection_;
};

}  // namespace sound
