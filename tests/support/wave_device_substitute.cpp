// The substitute sound card. One mutex guards all of it; callbacks run while it is held,
// which keeps every buffer's return in order whichever thread moves it.
#include "support/wave_device_substitute.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <thread>
#include <utility>

namespace sound {

namespace {

// Stands in for a sound card, so that code written against WaveDeviceSystem runs without hardware.
// OpenIn and OpenOut hand out devices that share one State with the SubstituteWaveDevices object.
// A header goes from AddBuffer or Write into a queue and comes back to its owner through the
// callback. The test moves the queues with ReturnInput and PlayOutput, or a PacingThread inside
// each device does. A device closes only when its queue is empty, so Reset comes before Close. The
// mutex is not recursive, so a callback must not call anything here that locks it.
bool QueueHolds(const std::deque<WaveHeader*>& queue, const WaveHeader* header) {
  return std::find(queue.begin(), queue.end(), header) != queue.end();
}

}  // namespace

// Has room for one open input and one open output, however many names are listed. Held by
// shared_ptr, it lives on while a device or a pacing thread still uses it.
struct SubstituteWaveDevices::State {
  mutable std::mutex mutex;
  std::condition_variable wake;  // ends a pacing thread's sleep when its device closes

  std::vector<std::string> inNames{"Substitute input"};
  std::vector<std::string> outNames{"Substitute output"};
  WaveCaps inCaps, outCaps;
  TestSignal signal;
  Pacing pacing = Pacing::Stepped;
  bool keepWritten = true;
  // A code of 0 means that no failure is armed. Opening and starting clear their code when they
  // report it; failCaps stays until it is set again.
  int failOpenIn = 0, failOpenOut = 0, failCaps = 0, failStart = 0;
  // -1 switches the AddBuffer failure off, 0 makes the next valid call fail, and a positive number
  // counts the successes still to come.
  int addBufferSuccessesLeft = -1;
  int addBufferFailure = 0;

  bool inOpen = false, outOpen = false, started = false;
  WaveFormat inFormat, outFormat;
  WaveCallback inCallback, outCallback;
  std::deque<WaveHeader*> inQueue, outQueue;
  std::uint64_t nextFrame = 0;
  // Counts the buffers that ReturnOneInput filled, not those handed back by Reset, and runs on
  // across openings, while writtenBlocks starts again at each successful OpenOut.
  std::uint64_t returnedInputs = 0;
  std::uint64_t writtenBlocks = 0;
  std::vector<std::vector<std::uint8_t>> written;
  std::vector<std::int16_t> scratch;

  // Each returns whether a buffer moved; the mutex is held.
  bool ReturnOneInput() {
    if (!inOpen || !started || inQueue.empty()) return false;
    WaveHeader* header = inQueue.front();
    inQueue.pop_front();
    Fill(header);
    header->dwBytesRecorded = header->dwBufferLength;
    // Stored after the samples and the byte count, with release order, so a thread that sees
    // kWhdrDone through an acquiring load also sees the data. It comes before the callback, which
    // finds the header already done.
    header->dwFlags.store((header->dwFlags.load() & ~kWhdrInQueue) | kWhdrDone,
                          std::memory_order_release);
    ++returnedInputs;
    inCallback(WaveMessage::InData, header);
    return true;
  }

  bool PlayOneOutput() {
    if (!outOpen || outQueue.empty()) return false;
    WaveHeader* header = outQueue.front();
    outQueue.pop_front();
    header->dwFlags.store((header->dwFlags.load() & ~kWhdrInQueue) | kWhdrDone,
                          std::memory_order_release);
    outCallback(WaveMessage::OutDone, header);
    return true;
  }

  // Fills whole frames only: with 2 channels, a 10-byte buffer holds 10 / 4 = 2 frames, so 8 bytes
  // come from the signal and the last 2 stay zero. Without a signal the buffer is silent, yet
  // nextFrame still moves on by 2.
  void Fill(WaveHeader* header) {
    const int channels = std::max<int>(1, inFormat.channels);
    const std::size_t frames = header->dwBufferLength / (2u * static_cast<unsigned>(channels));
    scratch.assign(frames * static_cast<std::size_t>(channels), 0);
    if (signal && inFormat.bitsPerSample == 16) signal(nextFrame, scratch.data(), frames, channels);
    std::memset(header->lpData, 0, header->dwBufferLength);
    std::memcpy(header->lpData, scratch.data(), scratch.size() * sizeof(std::int16_t));
    nextFrame += frames;
  }

