// The sound service on libpulse (devices counted through Qt Multimedia). Streams are fed and
// sounds ended on libpulse's own loop thread, so that a waiting play can block the window's
// thread without stopping the sound, and without the window handling any event in between.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "sound/sound_service.h"

namespace sound {

class SinkPlayer;
class WaveSource;

class PulseSoundService final : public SoundService {
 public:
  PulseSoundService();
  ~PulseSoundService() override;
  PulseSoundService(const PulseSoundService&) = delete;
  PulseSoundService& operator=(const PulseSoundService&) = delete;

  int OutputDeviceCount() override;
  int InputDeviceCount() override;
  PlayResult PlayFile(const std::string& programPath) override;
  PlayResult PlayFileFrom(const std::string& programPath, std::uint64_t frame) override;
  PlayResult TryPlayFile(const std::string& programPath) override;
  void StopAll() override;
  PlayResult PlayFileAndWait(const std::string& programPath) override;
  PlayResult PlayImageAndWait(const std::vector<std::uint8_t>& waveImage) override;
  bool IsPlaying() override;

 private:
  PlayResult StartAndWait(std::shared_ptr<WaveSource> source, const std::string& openError);
  // Under libpulse's lock, from the player: the sound `id` has ended or was stopped.
  void Ended(std::uint64_t id);

  std::mutex mutex_;  // held only briefly, never while calling the player
  std::condition_variable endedChanged_;
  std::uint64_t lastEndedId_ = 0;  // under mutex_
  std::unique_ptr<SinkPlayer> player_;
};

}  // namespace sound
