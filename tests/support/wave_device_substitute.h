// A substitute sound card for tests: inputs hand queued buffers back in order, filled from
// a signal the test gives; outputs keep what is written to them. Stepped by the test, or
// paced by a thread of its own in real time or as fast as it can.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sound/wave_device.h"

namespace sound {

// Fills `frames` interleaved 16-bit frames of `channels`, starting at frame `first`.
using TestSignal = std::function<void(std::uint64_t first, std::int16_t* samples,
                                      std::size_t frames, int channels)>;

class SubstituteWaveDevices : public WaveDeviceSystem {
 public:
  enum class Pacing {
    Stepped,     // buffers move only through ReturnInput / PlayOutput, on the caller's thread
    RealTime,    // a thread of each device moves one buffer per block duration
    FreeRunning  // a thread of each device moves buffers as fast as they come
  };

  SubstituteWaveDevices();
  ~SubstituteWaveDevices() override;

  // Set-up; takes effect at the next opening.
  void SetInputs(std::vector<std::string> names);
  void SetOutputs(std::vector<std::string> names);
  void SetCaps(const WaveCaps& inCaps, const WaveCaps& outCaps);
  // The signal starts again from frame 0 at every opening of the input.
  void SetSignal(TestSignal signal);
  void SetPacing(Pacing pacing);
  void SetKeepWrittenBlocks(bool keep);
  // Fault injection: the result of the next openings, caps queries and starts.
  void FailOpenIn(int code);
  void FailOpenOut(int code);
  void FailCaps(int code);
  void FailStart(int code);
  // The AddBuffer call after `successes` more successful ones fails with `code`, once.
  void FailAddBufferAfter(int successes, int code = kMmError);

  // Stepped pacing: return up to `count` queued input buffers (only while started) or
  // play up to `count` queued output blocks; each returns how many moved.
  int ReturnInput(int count = 1);
  int PlayOutput(int count = 1);

  // What a test looks at.
  bool InputIsOpen() const;
  bool OutputIsOpen() const;
  bool InputStarted() const;
  int QueuedInputCount() const;
  int QueuedOutputCount() const;
  // dwUser of the queued input headers, oldest first.
  std::vector<std::uintptr_t> QueuedInputUsers() const;
  WaveFormat InputFormat() const;
  std::uint64_t ReturnedInputCount() const;
  std::uint64_t WrittenBlockCount() const;
  // A copy of every output block as it was written, in writing order (when kept).
  std::vector<std::vector<std::uint8_t>> WrittenBlocks() const;

  unsigned InDeviceCount() override;
  unsigned OutDeviceCount() override;
  int InCaps(unsigned index, WaveCaps& caps) override;
  int OutCaps(unsigned index, WaveCaps& caps) override;
  int OpenIn(unsigned index, const WaveFormat& format, WaveCallback callback,
             std::unique_ptr<WaveInDevice>& device) override;
  int OpenOut(unsigned index, const WaveFormat& format, WaveCallback callback,
              std::unique_ptr<WaveOutDevice>& device) override;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace sound
