// Plays one sound at a time through a QAudioSink. Lives on the sound thread and is only
// called there; it reports the end of each sound, including the part still in the
// device's buffer when the sink turns idle.
#pragma once

#include <QAudioDevice>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

#include "sound/sound_service.h"
#include "sound/wave_source.h"

class QAudioSink;

namespace sound {

class WaveStreamDevice;

class SinkPlayer final : public QObject {
 public:
  // Called on the sound thread with the id of every sound that ended or was stopped.
  explicit SinkPlayer(std::function<void(std::uint64_t id)> onEnded);
  ~SinkPlayer() override;

  // Replaces what plays; the sound gets `id` for the end report.
  PlayResult Start(std::shared_ptr<WaveSource> source, std::uint64_t id);
  void Stop();
  bool Playing() const { return sink_ != nullptr; }

 private:
  void SinkStateChanged();

  std::function<void(std::uint64_t)> onEnded_;
  std::unique_ptr<WaveStreamDevice> stream_;
  std::unique_ptr<QAudioSink> sink_;
  std::uint64_t id_ = 0;
  // The sink turns idle when it has taken the last bytes, not when they have sounded.
  // A child, so that it moves to the sound thread with the player.
  QTimer drainTimer_;
};

}  // namespace sound
