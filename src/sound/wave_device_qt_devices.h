// The Qt input device behind the device system.
//
// The input on PipeWire (0.3.65, through pipewire-pulse, stock configuration): the 40 ms
// buffer becomes the stream's node latency, 1920 frames at 48 kHz, and the graph of the
// input device then runs cycles of 1024 frames; Qt still hands over pieces of exactly one
// buffer, every 40 ms. Record at the server's rate (48000 Hz on a stock PipeWire) to get
// the source's samples unchanged; any other rate is resampled by the server. Held up
// against a second client recording the same source, minute-long takes kept every frame
// the server delivered, at loads up to 4. The breaks that did occur came before any client:
// now and then a cycle of silence in place of a playing client's data, a cycle lost by a
// remap source (a loopback); and once, a cycle lost by a client that recorded a source
// just as another client began to record from it.
#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QIODevice>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "sound/wave_device.h"
#include "sound/wave_device_qt_thread.h"

class QAudioSource;

namespace sound {

// Bytes stream in through a QIODevice in pieces of any size; the queued buffers are
// filled in order and handed back whole.
class QtWaveIn : public WaveInDevice {
 public:
  QtWaveIn(const QAudioDevice& device, const QAudioFormat& format, WaveCallback callback);
  ~QtWaveIn() override;
  int Open();  // 0, or the code to give the caller

  int Prepare(WaveHeader* header) override;
  int Unprepare(WaveHeader* header) override;
  int AddBuffer(WaveHeader* header) override;
  int Start() override;
  int Stop() override;
  int Reset() override;
  int Close() override;

  // Captured bytes, on the worker thread.
  void Capture(const char* data, qint64 length);

 private:
  class Sink;
  // On the worker thread: every queued buffer back through the callback, in order.
  void ReturnQueued();
  // On the worker thread: the source stopped by itself with an error.
  void Lost();
  QAudioDevice device_;
  QAudioFormat format_;
  WaveCallback callback_;
  DeviceThread thread_;
  std::unique_ptr<Sink> sink_;            // worker thread only
  std::unique_ptr<QAudioSource> source_;  // worker thread only
  bool running_ = false;                  // worker thread only: started and not stopped
  bool closed_ = false;

  std::mutex mutex_;   // guards what follows: AddBuffer runs on the recorder's thread
  bool lost_ = false;  // the sound system dropped the source: no buffer is filled again
  std::deque<WaveHeader*> queue_;
  std::uint32_t filled_ = 0;  // bytes in the front buffer
  std::uint64_t droppedBytes_ = 0;
};

}  // namespace sound
