// The Qt output device.
#include <QAudioSink>
#include <algorithm>
#include <cstring>

#include "sound/wave_device_qt_devices.h"

namespace sound {

namespace {

bool Holds(const std::deque<WaveHeader*>& queue, const WaveHeader* header) {
  return std::find(queue.begin(), queue.end(), header) != queue.end();
}

// Both flags change in a single store, so no reader finds the block both queued and done. Release
// order makes earlier writes visible to a thread that loads the flag with acquire.
void MarkDone(WaveHeader* header) {
  header->dwFlags.store((header->dwFlags.load() & ~kWhdrInQueue) | kWhdrDone,
                        std::memory_order_release);
}

}  // namespace

class QtWaveOut::Source : public QIODevice {
 public:
  explicit Source(QtWaveOut* device) : device_(device) { open(QIODevice::ReadOnly); }
  bool isSequential() const override { return true; }
  // Never at its end: the sink keeps pulling, and gets silence while nothing is queued.
  qint64 bytesAvailable() const override { return 1 << 20; }

 protected:
  // The sink's reads end up in Pull, which takes the bytes straight from the queued blocks.
  qint64 readData(char* data, qint64 length) override { return device_->Pull(data, length); }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QtWaveOut* device_;
};

QtWaveOut::QtWaveOut(const QAudioDevice& device, const QAudioFormat& format, WaveCallback callback)
    : device_(device),
      format_(format),
      callback_(std::move(callback)),
      thread_(DeviceThread::Kind::Output) {}

// Reset has to come first: Close refuses while blocks are queued. After a failed Open `closed_` is
// already set, and neither call is made.
QtWaveOut::~QtWaveOut() {
  if (closed_) return;
  Reset();
  Close();
}

int QtWaveOut::Open() {
  int code = kMmNoError;
  thread_.Run([this, &code] {
    source_ = std::make_unique<Source>(this);
    sink_ = std::make_unique<QAudioSink>(device_, format_);
    // Three to four 40 ms blocks: smaller buffers underrun audibly.
    sink_->setBufferSize(static_cast<qsizetype>(format_.bytesForDuration(160'000)));
    sink_->start(source_.get());
    if (sink_->error() != QAudio::NoError) {
      code = kMmError;
      return;
    }
    callback_(WaveMessage::OutOpen, nullptr);
  });
  // The sink goes before the source it reads from, on the thread that made both. `closed_` then
  // keeps later calls away from the null pointers.
  if (code != kMmNoError) {
    thread_.Run([this] {
      sink_.reset();
      source_.reset();
    });
    closed_ = true;
  }
  return code;
}

int QtWaveOut::Prepare(WaveHeader* header) {
  if (!header || !header->lpData) return kMmInvalidParam;
  header->dwFlags.fetch_or(kWhdrPrepared);
  return kMmNoError;
}

int QtWaveOut::Unprepare(WaveHeader* header) {
  std::lock_guard lock(mutex_);
  if (!header) return kMmInvalidParam;
  if (Holds(queue_, header)) return kWaveStillPlaying;
  header->dwFlags.fetch_and(~kWhdrPrepared);
  return kMmNoError;
}

// The block is queued by pointer, so header and data must stay in place until OutDone.
int QtWaveOut::Write(WaveHeader* header) {
  std::lock_guard lock(mutex_);
  if (closed_) return kMmInvalidHandle;
  if (!header || !header->lpData) return kMmInvalidParam;
  if (!(header->dwFlags.load() & kWhdrPrepared)) return kWaveUnprepared;
  if (Holds(queue_, header)) return kWaveStillPlaying;
  header->dwFlags.store((header->dwFlags.load() & ~kWhdrDone) | kWhdrInQueue);
  queue_.push_back(header);
  return kMmNoError;
}

// The queue is emptied under the lock, but the callbacks run after it is released. They run on the
// worker thread while the caller waits in Run, so a callback must not wait for the caller.
int QtWaveOut::Reset() {
  if (closed_) return kMmInvalidHandle;
  thread_.Run([this] {
    std::deque<WaveHeader*> returned;
    {
      std::lock_guard lock(mutex_);
      returned.swap(queue_);
      // A half-played block is dropped, so the next one must start at its first byte.
      played_ = 0;
    }
    for (WaveHeader* header : returned) {
      MarkDone(header);
      callback_(WaveMessage::OutDone, header);
    }
  });
  return kMmNoError;
}

int QtWaveOut::Close() {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return kMmInvalidHandle;
    if (!queue_.empty()) return kWaveStillPlaying;
    // Set under the same lock as the check for an empty queue, so no Write can slip a block in
    // between.
    closed_ = true;
  }
  thread_.Run([this] {
    sink_->stop();
    sink_.reset();
    source_.reset();
    callback_(WaveMessage::OutClose, nullptr);
  });
  return kMmNoError;
}

// One request may span blocks: 1000 bytes from two blocks of 600 take all of the first and 400 of
// the second, leaving `played_` at 400 and the first block done.
qint64 QtWaveOut::Pull(char* data, qint64 length) {
  std::vector<WaveHeader*> done;
  qint64 given = 0;
  {
    std::lock_guard lock(mutex_);
    while (given < length && !queue_.empty()) {
      WaveHeader* header = queue_.front();
      const auto take = static_cast<std::uint32_t>(
          std::min<qint64>(length - given, header->dwBufferLength - played_));
      std::memcpy(data + given, header->lpData + played_, take);
      played_ += take;
      given += take;
      // A block of length zero also ends here, with nothing copied.
      if (played_ == header->dwBufferLength) {
        played_ = 0;
        queue_.pop_front();
        done.push_back(header);
      }
    }
  }
  // Silence for what is missing (whole frames), so the sink does not stall.
  if (given < length) {
    std::memset(data + given, 0, static_cast<std::size_t>(length - given));
    given = length;
  }
  // Done means copied to the sink, not yet heard. The lock is free by now, so the callback may
  // call Write, which takes it.
  for (WaveHeader* header : done) {
    MarkDone(header);
    callback_(WaveMessage::OutDone, header);
  }
  return given;
}

}  // namespace sound
