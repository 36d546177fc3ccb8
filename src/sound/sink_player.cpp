// Outlets: playback streams kept open between sounds. Their callbacks run on libpulse's
// loop thread under its lock, feed the stream from the decoder and end a sound there; the
// player's own calls take that lock.
#include "sound/sink_player.h"

#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "sound/decoded_feed.h"
#include "sound/pulse_connection.h"
#include "sound/speaker_map.h"

namespace sound {

namespace {

using namespace std::chrono_literals;

// The server's queue for one sound. Deep, because a file can be handed over far ahead of
// time: a busy machine that keeps the loop's thread waiting for a moment does not empty
// it. It costs no delay at the start: the first sound is mixed in as soon as it arrives,
// and a stop drops what is queued. Requests come in pieces of 20 ms. Both are sized at
// the rate a stream is opened with and stay in bytes when its rate changes; so that a
// queue never shrinks to a fraction, rates above kHighRate get streams of their own.
constexpr std::uint32_t kQueueMs = 500;
constexpr std::uint32_t kRequestMs = 20;
constexpr std::uint32_t kHighRate = 48000;

// The streams opened ahead: stereo and mono at the rate of most files.
constexpr unsigned kAheadChannels[] = {2, 1};
constexpr std::uint32_t kAheadRate = 44100;
// Silence played after a sound before its stream rests: two of PipeWire's usual cycles.
constexpr std::uint32_t kSettleMs = 50;
// Open streams kept at most; the least recently used idle one goes first.
constexpr std::size_t kMostOutlets = 4;

constexpr const char* kCannotOpen = "Das Ausgabegerät für Klang kann nicht geöffnet werden.";

void Forget(pa_operation* operation) {
  if (operation) pa_operation_unref(operation);
}

}  // namespace

// One open stream and, while it plays, its sound: the decoder, the id and the drain.
class SinkPlayer::Outlet {
 public:
  Outlet(SinkPlayer* player, PulseConnection& connection, const pa_channel_map& speakers,
         std::uint32_t rate)
      : player_(player),
        connection_(connection),
        speakers_(speakers),
        channels_(speakers.channels),
        openRate_(rate) {}

