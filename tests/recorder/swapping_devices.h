// A sound card whose input once hands a buffer back out of order, as a faulty driver
// would: the substitute card with its input callback in between.
#pragma once

#include <memory>
#include <utility>

#include "sound/wave_device_substitute.h"

namespace recorder_test {

// A sound card that once hands an input buffer back behind its successor: the return
// after `SwapNext` is held back and follows the one after it.
class SwappingDevices : public sound::WaveDeviceSystem {
 public:
  explicit SwappingDevices(sound::SubstituteWaveDevices& card) : card_(card) {}
  void SwapNext() { swapNext_ = true; }

  unsigned InDeviceCount() override { return card_.InDeviceCount(); }
  unsigned OutDeviceCount() override { return card_.OutDeviceCount(); }
  int InCaps(unsigned index, sound::WaveCaps& caps) override { return card_.InCaps(index, caps); }
  int OutCaps(unsigned index, sound::WaveCaps& caps) override { return card_.OutCaps(index, caps); }
  int OpenOut(unsigned index, const sound::WaveFormat& format, sound::WaveCallback callback,
              std::unique_ptr<sound::WaveOutDevice>& device) override {
    return card_.OpenOut(index, format, std::move(callback), device);
  }
  int OpenIn(unsigned index, const sound::WaveFormat& format, sound::WaveCallback callback,
             std::unique_ptr<sound::WaveInDevice>& device) override {
    const auto swapping = [this, callback](sound::WaveMessage message, sound::WaveHeader* header) {
      if (message == sound::WaveMessage::InData && swapNext_) {
        swapNext_ = false;
        held_ = header;
        return;
      }
      callback(message, header);
      if (message == sound::WaveMessage::InData && held_)
        callback(message, std::exchange(held_, nullptr));
    };
    return card_.OpenIn(index, format, swapping, device);
  }

 private:
  sound::SubstituteWaveDevices& card_;
  bool swapNext_ = false;  // stepped pacing: only the test's thread calls back
  sound::WaveHeader* held_ = nullptr;
};

}  // namespace recorder_test
