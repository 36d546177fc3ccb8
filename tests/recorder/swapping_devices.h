// A sound card whose input once hands a buffer back out of order, as a faulty driver
// would: the substitute card with its input callback in between.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

#include "support/wave_device_substitute.h"

namespace recorder_test {

// A sound card that once hands an input buffer back behind its successor: the return
// after `SwapNext` is held back and follows the one after it.
class SwappingDevices : public sound::WaveDeviceSystem {
 public:
  explicit SwappingDevices(sound::SubstituteWaveDevices& card) : card_(card) {}
  void SwapNext() {
    std::lock_guard lock(mutex_);
    swapNext_ = true;
  }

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
    {
      // A buffer still held from the last opening was freed with it.
      std::lock_guard lock(mutex_);
      swapNext_ = false;
      held_ = nullptr;
    }
    const auto swapping = [this, callback](sound::WaveMessage message, sound::WaveHeader* header) {
      sound::WaveHeader* behind = nullptr;
      if (message == sound::WaveMessage::InData) {
        std::lock_guard lock(mutex_);
        if (swapNext_) {
          swapNext_ = false;
          held_ = header;
          return;
        }
        behind = std::exchange(held_, nullptr);
      }
      callback(message, header);
      if (behind) callback(message, behind);
    };
    return card_.OpenIn(index, format, swapping, device);
  }

 private:
  sound::SubstituteWaveDevices& card_;
  std::mutex mutex_;  // the device's thread calls back while the test asks for a swap
  bool swapNext_ = false;
  sound::WaveHeader* held_ = nullptr;
};

}  // namespace recorder_test