  // Under the lock: asks the server for the stream, corked; WaitReady() waits for it.
  bool Open(pa_context* context) {
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, openRate_, std::uint8_t(channels_)};
    stream_ = pa_stream_new(context, "Sonivue", &spec, &speakers_);
    if (!stream_) return false;
    rate_ = openRate_;
    pa_stream_set_state_callback(stream_, &Outlet::StateChanged, this);
    pa_stream_set_write_callback(stream_, &Outlet::Writable, this);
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
    const auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_VARIABLE_RATE);
    return pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) >= 0;
  }

  // Under the lock: nothing of the loop reaches this outlet afterwards.
  ~Outlet() {
    CancelDrain();
    if (!stream_) return;
    // A stream still being made cannot be disconnected; it is ready or failed soon (the
    // context failing fails its streams).
    while (pa_stream_get_state(stream_) == PA_STREAM_CREATING) connection_.Wait();
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    if (pa_stream_get_state(stream_) == PA_STREAM_READY) pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
  }

  // Whether a sound of this kind plays here: the same speakers, a rate of the same range.
  bool Fits(const pa_channel_map& speakers, std::uint32_t rate) const {
    return pa_channel_map_equal(&speakers, &speakers_) &&
           (rate > kHighRate) == (openRate_ > kHighRate);
  }
  // Made, or being made: not failed with its server.
  bool Alive() const {
    if (!stream_) return false;
    const pa_stream_state_t state = pa_stream_get_state(stream_);
    return state == PA_STREAM_CREATING || state == PA_STREAM_READY;
  }

  // Under the lock. Empty once the stream is ready, else the text for the user.
  std::string WaitReady(pa_context* context) {
    if (!stream_) return kCannotOpen;
    pa_stream_state_t state;
    while ((state = pa_stream_get_state(stream_)) == PA_STREAM_CREATING) connection_.Wait();
    if (state == PA_STREAM_READY) return {};
    return pa_context_errno(context) == PA_ERR_NOENTITY
               ? "Es ist kein Ausgabegerät für Klang vorhanden."
               : kCannotOpen;
  }

  // Under the lock, on a ready stream that was halted or never played: queues the start of
  // the sound at its rate, then lets the stream run.
  void Play(std::unique_ptr<DecodedFeed> decoder, std::uint32_t rate, std::uint64_t id) {
    if (settling_) {
      // The silence after the last sound goes; the stream still runs.
      CancelDrain();
      settling_ = false;
      Forget(pa_stream_flush(stream_, nullptr, nullptr));
    }
    if (rate != rate_) {
      Forget(pa_stream_update_sample_rate(stream_, rate, nullptr, nullptr));
      rate_ = rate;
    }
    decoder_ = std::move(decoder);
    id_ = id;
    drainAsked_ = false;
    reported_ = false;
    // A queue flushed just now is asked for again only once the server has answered the
    // flush: filled up to its length at once, the sound does not start on a few
    // milliseconds and wait for the rest.
    const pa_buffer_attr* attr = pa_stream_get_buffer_attr(stream_);
    Fill(std::max(pa_stream_writable_size(stream_), attr ? std::size_t(attr->tlength) : 0));
    Forget(pa_stream_cork(stream_, 0, nullptr, nullptr));
  }

  // Under the lock: silences the sound at once and drops what is queued of it; the stream
  // rests corked for the next one once a moment of silence has played. Corked at once,
  // PipeWire (0.3.65) kept the graph cycle it held of the sound, 21 ms, and played it when
  // the stream was disconnected, however much later.
  void Halt() {
    CancelDrain();
    decoder_.reset();
    if (pa_stream_get_state(stream_) != PA_STREAM_READY) return;
    Forget(pa_stream_flush(stream_, nullptr, nullptr));
    WriteSilence(kSettleMs);
    settling_ = true;
    drain_ = pa_stream_drain(stream_, &Outlet::Settled, this);
    if (!drain_) Rest();
  }

  std::uint64_t Id() const { return id_; }

 private:
  static void StateChanged(pa_stream* stream, void* self) {
    auto* outlet = static_cast<Outlet*>(self);
    outlet->connection_.Signal();
    // The server went away or dropped the stream.
    if (pa_stream_get_state(stream) == PA_STREAM_FAILED && outlet->decoder_) outlet->ReportEnd();
  }

  static void Writable(pa_stream*, std::size_t bytes, void* self) {
    auto* outlet = static_cast<Outlet*>(self);
    if (outlet->decoder_) outlet->Fill(bytes);
  }

  static void Drained(pa_stream*, int, void* self) {
    auto* outlet = static_cast<Outlet*>(self);
    pa_operation_unref(outlet->drain_);
    outlet->drain_ = nullptr;
    outlet->ReportEnd();
  }

  static void Settled(pa_stream*, int, void* self) {
    auto* outlet = static_cast<Outlet*>(self);
    pa_operation_unref(outlet->drain_);
    outlet->drain_ = nullptr;
    outlet->Rest();
  }

  void Rest() {
    settling_ = false;
    Forget(pa_stream_cork(stream_, 1, nullptr, nullptr));
    Forget(pa_stream_flush(stream_, nullptr, nullptr));
  }

  void WriteSilence(std::uint32_t ms) {
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, rate_, std::uint8_t(channels_)};
    const std::size_t wanted = pa_usec_to_bytes(pa_usec_t(ms) * PA_USEC_PER_MSEC, &spec);
    std::size_t size = wanted;
    void* data = nullptr;
    if (pa_stream_begin_write(stream_, &data, &size) < 0 || !data) return;
    // The buffer offered may be larger or smaller than asked for; whole frames go.
    size = std::min(size, wanted);
    size -= size % pa_frame_size(&spec);
    if (size == 0) {
      pa_stream_cancel_write(stream_);
      return;
    }
    std::memset(data, 0, size);  // 0.0f in every sample
    pa_stream_write(stream_, data, size, nullptr, 0, PA_SEEK_RELATIVE);
  }

  void CancelDrain() {
    if (!drain_) return;
    pa_operation_cancel(drain_);
    pa_operation_unref(drain_);
    drain_ = nullptr;
  }

  // Hands the server everything it asks for at once; at the end of the sound, asks it to
  // play out what it holds, a last piece shorter than its period included.
  void Fill(std::size_t bytes) {
    while (bytes > 0 && !decoder_->AtEnd()) {
      void* data = nullptr;
      std::size_t room = bytes;
      if (pa_stream_begin_write(stream_, &data, &room) < 0 || room == 0) return;
      const std::size_t got = decoder_->Read(data, room);
      if (got == 0) {
        pa_stream_cancel_write(stream_);
        break;
      }
      pa_stream_write(stream_, data, got, nullptr, 0, PA_SEEK_RELATIVE);
      bytes -= std::min(bytes, got);
    }
    if (decoder_->AtEnd() && !drainAsked_) {
      drainAsked_ = true;
      drain_ = pa_stream_drain(stream_, &Outlet::Drained, this);
      if (!drain_) ReportEnd();
    }
  }

  void ReportEnd() {
    if (reported_) return;
    reported_ = true;
    player_->Finished(this);
  }

  SinkPlayer* player_;
  PulseConnection& connection_;
  pa_channel_map speakers_;
  unsigned channels_;
  std::uint32_t openRate_;
  std::uint32_t rate_ = 0;  // the last rate asked for
  pa_stream* stream_ = nullptr;
  // The sound that plays, if any.
  std::unique_ptr<DecodedFeed> decoder_;
  std::uint64_t id_ = 0;
  pa_operation* drain_ = nullptr;
  bool drainAsked_ = false;
  bool reported_ = false;
  bool settling_ = false;  // halted, silence playing before it rests corked
};