  // Hands buffers back oldest first, neither filled nor with dwBytesRecorded changed. The caller
  // holds the mutex.
  void ReturnAll(std::deque<WaveHeader*>& queue, const WaveCallback& callback, WaveMessage msg) {
    while (!queue.empty()) {
      WaveHeader* header = queue.front();
      queue.pop_front();
      header->dwFlags.store((header->dwFlags.load() & ~kWhdrInQueue) | kWhdrDone,
                            std::memory_order_release);
      callback(msg, header);
    }
  }
};

namespace {

using State = SubstituteWaveDevices::State;
using Pacing = SubstituteWaveDevices::Pacing;

// At 48000 Hz stereo a second takes 48000 * 2 * 2 = 192000 bytes, so 7680 bytes last 40000
// microseconds. The minimum of 1 keeps a zero rate or channel count from dividing by zero.
std::chrono::microseconds BlockDuration(const WaveFormat& format, std::uint32_t bytes) {
  const std::uint64_t bytesPerSecond =
      std::max<std::uint64_t>(1, std::uint64_t{format.sampleRate} * format.channels * 2);
  return std::chrono::microseconds(std::uint64_t{bytes} * 1'000'000 / bytesPerSecond);
}

// Moves one buffer per period (or as fast as buffers come) until its device closes.
class PacingThread {
 public:
  // Stepped pacing starts no thread. Otherwise the thread starts in the body, when stop_ is
  // already initialised although it is declared after thread_.
  PacingThread(std::shared_ptr<State> state, Pacing pacing, bool input) : state_(std::move(state)) {
    if (pacing == Pacing::Stepped) return;
    thread_ = std::thread([this, pacing, input] { Run(pacing, input); });
  }
  ~PacingThread() { Stop(); }

  // Must be called without the mutex, because it takes it and then waits for Run, which needs it
  // to finish. A second call finds nothing to join and returns.
  void Stop() {
    if (!thread_.joinable()) return;
    {
      // Setting stop_ under the mutex keeps the change from falling between Run's look at it and
      // its going to sleep, where the wake-up would be lost.
      std::lock_guard lock(state_->mutex);
      stop_ = true;
    }
    // The input's and the output's threads sleep on the same condition variable, so all are woken
    // and each checks its own stop_.
    state_->wake.notify_all();
    thread_.join();
  }

 private:
  void Run(Pacing pacing, bool input) {
    std::unique_lock lock(state_->mutex);
    auto next = std::chrono::steady_clock::now();
    while (!stop_) {
      const bool moved = input ? state_->ReturnOneInput() : state_->PlayOneOutput();
      if (pacing == Pacing::RealTime) {
        const WaveFormat& format = input ? state_->inFormat : state_->outFormat;
        // The deadline grows from the last deadline, not from the present time, so delays do not
        // add up and a late thread catches up. The step is that of 7680 bytes whatever the
        // header's length, and it is taken even when no buffer was ready.
        next += BlockDuration(format, 7680);
        state_->wake.wait_until(lock, next, [this] { return stop_; });
      } else if (!moved) {
        // Queuing a buffer does not notify, so an empty queue is looked at again after a short
        // sleep, which also frees the mutex for the thread that queues.
        state_->wake.wait_for(lock, std::chrono::microseconds(50), [this] { return stop_; });
      } else {
        // While buffers keep coming there is no sleep, so the mutex is let go here for other
        // threads, including one that wants to set stop_.
        lock.unlock();
        std::this_thread::yield();
        lock.lock();
      }
    }
  }

  std::shared_ptr<State> state_;
  std::thread thread_;
  bool stop_ = false;  // guarded by the state's mutex
};

int PrepareHeader(WaveHeader* header) {
  if (!header || !header->lpData) return kMmInvalidParam;
  header->dwFlags.fetch_or(kWhdrPrepared);
  return kMmNoError;
}

// The caller holds the mutex that guards the queue. A queued header stays prepared; one that was
// never prepared passes without an error.
int UnprepareHeader(WaveHeader* header, const std::deque<WaveHeader*>& queue) {
  if (!header) return kMmInvalidParam;
  if (QueueHolds(queue, header)) return kWaveStillPlaying;
  header->dwFlags.fetch_and(~kWhdrPrepared);
  return kMmNoError;
}

class SubstituteIn : public WaveInDevice {
 public:
  // The pacer takes the pacing mode once, so a later SetPacing leaves an open device as it is.
  explicit SubstituteIn(std::shared_ptr<State> state)
      : state_(state), pacer_(state, state->pacing, true) {}
  // Close refuses while buffers are queued, so Reset empties the queue first. Both can run the
  // callback, so its target must outlive a device that is destroyed unclosed.
  ~SubstituteIn() override {
    if (closed_) return;
    Reset();
    Close();
  }

