// The wave-in device of the sound card: a record stream of libpulse's asynchronous API on
// the chosen source. The server hands over pieces of any size on libpulse's loop thread;
// the queued buffers are filled in order there and handed back whole.
//
// Why not QAudioSource: Qt 6.4.2's PulseAudio back end tries once to reach a server that
// went away, 3 s after it lost it. A server that was gone longer (a restarted desktop
// session, a sound system being repaired) was never reached again: the recorder could not
// switch on until the program was started anew. Each device here connects anew.
//
// The input on PipeWire (0.3.65, through pipewire-pulse, stock configuration): a 40 ms
// fragment becomes the stream's node latency, 1920 frames at 48 kHz, and the graph of the
// input device then runs cycles of 1024 frames. Record at the server's rate (48000 Hz on a
// stock PipeWire) to get the source's samples unchanged; any other rate is resampled by the
// server. Held up against a second client recording the same source, minute-long takes
// kept every frame the server delivered, at loads up to 4. The breaks that did occur came
// before any client: now and then a cycle of silence in place of a playing client's data, a
// cycle lost by a remap source (a loopback); and once, a cycle lost by a client that
// recorded a source just as another client began to record from it.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "sound/wave_device.h"

struct pa_stream;

namespace sound {

class PulseConnection;

class PulseWaveIn : public WaveInDevice {
 public:
  // `source` is the server's name of the input device.
  PulseWaveIn(std::string source, const WaveFormat& format, WaveCallback callback);
  ~PulseWaveIn() override;
  // 0 once the stream is ready, corked until Start; kMmNoDriver without a server,
  // kMmError when it refused.
  int Open();

  int Prepare(WaveHeader* header) override;
  int Unprepare(WaveHeader* header) override;
  int AddBuffer(WaveHeader* header) override;
  int Start() override;
  int Stop() override;
  int Reset() override;
  int Close() override;

 private:
  static void StateChanged(pa_stream* stream, void* self);
  static void Readable(pa_stream* stream, std::size_t bytes, void* self);
  // On the loop thread: captured bytes into the queued buffers, full ones handed back.
  void Capture(const std::uint8_t* data, std::size_t length);
  // On the loop thread: every queued buffer back through the callback, in order.
  void ReturnQueued();
  // Under the connection's lock: corks or uncorks the stream.
  void Cork(bool cork);

  std::string source_;
  WaveFormat format_;
  WaveCallback callback_;
  std::unique_ptr<PulseConnection> connection_;
  pa_stream* stream_ = nullptr;  // under the connection's lock
  bool running_ = false;         // under the connection's lock: started and not stopped

  std::mutex mutex_;  // guards what follows: AddBuffer runs on the recorder's thread
  bool closed_ = false;
  bool lost_ = false;  // the server dropped the stream: no buffer is filled again
  std::deque<WaveHeader*> queue_;
  std::uint32_t filled_ = 0;  // bytes in the front buffer
};

}  // namespace sound
