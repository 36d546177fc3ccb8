// The worker thread of one Qt device: an event loop, and calls run on it while the
// caller waits.
#pragma once

#include <QObject>
#include <QThread>
#include <functional>
#include <memory>

namespace sound {

class DeviceThread {
 public:
  DeviceThread();
  ~DeviceThread();  // ends the loop and joins
  DeviceThread(const DeviceThread&) = delete;
  DeviceThread& operator=(const DeviceThread&) = delete;

  // Runs `call` on the worker thread and returns when it has run. Never call it from the
  // worker thread itself (a device callback calling back into its device).
  void Run(const std::function<void()>& call);

 private:
  QThread thread_;
  std::unique_ptr<QObject> context_;
};

}  // namespace sound
