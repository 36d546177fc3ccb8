// The sound service on libpulse (devices counted through Qt Multimedia). Sinks live on a thread of
// their own with its own event loop, so that a waiting play can block the window's thread without
// stopping the sound, and without the window handling any event in between.
#pragma once

#include <QThread>
#include <atomic>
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
  // Starts `source` on the sound thread (nullptr: only ends what plays, as a replacing
  // play of a file that cannot play does). With `onlyWhenQuiet`, Busy while a sound plays.
  PlayResult Start(std::shared_ptr<WaveSource> source, bool onlyWhenQuiet,
                   std::uint64_t* startedId = nullptr);
  PlayResult StartAndWait(std::shared_ptr<WaveSource> source, const std::string& openError);
  void Ended(std::uint64_t id);

  QThread thread_;
  SinkPlayer* player_ = nullptr;  // lives on thread_, deleted there
  std::atomic<bool> playing_{false};
  std::mutex mutex_;
  std::condition_variable endedChanged_;
  std::uint64_t lastStartedId_ = 0;  // only on the sound thread
  std::uint64_t lastEndedId_ = 0;    // under mutex_
};

}  // namespace sound
