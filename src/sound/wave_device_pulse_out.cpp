// The wave-out device on a libpulse playback stream.
#include "sound/wave_device_pulse_out.h"

#include <pulse/stream.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "sound/pulse_connection.h"
#include "sound/pulse_device_stream.h"

namespace sound {

namespace {

// Three to four 40 ms blocks in the server: smaller queues underrun audibly.
constexpr std::uint32_t kQueueMs = 160;

}  // namespace

PulseWaveOut::PulseWaveOut(std::string sink, const WaveFormat& format, WaveCallback callback)
    : sink_(std::move(sink)),
      format_(format),
      callback_(std::move(callback)),
      connection_(std::make_unique<PulseConnection>()) {}

// Reset comes first because Close refuses while blocks are queued. Both run the callback, so
// whatever it refers to must still exist here. The mutex is released before, since both calls lock
// it themselves.
PulseWaveOut::~PulseWaveOut() {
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

int PulseWaveOut::Open() {
  PulseLock lock(*connection_);
  const int code = OpenDeviceStream(
      *connection_, format_, &PulseWaveOut::StateChanged, this,
      [this](pa_stream* stream, const pa_sample_spec& spec) {
        pa_stream_set_write_callback(stream, &PulseWaveOut::Writable, this);
        pa_buffer_attr attr{};
        attr.maxlength = std::uint32_t(-1);
        // For 44100 Hz, stereo, 16 bits: 176400 bytes a second * 0.16 s = 28224 bytes.
        attr.tlength =
            std::uint32_t(pa_usec_to_bytes(pa_usec_t(kQueueMs) * PA_USEC_PER_MSEC, &spec));
        attr.prebuf = attr.minreq = attr.fragsize = std::uint32_t(-1);
        // The stream is not corked, so the server may ask for bytes before the first Write; Feed
        // answers with silence.
        return pa_stream_connect_playback(stream, sink_.c_str(), &attr, PA_STREAM_ADJUST_LATENCY,
                                          nullptr, nullptr);
      },
      stream_);
  if (code != kMmNoError) {
    std::lock_guard queueLock(mutex_);
    closed_ = true;  // nothing to reset or close
    return code;
  }
  connection_->RunOnLoop([this] { callback_(WaveMessage::OutOpen, nullptr); });
  return kMmNoError;
}

int PulseWaveOut::Prepare(WaveHeader* header) {
  return PrepareHeader(header);
}

int PulseWaveOut::Unprepare(WaveHeader* header) {
  std::lock_guard lock(mutex_);
  return UnprepareHeader(queue_, header);
}

// Only queues the block; Feed copies from it later on the loop's thread, so the data must stay
// valid until OutDone. A block of length 0 is accepted and comes back once Feed reaches it.
int PulseWaveOut::Write(WaveHeader* header) {
  std::lock_guard lock(mutex_);
  if (closed_) return kMmInvalidHandle;
  if (!header || !header->lpData) return kMmInvalidParam;
  if (!(header->dwFlags.load() & kWhdrPrepared)) return kWaveUnprepared;
  if (Holds(queue_, header)) return kWaveStillPlaying;
  // Set before the block enters the queue and under the same lock, so Feed cannot finish it first.
  // The prepared bit survives: 0x03 becomes 0x12.
  header->dwFlags.store((header->dwFlags.load() & ~kWhdrDone) | kWhdrInQueue);
  queue_.push_back(header);
  return kMmNoError;
}

int PulseWaveOut::Reset() {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return kMmInvalidHandle;
  }
  // The mutex is released by now: the order is the connection's lock first, then mutex_, as in
  // Open. The reverse order could deadlock with the loop's thread, which takes mutex_ in Feed.
  PulseLock lock(*connection_);
  // On the loop's thread, where the stream asks for bytes: no block is handed out twice.
  connection_->RunOnLoop([this] {
    std::deque<WaveHeader*> returned;
    {
      std::lock_guard queueLock(mutex_);
      returned.swap(queue_);
      // The front block may have been partly copied; without this the next block written would
      // start in its middle.
      played_ = 0;
    }
    // What the server still holds stops too; it asks again at once and gets silence.
    if (pa_stream_get_state(stream_) == PA_STREAM_READY)
      if (pa_operation* flush = pa_stream_flush(stream_, nullptr, nullptr))
        pa_operation_unref(flush);
    for (WaveHeader* header : returned) {
      MarkDone(header);
      callback_(WaveMessage::OutDone, header);
    }
  });
  return kMmNoError;
}

int PulseWaveOut::Close() {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return kMmInvalidHandle;
    if (!queue_.empty()) return kWaveStillPlaying;
    // Set under the same lock as the check for an empty queue, so no Write can add a block in
    // between that would never come back.
    closed_ = true;
  }
  PulseLock lock(*connection_);
  CloseDeviceStream(stream_);
  connection_->RunOnLoop([this] { callback_(WaveMessage::OutClose, nullptr); });
  return kMmNoError;
}

void PulseWaveOut::StateChanged(pa_stream*, void* self) {
  static_cast<PulseWaveOut*>(self)->connection_->Signal();
}

void PulseWaveOut::Writable(pa_stream*, std::size_t bytes, void* self) {
  static_cast<PulseWaveOut*>(self)->Feed(bytes);
}

// Answers one request of the server on the loop's thread: queued blocks first, then silence, so
// the stream keeps running when the caller falls behind.
void PulseWaveOut::Feed(std::size_t bytes) {
  void* buffer = nullptr;
  std::size_t size = bytes;
  // `size` goes in as the wish and comes back as the room libpulse really offers, which may be
  // less.
  if (size == 0 || pa_stream_begin_write(stream_, &buffer, &size) < 0 || !buffer) return;
  // Cut down to whole frames, or the channels would shift: with 4-byte frames 4099 becomes 4096.
  size -= size % (std::size_t(format_.channels) * (format_.bitsPerSample / 8));
  if (size == 0) {
    // A begun write must be either written or cancelled.
    pa_stream_cancel_write(stream_);
    return;
  }
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t given = 0;
  std::vector<WaveHeader*> done;
  {
    std::lock_guard lock(mutex_);
    while (given < size && !queue_.empty()) {
      WaveHeader* header = queue_.front();
      // Takes what fits: with 7056-byte blocks and 10000 bytes asked, the first block goes whole
      // and 2944 bytes of the second; played_ stays at 2944 for the next request.
      const std::size_t take =
          std::min<std::size_t>(size - given, header->dwBufferLength - played_);
      std::memcpy(out + given, header->lpData + played_, take);
      played_ += static_cast<std::uint32_t>(take);
      given += take;
      if (played_ == header->dwBufferLength) {
        played_ = 0;
        queue_.pop_front();
        done.push_back(header);
      }
    }
  }
  // Silence for what is missing; blocks are whole frames.
  std::memset(out + given, format_.bitsPerSample == 8 ? 0x80 : 0, size - given);
  pa_stream_write(stream_, buffer, size, nullptr, 0, PA_SEEK_RELATIVE);
  // Called after the mutex is released, in queue order. OutDone means the block's bytes were
  // copied, not that they have been heard: the server may still hold them.
  for (WaveHeader* header : done) {
    MarkDone(header);
    callback_(WaveMessage::OutDone, header);
  }
}

}  // namespace sound
