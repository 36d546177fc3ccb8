// A sound service without sound: it records every call and keeps a simulated sound
// "playing" for the length its WAVE header states, so that window tests can drive
// playback, play-all and stop. Time is real, or moves only when a test says so.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "sound/sound_service.h"

namespace sound {

class InMemorySoundService final : public SoundService {
 public:
  enum class CallKind {
    PlayFile,
    PlayFileFrom,
    TryPlayFile,
    StopAll,
    PlayFileAndWait,
    PlayImageAndWait
  };
  struct Call {
    CallKind kind;
    std::string path;  // empty for StopAll and images
    PlayStatus status;
    std::uint64_t frame = 0;  // where PlayFileFrom began
    // How long the sound it started lasts, as its header says; what a user would hear.
    std::chrono::microseconds length{0};
  };

  int OutputDeviceCount() override;
  int InputDeviceCount() override;
  PlayResult PlayFile(const std::string& programPath) override;
  PlayResult PlayFileFrom(const std::string& programPath, std::uint64_t frame) override;
  PlayResult TryPlayFile(const std::string& programPath) override;
  void StopAll() override;
  PlayResult PlayFileAndWait(const std::string& programPath) override;
  PlayResult PlayImageAndWait(const std::vector<std::uint8_t>& waveImage) override;
  bool IsPlaying() override;

  void SetDeviceCounts(int outputs, int inputs);
  // From now on time stands still except through AdvanceTime; waiting plays then move
  // the clock by their sound's length instead of sleeping.
  void UseManualClock();
  void AdvanceTime(std::chrono::microseconds step);

  std::vector<Call> Calls() const;
  // The paths of the calls that started a sound, in order.
  std::vector<std::string> StartedPaths() const;
  void ClearCalls();
  // The path of the sound that plays now; empty when none (or an image plays).
  std::string PlayingPath();

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point Now() const;
  bool PlayingLocked() const { return Now() < playingUntil_; }
  PlayResult Start(CallKind kind, const std::string& programPath, std::uint64_t frame = 0);
  PlayResult Wait(CallKind kind, const std::string& path, PlayResult result,
                  std::chrono::microseconds length, std::unique_lock<std::mutex>& lock);

  mutable std::mutex mutex_;
  int outputs_ = 1;
  int inputs_ = 1;
  bool manualClock_ = false;
  Clock::time_point manualNow_{};
  Clock::time_point playingUntil_{};
  std::string playingPath_;
  std::vector<Call> calls_;
};

}  // namespace sound
