// The data handler: one pass for every input buffer the device hands back, run on a
// worker thread of its own that the device callback wakes, in the order the buffers came.
//
// Lock order: the pass lock (HoldPasses) before the queue lock; never the other way.
// - A pass holds the pass lock from its start to its end. The window's thread holds it
//   while it opens or closes a device or starts or stops a take, so that no block reaches
//   a closed file and no buffer is touched after it was freed.
// - The device callback takes the queue lock only. So a device that calls back from
//   inside Reset or Close, which run with the pass lock held, cannot deadlock.
// - The worker lets go of the queue lock before it waits for the pass lock.
// - No box is shown with either lock held: a box that waits for the user would hold up
//   the passes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "sound/wave_device.h"

namespace recorder {

// How long the passes took since the input opened (lock waits included).
struct PassTimes {
  std::uint64_t passes = 0;
  double averageMicroseconds = 0;
  double longestMicroseconds = 0;
};

class DataHandler {
 public:
  DataHandler() = default;
  ~DataHandler();
  DataHandler(const DataHandler&) = delete;
  DataHandler& operator=(const DataHandler&) = delete;

  // The worker: the input's opening starts it, its closing ends it. Start with the passes
  // held; Stop without (the worker may be waiting for them).
  void Start();
  void Stop();

  // The input callback: this buffer has come back from the device.
  void BufferReturned(sound::WaveHeader* header);

  // No pass runs while the caller holds this.
  [[nodiscard]] std::unique_lock<std::mutex> HoldPasses();
  // With the passes held: the passes of buffers that came back and still wait, now (the
  // closing input, after its reset, before the buffers are freed).
  void RunWaitingPasses(const std::unique_lock<std::mutex>& held);

  // Until every returned buffer has had its pass.
  void WaitUntilIdle();
  PassTimes Times();

 private:
  void WorkerLoop();
  // One pass; the passes are held.
  void WRdataHandler(sound::WaveHeader* returned);
  // Whether `returned` is the buffer the device had longest: they come back in the order
  // they were queued.
  bool CameInOrder(const sound::WaveHeader* returned) const;
  void WriteHeldBlock(int block);
  // Closes the running take with the lengths of what reached it.
  void EndTake();
  // The input cannot go on (gone, or its buffers came back out of order): the take is
  // kept, and the window hears of it once, with `notification`.
  void InputEnded(int notification);

  std::mutex passLock_;
  // Guarded by passLock_.
  // Set when a pass sent and wrote its held block but could not queue it again: the retry
  // in the next pass must not send or write that block a second time.
  bool heldBlockHandled_ = false;
  bool inputEnded_ = false;
  bool outOfOrder_ = false;  // from then on the ring's count is not trusted: no more passes

  std::mutex queueLock_;
  std::condition_variable queueChanged_;
  // Guarded by queueLock_.
  std::deque<sound::WaveHeader*> returned_;
  int running_ = 0;  // passes taken off the queue and not finished
  bool stop_ = false;
  std::uint64_t passes_ = 0;
  std::chrono::nanoseconds total_{0}, longest_{0};

  std::thread worker_;  // started and joined on the window's thread
};

// The recorder's data handler, fed by the input's callback.
extern DataHandler Handler;

}  // namespace recorder
