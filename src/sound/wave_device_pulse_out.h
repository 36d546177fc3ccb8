// The wave-out device of the sound card: written blocks play in order through a playback
// stream of libpulse's asynchronous API on the chosen sink, and silence while none is
// queued, so that the stream never stalls. The stream asks for bytes on libpulse's loop
// thread; OutDone comes from there, or from Reset on the caller's thread.
//
// Why not QAudioSink: Qt 6.4.2's PulseAudio sink keeps libpulse's main-loop lock when a
// write into its stream fails, which happens when the sound server goes away between the
// sink's check of the free space and its write. From then on every Qt sound object of the
// program waits for that lock for good: the recorder's input never hears that its server
// has gone, no device opens again, and the program hangs when it ends.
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

class PulseWaveOut : public WaveOutDevice {
 public:
  // `sink` is the server's name of the output device.
  PulseWaveOut(std::string sink, const WaveFormat& format, WaveCallback callback);
  ~PulseWaveOut() override;
  // 0 once the stream plays; kMmNoDriver without a server, kMmError when it refused.
  int Open();

  int Prepare(WaveHeader* header) override;
  int Unprepare(WaveHeader* header) override;
  int Write(WaveHeader* header) override;
  int Reset() override;
  int Close() override;

 private:
  static void StateChanged(pa_stream* stream, void* self);
  static void Writable(pa_stream* stream, std::size_t bytes, void* self);
  // On the loop thread, under its lock: `bytes` of queued blocks and silence to the server.
  void Feed(std::size_t bytes);

  std::string sink_;
  WaveFormat format_;
  WaveCallback callback_;
  std::unique_ptr<PulseConnection> connection_;
  pa_stream* stream_ = nullptr;  // under the connection's lock
  bool closed_ = false;

  std::mutex mutex_;  // guards what follows: Write runs on the recorder's thread
  std::deque<WaveHeader*> queue_;
  std::uint32_t played_ = 0;  // bytes of the front block already handed out
};

}  // namespace sound