SinkPlayer::SinkPlayer(std::function<void(std::uint64_t id)> onEnded)
    : onEnded_(std::move(onEnded)), connection_(std::make_unique<PulseConnection>()) {
  preparing_ = std::thread([this] { Prepare(); });
}

SinkPlayer::~SinkPlayer() {
  preparing_.join();
  std::lock_guard calls(calls_);
  PulseLock lock(*connection_);
  Halt();
  outlets_.clear();
}

pa_context* SinkPlayer::Context() {
  pa_context* context = connection_->ReadyContext(2s);
  if (context && connection_->Generation() != generation_) {
    // Made anew after the server went away: the streams of the old one died with it.
    outlets_.clear();
    generation_ = connection_->Generation();
  }
  return context;
}

SinkPlayer::Outlet* SinkPlayer::OutletFor(pa_context* context, const pa_channel_map& speakers,
                                          std::uint32_t rate) {
  std::erase_if(outlets_, [this](const auto& outlet) {
    return outlet.get() != playing_ && !outlet->Alive();
  });
  auto found = std::find_if(outlets_.begin(), outlets_.end(),
                            [&](const auto& outlet) { return outlet->Fits(speakers, rate); });
  if (found != outlets_.end()) {
    // The most recently used last.
    std::rotate(found, found + 1, outlets_.end());
    return outlets_.back().get();
  }
  auto outlet = std::make_unique<Outlet>(this, *connection_, speakers, rate);
  if (!outlet->Open(context)) return nullptr;
  if (outlets_.size() >= kMostOutlets) {
    auto idle = std::find_if(outlets_.begin(), outlets_.end(),
                             [this](const auto& o) { return o.get() != playing_; });
    if (idle != outlets_.end()) outlets_.erase(idle);
  }
  outlets_.push_back(std::move(outlet));
  return outlets_.back().get();
}

