// The overview's envelope computed on a thread of its own, so that the window never waits
// for a long file: started with the file, read by the window as it fills, cancelled and
// joined when another file is selected.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "wavefile/envelope.h"

namespace mainwindow {

class OverviewJob {
 public:
  // Starts at once; `envelope` is filled from `source`. `onDone` is called on the worker
  // thread once Done() holds, unless the job was cancelled first.
  OverviewJob(wavefile::EnvelopeSource source, std::shared_ptr<wavefile::Envelope> envelope,
              std::function<void()> onDone = {});
  // Cancels and waits for the thread: it stops at the end of the block it reads.
  ~OverviewJob();
  OverviewJob(const OverviewJob&) = delete;
  OverviewJob& operator=(const OverviewJob&) = delete;

  bool Done() const { return done_.load(std::memory_order_acquire); }
  // ComputeEnvelope's result, once Done().
  int Result() const { return result_.load(std::memory_order_acquire); }

 private:
  std::shared_ptr<wavefile::Envelope> envelope_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> done_{false};
  std::atomic<int> result_{0};
  std::thread thread_;
};

}  // namespace mainwindow
