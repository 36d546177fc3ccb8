// Plays one sound at a time into the sound server's default output, through a stream of
// libpulse's asynchronous API. Lives on the sound thread and is only called there; it
// reports the end of each sound once the server has played it out.
//
// Why not QAudioSink: Qt 6.4 feeds its stream from a 20 ms timer, one period at a time,
// and asks the server to drain only after an underrun. PipeWire (0.3.65, through
// pipewire-pulse) holds back a last piece shorter than its quantum until that drain comes,
// and plays silence meanwhile: every sound had a gap of a few milliseconds just before its
// end, and the first sound came 70-200 ms after the call (PulseAudio: about 20-45 ms).
// Here the stream is filled as far as the server asks at once, and drained right after
// the last bytes.
//
// What PipeWire makes of the stream (0.3.65, stock configuration: 48000 Hz, quantum 1024
// frames, 16 to 2048): pipewire-pulse turns the buffer into the stream's node latency,
// here the 500 ms queue less two 20 ms requests, capped at its quantum limit; the graph
// runs at the smallest latency of all its streams, so ours never shortens it. The server
// resamples from the file's rate itself. Opening a stream waits until the session manager
// (wireplumber) has linked it to the default sink and its format is settled: that is
// nearly all of the first sound's time on PipeWire. A bare libpulse client measured the
// same: the first stream on a freshly started server was ready 19-50 ms after the connect
// call, every later one 75-170 ms once an earlier stream had been closed, at a load of 7 to
// 10, whether a capture of the sink asked for a cycle of 5, 21 or 100 ms; while the earlier
// streams stayed open, each new one was ready after about 45 ms. After that, data sounds
// within the graph's next cycle.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "sound/sound_service.h"
#include "sound/wave_source.h"

namespace sound {

class PulseConnection;

class SinkPlayer final : public QObject {
 public:
  // Called on the sound thread with the id of every sound that ended or was stopped.
  explicit SinkPlayer(std::function<void(std::uint64_t id)> onEnded);
  ~SinkPlayer() override;

  // Replaces what plays; the sound gets `id` for the end report.
  PlayResult Start(std::shared_ptr<WaveSource> source, std::uint64_t id);
  void Stop();
  bool Playing() const { return playback_ != nullptr; }

 private:
  class Playback;
  // On the sound thread, posted by the loop: the sound `id` has played out or failed.
  void Finished(std::uint64_t id);

  std::function<void(std::uint64_t)> onEnded_;
  std::unique_ptr<PulseConnection> connection_;
  std::unique_ptr<Playback> playback_;
};

}  // namespace sound
