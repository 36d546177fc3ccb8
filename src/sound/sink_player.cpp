// One stream per sound. The stream's callbacks run on libpulse's loop thread under its
// lock; the player's own calls take that lock, and learn of an end through a call posted
// to the sound thread.
#include "sound/sink_player.h"

#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>

#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <chrono>

#include "sound/pulse_connection.h"
#include "sound/wave_stream_device.h"

namespace sound {

namespace {

using namespace std::chrono_literals;

// The server's queue for one sound. Deep, because a file can be handed over far ahead of
// time: a busy machine that keeps the loop's thread waiting for a moment does not empty
// it. It costs no delay at the start: the first sound is mixed in as soon as it arrives,
// and a stop drops what is queued. Requests come in pieces of 20 ms.
constexpr std::uint32_t kQueueMs = 500;
constexpr std::uint32_t kRequestMs = 20;

}  // namespace

// What the loop thread touches of one sound: its stream, its decoder and the drain.
class SinkPlayer::Playback {
 public:
  Playback(SinkPlayer* player, PulseConnection& connection, std::shared_ptr<WaveSource> source,
           DeviceSampleFormat format, std::uint64_t id)
      : player_(player), connection_(connection), decoder_(std::move(source), format), id_(id) {}

  // Under the lock. Empty on success, else the text for the user.
  std::string Open(pa_context* context, const pa_sample_spec& spec, const pa_channel_map& map) {
    stream_ = pa_stream_new(context, "Sonivue", &spec, &map);
    if (!stream_) return "Das Ausgabegerät für Klang kann nicht geöffnet werden.";
    pa_stream_set_state_callback(stream_, &Playback::StateChanged, this);
    pa_stream_set_write_callback(stream_, &Playback::Writable, this);
    const auto bytesFor = [&spec](std::uint32_t ms) {
      return std::uint32_t(pa_usec_to_bytes(pa_usec_t(ms) * PA_USEC_PER_MSEC, &spec));
    };
    pa_buffer_attr attr{};
    attr.maxlength = std::uint32_t(-1);
    attr.tlength = bytesFor(kQueueMs);
    attr.prebuf = std::uint32_t(-1);
    attr.minreq = bytesFor(kRequestMs);
    attr.fragsize = std::uint32_t(-1);
    // No latency adjustment: asked for, the server would make the output's own latency
    // as long as the queue, and the first sound would wait for it.
    const auto flags = PA_STREAM_NOFLAGS;
    if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0)
      return ConnectFailure(pa_context_errno(context));
    pa_stream_state_t state;
    while ((state = pa_stream_get_state(stream_)) == PA_STREAM_CREATING) connection_.Wait();
    if (state != PA_STREAM_READY) return ConnectFailure(pa_context_errno(context));
    return {};
  }

  // Under the lock: nothing of the loop reaches this sound afterwards.
  ~Playback() {
    if (drain_) {
      pa_operation_cancel(drain_);
      pa_operation_unref(drain_);
    }
    if (!stream_) return;
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    // Leaving the server drops what is still queued: the sound stops at once.
    if (pa_stream_get_state(stream_) == PA_STREAM_READY) pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
  }

  std::uint64_t Id() const { return id_; }

 private:
  static std::string ConnectFailure(int error) {
    return error == PA_ERR_NOENTITY ? "Es ist kein Ausgabegerät für Klang vorhanden."
                                    : "Das Ausgabegerät für Klang kann nicht geöffnet werden.";
  }

  static void StateChanged(pa_stream* stream, void* self) {
    auto* playback = static_cast<Playback*>(self);
    playback->connection_.Signal();
    // The server went away or dropped the stream.
    if (pa_stream_get_state(stream) == PA_STREAM_FAILED) playback->ReportEnd();
  }

  static void Writable(pa_stream*, std::size_t bytes, void* self) {
    static_cast<Playback*>(self)->Fill(bytes);
  }

  static void Drained(pa_stream*, int, void* self) {
    auto* playback = static_cast<Playback*>(self);
    pa_operation_unref(playback->drain_);
    playback->drain_ = nullptr;
    playback->ReportEnd();
  }

