// Plays one sound at a time into the sound server's default output, through streams of
// libpulse's asynchronous API. Called on any thread; it feeds the streams and reports the
// end of each sound, once the server has played it out, on libpulse's loop thread, so that
// a caller that waits for the end needs no thread of its own.
//
// Why not QAudioSink: Qt 6.4 feeds its stream from a 20 ms timer, one period at a time,
// and asks the server to drain only after an underrun. PipeWire (0.3.65, through
// pipewire-pulse) holds back a last piece shorter than its quantum until that drain comes,
// and plays silence meanwhile: every sound had a gap of a few milliseconds just before its
// end, and the first sound came 70-200 ms after the call (PulseAudio: about 20-45 ms).
// Here the stream is filled as far as the server asks at once, and drained right after
// the last bytes.
//
// Streams stay open between sounds, corked, one per set of speakers (a file's channel
// map, so that the server places each channel and mixes down what the output lacks), and
// the next sound for those speakers goes into the open stream: flushed, its rate set (the
// streams are made with a variable rate), filled while still corked, then uncorked. Every
// sound goes as 32-bit float, so that one stream serves them all; it carries every coding
// of up to 24 bits without loss, 32-bit integers and doubles to its own 24-bit precision.
// A mono and a stereo stream are opened ahead when the player starts and after the server
// came back; streams for other speakers are opened on their first sound and kept while
// few. A corked stream keeps no sink from going idle or suspending, on
// either server. A stream that died with its server is dropped and made anew.
//
// What PipeWire makes of a stream (0.3.65, stock configuration: 48000 Hz, quantum 1024
// frames, 16 to 2048): pipewire-pulse turns the buffer into the stream's node latency,
// here the 500 ms queue less two 20 ms requests, capped at its quantum limit; the graph
// runs at the smallest latency of all its streams, so ours never shortens it. The server
// resamples from the file's rate itself, and follows a rate change of an open stream.
// Opening a stream waits until the session manager (wireplumber) has linked it to the
// default sink and its format is settled: a bare libpulse client measured the first
// stream on a freshly started server ready 19-50 ms after the connect call, every later
// one 75-170 ms once an earlier stream had been closed (load 6 to 10); on PulseAudio a
// stream is ready in under a millisecond. Uncorking a ready stream sounds within the
// graph's next cycle, hence the streams kept open. A rate change is answered after
// 1-50 ms on PipeWire; it is not waited for, the server applies it before the data that
// follows it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "sound/sound_service.h"
#include "sound/wave_source.h"

struct pa_context;
struct pa_channel_map;

namespace sound {

class PulseConnection;

class SinkPlayer final {
 public:
  // Called with the id of every sound that ended or was stopped, under libpulse's lock (on
  // its loop thread, or on the thread of the call that stopped it): it may take no lock
  // that is held while calling the player.
  explicit SinkPlayer(std::function<void(std::uint64_t id)> onEnded);
  ~SinkPlayer();
  SinkPlayer(const SinkPlayer&) = delete;
  SinkPlayer& operator=(const SinkPlayer&) = delete;

  // Replaces what plays (with `onlyWhenQuiet`: Busy while a sound plays); a sound that
  // starts gets the next id, given in `startedId`, for the end report.
  PlayResult Start(std::shared_ptr<WaveSource> source, bool onlyWhenQuiet,
                   std::uint64_t* startedId);
  void Stop();
  bool Playing() const { return sounding_; }

 private:
  class Outlet;
  // Opens the streams the next sounds most likely need, without waiting for them.
  void Prepare();
  // Under the lock: ends what plays.
  void Halt();
  // Under the lock: the connection's context, with the streams of an earlier one dropped.
  pa_context* Context();
  // Under the lock: an open stream for a sound for `speakers` at `rate`, opened now when
  // there is none; nullptr when the server refused it at once.
  Outlet* OutletFor(pa_context* context, const pa_channel_map& speakers, std::uint32_t rate);
  // Under the lock: opens the streams of kAheadChannels that are not open, not waiting.
  void OpenAhead(pa_context* context);
  // Under the lock, from the loop or a call: the sound of `outlet` has played out or failed.
  void Finished(Outlet* outlet);

  std::function<void(std::uint64_t)> onEnded_;
  std::unique_ptr<PulseConnection> connection_;
  // One call at a time: a call that waits for the server gives up libpulse's lock meanwhile.
  // Taken before that lock, never by the loop's callbacks.
  std::mutex calls_;
  std::uint64_t generation_ = 0;                  // of the context the outlets belong to
  std::vector<std::unique_ptr<Outlet>> outlets_;  // the least recently used first
  Outlet* playing_ = nullptr;
  std::atomic<bool> sounding_{false};  // playing_ is set
  std::uint64_t lastId_ = 0;
  // Opens the streams ahead when the player is made: on PipeWire, opening one takes longer
  // than a click may wait for its sound, and the caller does not wait for it.
  std::thread preparing_;
};

}  // namespace sound