void SinkPlayer::OpenAhead(pa_context* context) {
  for (const unsigned channels : kAheadChannels) {
    pa_channel_map speakers;
    if (!SpeakerMapOf(channels, 0, speakers)) continue;
    const bool open = std::any_of(outlets_.begin(), outlets_.end(), [&](const auto& outlet) {
      return outlet->Fits(speakers, kAheadRate);
    });
    if (!open && outlets_.size() < kMostOutlets) {
      auto outlet = std::make_unique<Outlet>(this, *connection_, speakers, kAheadRate);
      if (outlet->Open(context)) outlets_.insert(outlets_.begin(), std::move(outlet));
    }
  }
}

void SinkPlayer::Prepare() {
  std::lock_guard calls(calls_);
  PulseLock lock(*connection_);
  if (playing_) return;
  if (pa_context* context = Context()) OpenAhead(context);
}

PlayResult SinkPlayer::Start(std::shared_ptr<WaveSource> source, bool onlyWhenQuiet,
                             std::uint64_t* startedId) {
  std::lock_guard calls(calls_);
  PulseLock lock(*connection_);
  if (onlyWhenQuiet && playing_) return {PlayStatus::Busy, {}};
  Halt();
  if (!source) return {PlayStatus::Failed, {}};
  const std::uint64_t id = ++lastId_;
  if (startedId) *startedId = id;
  const WaveLayout& layout = source->Layout();
  // Every coding goes as float: one stream per channel count serves them all.
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, layout.sampleRate,
                            std::uint8_t(std::min<unsigned>(layout.channels, 255))};
  // Each channel on its speaker: the server mixes them down to the output it has.
  pa_channel_map speakers{};
  if (layout.channels > PA_CHANNELS_MAX || !pa_sample_spec_valid(&spec) ||
      !SpeakerMapOf(spec.channels, layout.channelMask, speakers)) {
    onEnded_(id);
    return {PlayStatus::Failed, "Das Ausgabegerät kann " + std::to_string(layout.channels) +
                                    " Kanäle mit " + std::to_string(layout.sampleRate) +
                                    " Hz nicht abspielen."};
  }
  pa_context* context = Context();
  if (!context) {
    onEnded_(id);
    return {PlayStatus::Failed, kCannotOpen};
  }
  if (layout.dataBytes == 0) {
    onEnded_(id);  // nothing to sound: done at once
    return {PlayStatus::Started, {}};
  }
  Outlet* outlet = OutletFor(context, speakers, spec.rate);
  if (std::string error = outlet ? outlet->WaitReady(context) : kCannotOpen; !error.empty()) {
    std::erase_if(outlets_, [outlet](const auto& o) { return o.get() == outlet; });
    onEnded_(id);
    return {PlayStatus::Failed, error};
  }
  // The others are made before the sound starts, not while it plays: on PipeWire, a
  // stream linked into the graph just as another began left a cycle of silence in it.
  OpenAhead(context);
  for (const auto& other : outlets_) other->WaitReady(context);
  // Set before it plays: a stream that fails at once ends the sound from within Play.
  playing_ = outlet;
  sounding_ = true;
  outlet->Play(std::make_unique<DecodedFeed>(std::move(source), DeviceSampleFormat::Float32),
               spec.rate, id);
  return {PlayStatus::Started, {}};
}

void SinkPlayer::Finished(Outlet* outlet) {
  if (playing_ == outlet) Halt();
}

void SinkPlayer::Stop() {
  std::lock_guard calls(calls_);
  PulseLock lock(*connection_);
  Halt();
}

void SinkPlayer::Halt() {
  if (!playing_) return;
  const std::uint64_t id = playing_->Id();
  playing_->Halt();
  playing_ = nullptr;
  sounding_ = false;
  onEnded_(id);
}

}  // namespace sound