  int Prepare(WaveHeader* header) override { return PrepareHeader(header); }
  int Unprepare(WaveHeader* header) override {
    std::lock_guard lock(state_->mutex);
    return UnprepareHeader(header, state_->inQueue);
  }
  // Headers refused by the first three checks do not use up the failure countdown. After
  // FailAddBufferAfter(2, code), two valid calls take the count from 2 to 0, the third returns the
  // code and sets -1, and the fourth succeeds. Buffers may be queued before Start.
  int AddBuffer(WaveHeader* header) override {
    std::lock_guard lock(state_->mutex);
    if (!header) return kMmInvalidParam;
    if (!(header->dwFlags.load() & kWhdrPrepared)) return kWaveUnprepared;
    if (QueueHolds(state_->inQueue, header)) return kWaveStillPlaying;
    if (state_->addBufferSuccessesLeft == 0) {
      state_->addBufferSuccessesLeft = -1;
      return state_->addBufferFailure;
    }
    if (state_->addBufferSuccessesLeft > 0) --state_->addBufferSuccessesLeft;
    header->dwFlags.store((header->dwFlags.load() & ~kWhdrDone) | kWhdrInQueue);
    state_->inQueue.push_back(header);
    return kMmNoError;
  }
  int Start() override {
    std::lock_guard lock(state_->mutex);
    // The exchange clears the armed code, so only one Start fails, and it leaves `started` as it
    // was.
    if (const int code = std::exchange(state_->failStart, 0)) return code;
    state_->started = true;
    return kMmNoError;
  }
  // Queued buffers stay where they are and go on in order after the next Start; Reset is what
  // gives them back.
  int Stop() override {
    std::lock_guard lock(state_->mutex);
    state_->started = false;
    return kMmNoError;
  }
  int Reset() override {
    std::lock_guard lock(state_->mutex);
    state_->started = false;
    state_->ReturnAll(state_->inQueue, state_->inCallback, WaveMessage::InData);
    return kMmNoError;
  }
  // The mutex is let go after the checks because pacer_.Stop takes it and joins a thread that
  // needs it. The close message goes out once that thread has ended, so no paced buffer can follow
  // it.
  int Close() override {
    {
      std::lock_guard lock(state_->mutex);
      if (closed_) return kMmInvalidHandle;
      if (!state_->inQueue.empty()) return kWaveStillPlaying;
    }
    pacer_.Stop();
    std::lock_guard lock(state_->mutex);
    closed_ = true;
    state_->inOpen = false;
    state_->started = false;
    state_->inCallback(WaveMessage::InClose, nullptr);
    return kMmNoError;
  }

 private:
  std::shared_ptr<State> state_;
  PacingThread pacer_;
  bool closed_ = false;
};

class SubstituteOut : public WaveOutDevice {
 public:
  explicit SubstituteOut(std::shared_ptr<State> state)
      : state_(state), pacer_(state, state->pacing, false) {}
  ~SubstituteOut() override {
    if (closed_) return;
    Reset();
    Close();
  }

  int Prepare(WaveHeader* header) override { return PrepareHeader(header); }
  int Unprepare(WaveHeader* header) override {
    std::lock_guard lock(state_->mutex);
    return UnprepareHeader(header, state_->outQueue);
  }
  // The block is copied when it is written, not when it is played, so the owner may reuse the
  // buffer later without changing what WrittenBlocks shows. The count rises even when no copies
  // are kept.
  int Write(WaveHeader* header) override {
    std::lock_guard lock(state_->mutex);
    if (!header) return kMmInvalidParam;
    if (!(header->dwFlags.load() & kWhdrPrepared)) return kWaveUnprepared;
    if (QueueHolds(state_->outQueue, header)) return kWaveStillPlaying;
    header->dwFlags.store((header->dwFlags.load() & ~kWhdrDone) | kWhdrInQueue);
    state_->outQueue.push_back(header);
    ++state_->writtenBlocks;
    if (state_->keepWritten)
      state_->written.emplace_back(header->lpData, header->lpData + header->dwBufferLength);
    return kMmNoError;
  }
  // Unplayed blocks come back marked done like played ones, and their copies stay in `written`.
  int Reset() override {
    std::lock_guard lock(state_->mutex);
    state_->ReturnAll(state_->outQueue, state_->outCallback, WaveMessage::OutDone);
    return kMmNoError;
  }
  int Close() override {
    {
      std::lock_guard lock(state_->mutex);
      if (closed_) return kMmInvalidHandle;
      if (!state_->outQueue.empty()) return kWaveStillPlaying;
    }
    // As in the input's Close, the thread is joined with the mutex free.
    pacer_.Stop();
    std::lock_guard lock(state_->mutex);
    closed_ = true;
    state_->outOpen = false;
    state_->outCallback(WaveMessage::OutClose, nullptr);
    return kMmNoError;
  }

