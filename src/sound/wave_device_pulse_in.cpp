// The wave-in device on a libpulse record stream.
#include "sound/wave_device_pulse_in.h"

#include <pulse/stream.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "sound/pulse_connection.h"
#include "sound/pulse_device_stream.h"

namespace sound {

namespace {

// The server hands over about one 40 ms block at a time.
constexpr std::uint32_t kFragmentMs = 40;

}  // namespace

PulseWaveIn::PulseWaveIn(std::string source, const WaveFormat& format, WaveCallback callback)
    : source_(std::move(source)),
      format_(format),
      callback_(std::move(callback)),
      connection_(std::make_unique<PulseConnection>()) {}

PulseWaveIn::~PulseWaveIn() {
  bool closed;
  {
    std::lock_guard lock(mutex_);
    closed = closed_;
  }
  if (!closed) {
    Reset();
    Close();
  }
}

int PulseWaveIn::Open() {
  PulseLock lock(*connection_);
  const int code = OpenDeviceStream(
      *connection_, format_, &PulseWaveIn::StateChanged, this,
      [this](pa_stream* stream, const pa_sample_spec& spec) {
        pa_stream_set_read_callback(stream, &PulseWaveIn::Readable, this);
        pa_buffer_attr attr{};
        attr.maxlength = std::uint32_t(-1);
        attr.fragsize =
            std::uint32_t(pa_usec_to_bytes(pa_usec_t(kFragmentMs) * PA_USEC_PER_MSEC, &spec));
        attr.tlength = attr.prebuf = attr.minreq = std::uint32_t(-1);
        const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
        return pa_stream_connect_record(stream, source_.c_str(), &attr, flags);
      },
      stream_);
  if (code != kMmNoError) {
    std::lock_guard queueLock(mutex_);
    closed_ = true;  // nothing to reset or close
    return code;
  }
  connection_->RunOnLoop([this] { callback_(WaveMessage::InOpen, nullptr); });
  return kMmNoError;
}

int PulseWaveIn::Prepare(WaveHeader* header) {
  return PrepareHeader(header);
}

int PulseWaveIn::Unprepare(WaveHeader* header) {
  std::lock_guard lock(mutex_);
  return UnprepareHeader(queue_, header);
}

int PulseWaveIn::AddBuffer(WaveHeader* header) {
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

int PulseWaveIn::Start() {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return kMmInvalidHandle;
    if (lost_) return kMmNoDriver;
  }
  PulseLock lock(*connection_);
  if (pa_stream_get_state(stream_) != PA_STREAM_READY) return kMmNoDriver;
  running_ = true;
  Cork(false);
  return kMmNoError;
}

int PulseWaveIn::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return kMmInvalidHandle;
  }
  // What the server still delivers after this is dropped: nothing comes back until Start.
  PulseLock lock(*connection_);
  running_ = false;
  Cork(true);
  return kMmNoError;
}

int PulseWaveIn::Reset() {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return kMmInvalidHandle;
  }
  PulseLock lock(*connection_);
  running_ = false;
  Cork(true);
  if (pa_stream_get_state(stream_) == PA_STREAM_READY)
    if (pa_operation* flush = pa_stream_flush(stream_, nullptr, nullptr)) pa_operation_unref(flush);
  connection_->RunOnLoop([this] { ReturnQueued(); });
  return kMmNoError;
}

int PulseWaveIn::Close() {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return kMmInvalidHandle;
    if (!queue_.empty()) return kWaveStillPlaying;
    closed_ = true;
  }
  PulseLock lock(*connection_);
  running_ = false;
  CloseDeviceStream(stream_);
  connection_->RunOnLoop([this] { callback_(WaveMessage::InClose, nullptr); });
  return kMmNoError;
}

void PulseWaveIn::Cork(bool cork) {
  if (pa_stream_get_state(stream_) != PA_STREAM_READY) return;
  if (pa_operation* operation = pa_stream_cork(stream_, cork ? 1 : 0, nullptr, nullptr))
    pa_operation_unref(operation);
}

void PulseWaveIn::StateChanged(pa_stream* stream, void* self) {
  auto* device = static_cast<PulseWaveIn*>(self);
  device->connection_->Signal();
  if (pa_stream_get_state(stream) != PA_STREAM_FAILED) return;
  // The server went away or the device was removed: the buffers come back as after a
  // reset, and queueing them again fails with "no driver", which tells the caller.
  {
    std::lock_guard lock(device->mutex_);
    device->lost_ = true;
  }
  if (!device->running_) return;
  device->running_ = false;
  device->ReturnQueued();
}

void PulseWaveIn::Readable(pa_stream* stream, std::size_t, void* self) {
  auto* device = static_cast<PulseWaveIn*>(self);
  const void* data = nullptr;
  std::size_t length = 0;
  while (pa_stream_peek(stream, &data, &length) == 0 && length > 0) {
    if (device->running_) {
      if (data) {
        device->Capture(static_cast<const std::uint8_t*>(data), length);
      } else {
        // A hole the server left: as long in silence, so that the time stays right.
        const std::vector<std::uint8_t> silence(length,
                                                device->format_.bitsPerSample == 8 ? 0x80 : 0);
        device->Capture(silence.data(), length);
      }
    }
    pa_stream_drop(stream);
  }
}

void PulseWaveIn::ReturnQueued() {
  std::deque<WaveHeader*> returned;
  {
    std::lock_guard lock(mutex_);
    returned.swap(queue_);
    if (!returned.empty()) returned.front()->dwBytesRecorded = filled_;
    filled_ = 0;
  }
  for (WaveHeader* header : returned) {
    MarkDone(header);
    callback_(WaveMessage::InData, header);
  }
}

void PulseWaveIn::Capture(const std::uint8_t* data, std::size_t length) {
  std::vector<WaveHeader*> full;
  {
    std::lock_guard lock(mutex_);
    // Without a buffer to fill (the recorder has fallen more than a ring behind) the rest
    // of the piece is lost.
    while (length > 0 && !queue_.empty()) {
      WaveHeader* header = queue_.front();
      const std::size_t take = std::min<std::size_t>(length, header->dwBufferLength - filled_);
      std::memcpy(header->lpData + filled_, data, take);
      filled_ += static_cast<std::uint32_t>(take);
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
  // Outside the lock, still on the loop's one thread: the order of return stays the order
  // of queueing.
  for (WaveHeader* header : full) {
    MarkDone(header);
    callback_(WaveMessage::InData, header);
  }
}

}  // namespace sound
