// The Qt input device.
#include <QAudioSource>
#include <algorithm>
#include <cstring>

#include "sound/wave_device_qt_devices.h"

namespace sound {

namespace {

bool Holds(const std::deque<WaveHeader*>& queue, const WaveHeader* header) {
  return std::find(queue.begin(), queue.end(), header) != queue.end();
}

void MarkReturned(WaveHeader* header) {
  header->dwFlags.store((header->dwFlags.load() & ~kWhdrInQueue) | kWhdrDone,
                        std::memory_order_release);
}

}  // namespace

class QtWaveIn::Sink : public QIODevice {
 public:
  explicit Sink(QtWaveIn* device) : device_(device) { open(QIODevice::WriteOnly); }
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 length) override {
    device_->Capture(data, length);
    return length;
  }

 private:
  QtWaveIn* device_;
};

QtWaveIn::QtWaveIn(const QAudioDevice& device, const QAudioFormat& format, WaveCallback callback)
    : device_(device), format_(format), callback_(std::move(callback)) {}

QtWaveIn::~QtWaveIn() {
  if (closed_) return;
  Reset();
  Close();
}

int QtWaveIn::Open() {
  thread_.Run([this] {
    sink_ = std::make_unique<Sink>(this);
    source_ = std::make_unique<QAudioSource>(device_, format_);
    // About one block per delivery: the pieces still vary, the buffers are cut here.
    source_->setBufferSize(static_cast<qsizetype>(format_.bytesForDuration(40'000)));
    // A source that stops without being asked has lost its device or sound server.
    QObject::connect(
        source_.get(), &QAudioSource::stateChanged, sink_.get(), [this](QAudio::State state) {
          if (running_ && state == QAudio::StoppedState && source_->error() != QAudio::NoError)
            Lost();
        });
    callback_(WaveMessage::InOpen, nullptr);
  });
  return kMmNoError;
}

int QtWaveIn::Prepare(WaveHeader* header) {
  if (!header || !header->lpData) return kMmInvalidParam;
  header->dwFlags.fetch_or(kWhdrPrepared);
  return kMmNoError;
}

int QtWaveIn::Unprepare(WaveHeader* header) {
  std::lock_guard lock(mutex_);
  if (!header) return kMmInvalidParam;
  if (Holds(queue_, header)) return kWaveStillPlaying;
  header->dwFlags.fetch_and(~kWhdrPrepared);
  return kMmNoError;
}

int QtWaveIn::AddBuffer(WaveHeader* header) {
  std::lock_guard lock(mutex_);
  if (closed_) return kMmInvalidHandle;
  if (lost_) return kMmNoDriver;
  if (!header || !header->lpData || header->dwBufferLength == 0) return kMmInvalidParam;
  if (!(header->dwFlags.load() & kWhdrPrepared)) return kWaveUnprepared;
  if (Holds(queue_, header)) return kWaveStillPlaying;
  header->dwBytesRecorded = 0;
  header->dwFlags.store((header->dwFlags.load() & ~kWhdrDone) | kWhdrInQueue);
  queue_.push_back(header);
  return kMmNoError;
}

int QtWaveIn::Start() {
  if (closed_) return kMmInvalidHandle;
  int code = kMmNoError;
  thread_.Run([this, &code] {
    {
      std::lock_guard lock(mutex_);
      if (lost_) {
        code = kMmNoDriver;
        return;
      }
    }
    source_->start(sink_.get());
    // Qt's fatal error here means that it has no connection to the sound server.
    if (source_->error() == QAudio::FatalError)
      code = kMmNoDriver;
    else if (source_->error() != QAudio::NoError)
      code = kMmError;
    running_ = code == kMmNoError;
  });
  return code;
}

int QtWaveIn::Stop() {
  if (closed_) return kMmInvalidHandle;
  thread_.Run([this] {
    running_ = false;
    source_->stop();
  });
  return kMmNoError;
}

int QtWaveIn::Reset() {
  if (closed_) return kMmInvalidHandle;
  thread_.Run([this] {
    running_ = false;
    source_->stop();
    ReturnQueued();
  });
  return kMmNoError;
}

void QtWaveIn::ReturnQueued() {
  std::deque<WaveHeader*> returned;
  {
    std::lock_guard lock(mutex_);
    returned.swap(queue_);
    if (!returned.empty()) returned.front()->dwBytesRecorded = filled_;
    filled_ = 0;
  }
  for (WaveHeader* header : returned) {
    MarkReturned(header);
    callback_(WaveMessage::InData, header);
  }
}

void QtWaveIn::Lost() {
  running_ = false;
  {
    std::lock_guard lock(mutex_);
    lost_ = true;
  }
  // The buffers come back as after a reset; queueing them again fails with "no driver",
  // which tells the caller that the input has gone.
  ReturnQueued();
}

int QtWaveIn::Close() {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return kMmInvalidHandle;
    if (!queue_.empty()) return kWaveStillPlaying;
    closed_ = true;
  }
  thread_.Run([this] {
    source_.reset();
    sink_.reset();
    callback_(WaveMessage::InClose, nullptr);
  });
  return kMmNoError;
}

void QtWaveIn::Capture(const char* data, qint64 length) {
  std::vector<WaveHeader*> full;
  {
    std::lock_guard lock(mutex_);
    while (length > 0) {
      if (queue_.empty()) {
        // No buffer to fill: the recorder has fallen more than a ring behind.
        droppedBytes_ += static_cast<std::uint64_t>(length);
        break;
      }
      WaveHeader* header = queue_.front();
      const auto take =
          static_cast<std::uint32_t>(std::min<qint64>(length, header->dwBufferLength - filled_));
      std::memcpy(header->lpData + filled_, data, take);
      filled_ += take;
      data += take;
      length -= take;
      if (filled_ == header->dwBufferLength) {
        header->dwBytesRecorded = filled_;
        filled_ = 0;
        queue_.pop_front();
        full.push_back(header);
      }
    }
  }
  // Outside the lock, still on this one thread: the order of return stays the order of
  // queueing.
  for (WaveHeader* header : full) {
    MarkReturned(header);
    callback_(WaveMessage::InData, header);
  }
}

}  // namespace sound