 private:
  std::shared_ptr<State> state_;
  PacingThread pacer_;
  bool closed_ = false;
};

// The lower bounds also keep zero channels and a zero rate out of Fill and BlockDuration, which
// both reckon with 2 bytes per sample.
bool FormatUsable(const WaveFormat& format) {
  return format.bitsPerSample == 16 && format.channels >= 1 && format.channels <= 8 &&
         format.sampleRate >= 1000 && format.sampleRate <= 192000;
}

}  // namespace

SubstituteWaveDevices::SubstituteWaveDevices() : state_(std::make_shared<State>()) {}
SubstituteWaveDevices::~SubstituteWaveDevices() = default;

void SubstituteWaveDevices::SetInputs(std::vector<std::string> names) {
  std::lock_guard lock(state_->mutex);
  state_->inNames = std::move(names);
}
void SubstituteWaveDevices::SetOutputs(std::vector<std::string> names) {
  std::lock_guard lock(state_->mutex);
  state_->outNames = std::move(names);
}
void SubstituteWaveDevices::SetCaps(const WaveCaps& inCaps, const WaveCaps& outCaps) {
  std::lock_guard lock(state_->mutex);
  state_->inCaps = inCaps;
  state_->outCaps = outCaps;
}
void SubstituteWaveDevices::SetSignal(TestSignal signal) {
  std::lock_guard lock(state_->mutex);
  state_->signal = std::move(signal);
}
void SubstituteWaveDevices::SetPacing(Pacing pacing) {
  std::lock_guard lock(state_->mutex);
  state_->pacing = pacing;
}
void SubstituteWaveDevices::SetKeepWrittenBlocks(bool keep) {
  std::lock_guard lock(state_->mutex);
  state_->keepWritten = keep;
}
void SubstituteWaveDevices::FailOpenIn(int code) {
  std::lock_guard lock(state_->mutex);
  state_->failOpenIn = code;
}
void SubstituteWaveDevices::FailOpenOut(int code) {
  std::lock_guard lock(state_->mutex);
  state_->failOpenOut = code;
}
void SubstituteWaveDevices::FailCaps(int code) {
  std::lock_guard lock(state_->mutex);
  state_->failCaps = code;
}
void SubstituteWaveDevices::FailStart(int code) {
  std::lock_guard lock(state_->mutex);
  state_->failStart = code;
}
void SubstituteWaveDevices::FailAddBufferAfter(int successes, int code) {
  std::lock_guard lock(state_->mutex);
  state_->addBufferSuccessesLeft = successes;
  state_->addBufferFailure = code;
}

// One lock covers the whole batch, so nothing is queued in between: with 2 buffers queued, a count
// of 5 moves 2 and returns 2.
int SubstituteWaveDevices::ReturnInput(int count) {
  std::lock_guard lock(state_->mutex);
  int moved = 0;
  while (moved < count && state_->ReturnOneInput()) ++moved;
  return moved;
}

// Needs no Start, unlike ReturnInput; it ends early when the queue is empty or the output is
// closed.
int SubstituteWaveDevices::PlayOutput(int count) {
  std::lock_guard lock(state_->mutex);
  int moved = 0;
  while (moved < count && state_->PlayOneOutput()) ++moved;
  return moved;
}

bool SubstituteWaveDevices::InputIsOpen() const {
  std::lock_guard lock(state_->mutex);
  return state_->inOpen;
}
bool SubstituteWaveDevices::OutputIsOpen() const {
  std::lock_guard lock(state_->mutex);
  return state_->outOpen;
}
bool SubstituteWaveDevices::InputStarted() const {
  std::lock_guard lock(state_->mutex);
  return state_->started;
}
int SubstituteWaveDevices::QueuedInputCount() const {
  std::lock_guard lock(state_->mutex);
  return static_cast<int>(state_->inQueue.size());
}
int SubstituteWaveDevices::QueuedOutputCount() const {
  std::lock_guard lock(state_->mutex);
  return static_cast<int>(state_->outQueue.size());
}
std::vector<std::uintptr_t> SubstituteWaveDevices::QueuedInputUsers() const {
  std::lock_guard lock(state_->mutex);
  std::vector<std::uintptr_t> users;
  for (const WaveHeader* header : state_->inQueue) users.push_back(header->dwUser);
  return users;
}
// Still gives the format of the last successful opening after the input has closed.
WaveFormat SubstituteWaveDevices::InputFormat() const {
  std::lock_guard lock(state_->mutex);
  return state_->inFormat;
}
std::uint64_t SubstituteWaveDevices::ReturnedInputCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->returnedInputs;
}
std::uint64_t SubstituteWaveDevices::WrittenBlockCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->writtenBlocks;
}
std::vector<std::vector<std::uint8_t>> SubstituteWaveDevices::WrittenBlocks() const {
  std::lock_guard lock(state_->mutex);
  return state_->written;
}

