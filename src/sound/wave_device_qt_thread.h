// The worker thread of the Qt input devices: an event loop, and calls run on it while the
// caller waits.
#pragma once

#include <QObject>
#include <QThread>
#include <functional>
#include <memory>

namespace sound {

// One device's place on a worker thread. The thread itself outlives the device: all
// inputs share one until the program ends. Qt's PulseAudio back end
// lives on the thread that first opened a stream, and gets in touch with a sound server
// that was gone only from there, through that thread's event loop.
class DeviceThread {
 public:
  DeviceThread();
  ~DeviceThread();
  DeviceThread(const DeviceThread&) = delete;
  DeviceThread& operator=(const DeviceThread&) = delete;

  // Runs `call` on the worker thread and returns when it has run. Never call it from the
  // worker thread itself (a device callback calling back into its device).
  void Run(const std::function<void()>& call);

 private:
  QThread* thread_;                   // shared, not owned
  std::unique_ptr<QObject> context_;  // lives on the thread
};

}  // namespace sound
