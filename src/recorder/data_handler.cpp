// The data handler and its worker thread.
#include "recorder/data_handler.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "recorder/level_meter.h"
#include "recorder/rec_state.h"
#include "recorder/recorder_devices.h"
#include "recorder/recording_file.h"

namespace recorder {

std::atomic<std::uint32_t> MonitorBlocksDropped{0};

namespace {

// The worker's queue has its own lock: the device callback only ever takes this one.
struct PassQueue {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<sound::WaveHeader*> returned;
  int running = 0;  // passes taken off the queue and not finished
  bool stop = false;
  std::thread thread;
  std::uint64_t passes = 0;
  std::chrono::nanoseconds total{0}, longest{0};
};

PassQueue& Queue() {
  static PassQueue queue;
  return queue;
}

// Set when a pass sent and wrote its held block but could not queue it again: the retry
// in the next pass must not send or write that block a second time.
bool heldBlockHandled = false;
// Set when the input has gone since it was opened: it is reported once.
bool inputGone = false;

void WorkerLoop() {
  PassQueue& q = Queue();
  std::unique_lock lock(q.mutex);
  for (;;) {
    q.changed.wait(lock, [&] { return q.stop || !q.returned.empty(); });
    if (q.returned.empty()) return;
    q.returned.pop_front();
    ++q.running;
    lock.unlock();
    const auto start = std::chrono::steady_clock::now();
    {
      std::lock_guard recorderLock(RecorderLock());
      WRdataHandler();
    }
    const auto took = std::chrono::steady_clock::now() - start;
    lock.lock();
    ++q.passes;
    q.total += took;
    q.longest = std::max<std::chrono::nanoseconds>(q.longest, took);
    --q.running;
    q.changed.notify_all();
  }
}

void WriteHeldBlock(int block) {
  const int code = WFwriteBuffer(RecFile, WaveInDev.Buffers[static_cast<std::size_t>(block)].get());
  if (code != 0) {
    // One box per recording; a full disk would otherwise raise one for every block.
    if (BlocksNotWritten.fetch_add(1) == 0)
      PostNotify(kNotifyBlockWriteFailed, static_cast<std::uintptr_t>(code));
    return;
  }
  if (BlocksWritten.fetch_add(1) + 1 >= kMaxRecordingBlocks) {
    // Beyond this the data length no longer reads as a signed 32-bit count.
    RecState.Recording = false;
    WFcloseFileOld(RecFile, kBlockBytes * BlocksWritten);
    PostNotify(kNotifyLimitReached, 0);
  }
}

// The input has gone (the sound server stopped, the device was pulled): the running take
// is closed here and now with the lengths of what reached it, so that it is kept whatever
// the window does next; the window hears of it once and switches off.
void InputGone() {
  if (inputGone) return;
  inputGone = true;
  const bool tookTake = RecState.Recording;
  if (tookTake) {
    RecState.Recording = false;
    WFcloseFileOld(RecFile, kBlockBytes * BlocksWritten);
  }
  PostNotify(kNotifyInputLost, tookTake ? 1 : 0);
}

}  // namespace

void StartDataHandler() {
  PassQueue& q = Queue();
  if (q.thread.joinable()) return;
  {
    std::lock_guard lock(q.mutex);
    q.stop = false;
    q.returned.clear();
    q.passes = 0;
    q.total = q.longest = std::chrono::nanoseconds{0};
  }
  heldBlockHandled = false;
  inputGone = false;
  q.thread = std::thread(WorkerLoop);
}

void StopDataHandler() {
  PassQueue& q = Queue();
  if (!q.thread.joinable()) return;
  {
    std::lock_guard lock(q.mutex);
    q.stop = true;
  }
  q.changed.notify_all();
  q.thread.join();
}

void QueueDataPass(sound::WaveHeader* returned) {
  PassQueue& q = Queue();
  {
    std::lock_guard lock(q.mutex);
    q.returned.push_back(returned);
  }
  q.changed.notify_all();
}

void RunQueuedPassesLocked() {
  PassQueue& q = Queue();
  std::unique_lock lock(q.mutex);
  while (!q.returned.empty()) {
    q.returned.pop_front();
    lock.unlock();
    WRdataHandler();
    lock.lock();
  }
  q.changed.notify_all();
}

void WaitForDataHandler() {
  PassQueue& q = Queue();
  std::unique_lock lock(q.mutex);
  q.changed.wait(lock, [&] { return q.returned.empty() && q.running == 0; });
}

PassTimes DataHandlerPassTimes() {
  PassQueue& q = Queue();
  std::lock_guard lock(q.mutex);
  PassTimes times;
  times.passes = q.passes;
  if (q.passes > 0)
    times.averageMicroseconds =
        std::chrono::duration<double, std::micro>(q.total).count() / double(q.passes);
  times.longestMicroseconds = std::chrono::duration<double, std::micro>(q.longest).count();
  return times;
}

}  // namespace recorder

void WRdataHandler() {
  using namespace recorder;
  if (!RecState.InputOpen) {
    // The input is closing: the buffers that come back are only counted off.
    while (InQueued > 0) {
      --InQueued;
      InPos = static_cast<std::uint8_t>((InPos + 1) % kRingSize);
    }
    return;
  }
  const int block = InPos;
  if (!heldBlockHandled) {
    if (RecState.OutputOpen) WRmonitorBuffer(block);
    if (RecState.Recording) WriteHeldBlock(block);
  }
  const int code = WRaddBuffer();
  // The returned buffer has left the device whether or not the held one went back.
  if (InQueued > 0) --InQueued;
  heldBlockHandled = code != 0;
  if (code == sound::kMmNoDriver) InputGone();
  if (code != 0) return;
  WRmeasureLevels(WaveInDev.Buffers[InPos].get());
}

int WRmonitorBuffer(int block) {
  using namespace recorder;
  sound::WaveHeader* header = WaveOutDev.Headers[OutPos].get();
  std::uint8_t* target = WaveOutDev.Buffers[OutPos].get();
  if (!header || !target || !WaveOutDev.Handle) return sound::kMmInvalidHandle;
  // An output running behind still owns this block: drop one monitor block rather than
  // overwrite one that is playing.
  if (header->dwFlags.load(std::memory_order_acquire) & sound::kWhdrInQueue) {
    ++MonitorBlocksDropped;
    return sound::kWaveStillPlaying;
  }
  std::memcpy(target, WaveInDev.Buffers[static_cast<std::size_t>(block)].get(), kBlockBytes);
  header->dwFlags = sound::kWhdrPrepared;
  const int code = WaveOutDev.Handle->Write(header);
  OutPos = static_cast<std::uint8_t>((OutPos + 1) % kRingSize);
  return code;
}