unsigned SubstituteWaveDevices::InDeviceCount() {
  std::lock_guard lock(state_->mutex);
  return static_cast<unsigned>(state_->inNames.size());
}
unsigned SubstituteWaveDevices::OutDeviceCount() {
  std::lock_guard lock(state_->mutex);
  return static_cast<unsigned>(state_->outNames.size());
}

int SubstituteWaveDevices::InCaps(unsigned index, WaveCaps& caps) {
  std::lock_guard lock(state_->mutex);
  if (state_->failCaps) return state_->failCaps;
  if (index >= state_->inNames.size()) return kMmBadDeviceId;
  // All inputs share one set of caps; only the name depends on the index.
  caps = state_->inCaps;
  caps.szPname = state_->inNames[index];
  return kMmNoError;
}

int SubstituteWaveDevices::OutCaps(unsigned index, WaveCaps& caps) {
  std::lock_guard lock(state_->mutex);
  if (state_->failCaps) return state_->failCaps;
  if (index >= state_->outNames.size()) return kMmBadDeviceId;
  caps = state_->outCaps;
  caps.szPname = state_->outNames[index];
  return kMmNoError;
}

// A bad index is reported first and leaves an armed failure in place. The armed code then wins
// over an unusable format or an input that is already open, and is used up.
int SubstituteWaveDevices::OpenIn(unsigned index, const WaveFormat& format, WaveCallback callback,
                                  std::unique_ptr<WaveInDevice>& device) {
  {
    std::lock_guard lock(state_->mutex);
    if (index >= state_->inNames.size()) return kMmBadDeviceId;
    if (const int code = std::exchange(state_->failOpenIn, 0)) return code;
    if (!FormatUsable(format)) return kWaveBadFormat;
    if (state_->inOpen) return kMmAllocated;
    state_->inOpen = true;
    state_->started = false;
    state_->inFormat = format;
    state_->inCallback = std::move(callback);
    state_->inQueue.clear();
    state_->nextFrame = 0;
    // Sent before `device` is set, so the callback cannot reach the new device yet.
    state_->inCallback(WaveMessage::InOpen, nullptr);
  }
  device = std::make_unique<SubstituteIn>(state_);
  return kMmNoError;
}

int SubstituteWaveDevices::OpenOut(unsigned index, const WaveFormat& format, WaveCallback callback,
                                   std::unique_ptr<WaveOutDevice>& device) {
  {
    std::lock_guard lock(state_->mutex);
    if (index >= state_->outNames.size()) return kMmBadDeviceId;
    if (const int code = std::exchange(state_->failOpenOut, 0)) return code;
    if (!FormatUsable(format)) return kWaveBadFormat;
    if (state_->outOpen) return kMmAllocated;
    state_->outOpen = true;
    state_->outFormat = format;
    state_->outCallback = std::move(callback);
    state_->outQueue.clear();
    // Blocks kept from the previous opening are dropped here, so a test has to read them before it
    // opens the output again.
    state_->written.clear();
    state_->writtenBlocks = 0;
    state_->outCallback(WaveMessage::OutOpen, nullptr);
  }
  device = std::make_unique<SubstituteOut>(state_);
  return kMmNoError;
}

}  // namespace sound
