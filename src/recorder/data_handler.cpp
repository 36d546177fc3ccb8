// The data handler and its worker thread.
#include "recorder/data_handler.h"

#include <algorithm>
#include <stdexcept>

#include "recorder/device_rings.h"
#include "recorder/level_meter.h"
#include "recorder/rec_state.h"
#include "recorder/recording_file.h"
#include "recorder/recording_format.h"

namespace recorder {

DataHandler Handler;

DataHandler::~DataHandler() {
  Stop();
}

void DataHandler::Start() {
  if (worker_.joinable()) return;
  {
    std::lock_guard lock(queueLock_);
    stop_ = false;
    returned_.clear();
    passes_ = 0;
    total_ = longest_ = std::chrono::nanoseconds{0};
  }
  heldBlockHandled_ = false;
  inputEnded_ = false;
  outOfOrder_ = false;
  worker_ = std::thread([this] { WorkerLoop(); });
}

void DataHandler::Stop() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard lock(queueLock_);
    stop_ = true;
  }
  queueChanged_.notify_all();
  worker_.join();
}

void DataHandler::BufferReturned(sound::WaveHeader* header) {
  {
    std::lock_guard lock(queueLock_);
    returned_.push_back(header);
  }
  queueChanged_.notify_all();
}

std::unique_lock<std::mutex> DataHandler::HoldPasses() {
  return std::unique_lock(passLock_);
}

void DataHandler::RunWaitingPasses(const std::unique_lock<std::mutex>& held) {
  if (held.mutex() != &passLock_ || !held.owns_lock())
    throw std::logic_error("RunWaitingPasses without the passes held");
  std::unique_lock lock(queueLock_);
  while (!returned_.empty()) {
    sound::WaveHeader* returned = returned_.front();
    returned_.pop_front();
    lock.unlock();
    WRdataHandler(returned);
    lock.lock();
  }
  queueChanged_.notify_all();
}

void DataHandler::WaitUntilIdle() {
  std::unique_lock lock(queueLock_);
  queueChanged_.wait(lock, [&] { return returned_.empty() && running_ == 0; });
}

PassTimes DataHandler::Times() {
  std::lock_guard lock(queueLock_);
  PassTimes times;
  times.passes = passes_;
  if (passes_ > 0)
    times.averageMicroseconds =
        std::chrono::duration<double, std::micro>(total_).count() / double(passes_);
  times.longestMicroseconds = std::chrono::duration<double, std::micro>(longest_).count();
  return times;
}

void DataHandler::WorkerLoop() {
  std::unique_lock lock(queueLock_);
  for (;;) {
    queueChanged_.wait(lock, [&] { return stop_ || !returned_.empty(); });
    if (returned_.empty()) return;
    sound::WaveHeader* returned = returned_.front();
    returned_.pop_front();
    ++running_;
    lock.unlock();
    const auto start = std::chrono::steady_clock::now();
    {
      std::lock_guard passes(passLock_);
      WRdataHandler(returned);
    }
    const auto took = std::chrono::steady_clock::now() - start;
    lock.lock();
    ++passes_;
    total_ += took;
    longest_ = std::max<std::chrono::nanoseconds>(longest_, took);
    --running_;
    queueChanged_.notify_all();
  }
}

void DataHandler::WRdataHandler(sound::WaveHeader* returned) {
  if (!RecState.InputOpen) {
    // The input is closing: the buffers that come back are only counted off. Their
    // headers may be freed already; they are not looked at.
    while (InQueued > 0) {
      --InQueued;
      InPos = static_cast<std::uint8_t>((InPos + 1) % kRingSize);
    }
    return;
  }
  if (outOfOrder_ || !CameInOrder(returned)) {
    // Which block follows which is no longer known: nothing more is sent, written or
    // queued, so that no take holds its blocks in the wrong order.
    outOfOrder_ = true;
    if (InQueued > 0) --InQueued;
    InputEnded(kNotifyBuffersOutOfOrder);
    return;
  }
  const int block = InPos;
  if (!heldBlockHandled_) {
    if (RecState.OutputOpen) WRmonitorBuffer(block);
    if (RecState.Recording) WriteHeldBlock(block);
  }
  const int code = WRaddBuffer();
  // The returned buffer has left the device whether or not the held one went back.
  --InQueued;
  heldBlockHandled_ = code != 0;
  if (code == sound::kMmNoDriver) InputEnded(kNotifyInputLost);
  if (code != 0) return;
  WRmeasureLevels(returned->lpData);
}

bool DataHandler::CameInOrder(const sound::WaveHeader* returned) const {
  // The buffers with the device are the InQueued ones queued before InPos, oldest first.
  if (InQueued == 0) return false;
  const int oldest = (InPos + kRingSize - InQueued) % kRingSize;
  return returned == WaveInDev.Headers[static_cast<std::size_t>(oldest)].get();
}

void DataHandler::WriteHeldBlock(int block) {
  const int code = WFwriteBuffer(RecFile, WaveInDev.Buffers[static_cast<std::size_t>(block)].get());
  if (code != 0) {
    // A take with a gap would be untrue, and one that only seems to go on (a full disk)
    // loses all that follows: it ends here with what reached the file, and the window
    // hears of it once. The input goes on; the meters still show the signal.
    BlocksNotWritten.fetch_add(1);
    EndTake();
    PostNotify(kNotifyBlockWriteFailed, static_cast<std::uintptr_t>(code));
    return;
  }
  if (BlocksWritten.fetch_add(1) + 1 >= kMaxRecordingBlocks) {
    EndTake();
    PostNotify(kNotifyLimitReached, 0);
  }
}

void DataHandler::EndTake() {
  RecState.Recording = false;
  CloseRecordingFile(BlocksWritten);
}

// The running take is closed here and now, so that it is kept whatever the window does
// next; the window hears of it once and switches off.
void DataHandler::InputEnded(int notification) {
  if (inputEnded_) return;
  inputEnded_ = true;
  const bool tookTake = RecState.Recording;
  if (tookTake) EndTake();
  PostNotify(notification, tookTake ? 1 : 0);
}

}  // namespace recorder