  // Hands the server everything it asks for at once; at the end of the sound, asks it to
  // play out what it holds, a last piece shorter than its period included.
  void Fill(std::size_t bytes) {
    while (bytes > 0 && !decoder_.atEnd()) {
      void* data = nullptr;
      std::size_t room = bytes;
      if (pa_stream_begin_write(stream_, &data, &room) < 0 || room == 0) return;
      const qint64 got = decoder_.read(static_cast<char*>(data), qint64(room));
      if (got <= 0) {
        pa_stream_cancel_write(stream_);
        break;
      }
      pa_stream_write(stream_, data, std::size_t(got), nullptr, 0, PA_SEEK_RELATIVE);
      bytes -= std::min(bytes, std::size_t(got));
    }
    if (decoder_.atEnd() && !drain_ && !drainAsked_) {
      drainAsked_ = true;
      drain_ = pa_stream_drain(stream_, &Playback::Drained, this);
      if (!drain_) ReportEnd();
    }
  }

  void ReportEnd() {
    if (reported_) return;
    reported_ = true;
    QPointer<SinkPlayer> player = player_;
    const std::uint64_t id = id_;
    QMetaObject::invokeMethod(
        player_,
        [player, id] {
          if (player) player->Finished(id);
        },
        Qt::QueuedConnection);
  }

  SinkPlayer* player_;
  PulseConnection& connection_;
  WaveStreamDevice decoder_;
  std::uint64_t id_;
  pa_stream* stream_ = nullptr;
  pa_operation* drain_ = nullptr;
  bool drainAsked_ = false;
  bool reported_ = false;
};

SinkPlayer::SinkPlayer(std::function<void(std::uint64_t id)> onEnded)
    : onEnded_(std::move(onEnded)), connection_(std::make_unique<PulseConnection>()) {}

SinkPlayer::~SinkPlayer() {
  Stop();
}

PlayResult SinkPlayer::Start(std::shared_ptr<WaveSource> source, std::uint64_t id) {
  Stop();
  const WaveLayout& layout = source->Layout();
  const DeviceSampleFormat format = PreferredDeviceFormat(layout.coding);
  const pa_sample_spec spec{
      format == DeviceSampleFormat::Int16 ? PA_SAMPLE_S16LE : PA_SAMPLE_FLOAT32LE,
      layout.sampleRate, std::uint8_t(std::min<unsigned>(layout.channels, 255))};
  pa_channel_map map{};
  if (layout.channels > PA_CHANNELS_MAX || !pa_sample_spec_valid(&spec) ||
      !pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_WAVEEX)) {
    onEnded_(id);
    return {PlayStatus::Failed, "Das Ausgabegerät kann " + std::to_string(layout.channels) +
                                    " Kanäle mit " + std::to_string(layout.sampleRate) +
                                    " Hz nicht abspielen."};
  }
  PulseLock lock(*connection_);
  pa_context* context = connection_->ReadyContext(2s);
  if (!context) {
    onEnded_(id);
    return {PlayStatus::Failed, "Das Ausgabegerät für Klang kann nicht geöffnet werden."};
  }
  if (layout.dataBytes == 0) {
    onEnded_(id);  // nothing to sound: done at once
    return {PlayStatus::Started, {}};
  }
  auto playback = std::make_unique<Playback>(this, *connection_, std::move(source), format, id);
  if (std::string error = playback->Open(context, spec, map); !error.empty()) {
    playback.reset();
    onEnded_(id);
    return {PlayStatus::Failed, error};
  }
  playback_ = std::move(playback);
  return {PlayStatus::Started, {}};
}

void SinkPlayer::Finished(std::uint64_t id) {
  if (playback_ && playback_->Id() == id) Stop();
}

void SinkPlayer::Stop() {
  if (!playback_) return;
  const std::uint64_t id = playback_->Id();
  {
    PulseLock lock(*connection_);
    playback_.reset();
  }
  onEnded_(id);
}

}  // namespace sound
