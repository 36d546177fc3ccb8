// The libpulse sound service: header checks on the caller's thread, sinks on the sound
// thread, waiting plays on a condition variable.
#include "sound/pulse_sound_service.h"

#include <QAudioDevice>
#include <QMediaDevices>

#include "sound/sink_player.h"
#include "sound/wave_source.h"

namespace sound {
namespace {

// Runs `work` on `context`'s thread and returns its result; the caller's thread handles
// no events meanwhile.
template <typename Work>
auto RunOn(QObject* context, Work work) {
  using Result = decltype(work());
  if (QThread::currentThread() == context->thread()) return work();
  Result result{};
  QMetaObject::invokeMethod(context, std::move(work), Qt::BlockingQueuedConnection, &result);
  return result;
}

std::shared_ptr<WaveSource> OpenFile(const std::string& programPath, std::string& errorText) {
  return WaveSource::OpenFile(programPath, errorText);
}

}  // namespace

PulseSoundService::PulseSoundService() {
  thread_.setObjectName(QStringLiteral("sound"));
  player_ = new SinkPlayer([this](std::uint64_t id) { Ended(id); });
  player_->moveToThread(&thread_);
  thread_.start();
  // The first play then finds its stream open: on PipeWire, opening one takes longer than
  // a click may wait for its sound.
  QMetaObject::invokeMethod(
      player_, [this] { player_->Prepare(); }, Qt::QueuedConnection);
}

PulseSoundService::~PulseSoundService() {
  RunOn(player_, [this] {
    delete player_;
    return true;
  });
  thread_.quit();
  thread_.wait();
}

int PulseSoundService::OutputDeviceCount() {
  return int(QMediaDevices::audioOutputs().size());
}

int PulseSoundService::InputDeviceCount() {
  return int(QMediaDevices::audioInputs().size());
}

PlayResult PulseSoundService::Start(std::shared_ptr<WaveSource> source, bool onlyWhenQuiet,
                                    std::uint64_t* startedId) {
  return RunOn(player_, [this, source, onlyWhenQuiet, startedId]() -> PlayResult {
    if (onlyWhenQuiet && player_->Playing()) return {PlayStatus::Busy, {}};
    if (!source) {
      player_->Stop();
      return {PlayStatus::Failed, {}};
    }
    const std::uint64_t id = ++lastStartedId_;
    if (startedId) *startedId = id;
    playing_ = true;
    return player_->Start(source, id);
  });
}

void PulseSoundService::Ended(std::uint64_t id) {
  // A sound that ends while a newer one already started leaves the newer one playing.
  if (id == lastStartedId_) playing_ = false;
  {
    std::lock_guard lock(mutex_);
    lastEndedId_ = std::max(lastEndedId_, id);
  }
  endedChanged_.notify_all();
}

PlayResult PulseSoundService::PlayFile(const std::string& programPath) {
  std::string error;
  std::shared_ptr<WaveSource> source = OpenFile(programPath, error);
  PlayResult result = Start(source, false);
  if (!source) result.errorText = error;
  return result;
}

PlayResult PulseSoundService::PlayFileFrom(const std::string& programPath, std::uint64_t frame) {
  std::string error;
  std::shared_ptr<WaveSource> source = OpenFile(programPath, error);
  if (source && !source->StartAtFrame(frame, error)) source.reset();
  PlayResult result = Start(source, false);
  if (!source) result.errorText = error;
  return result;
}

PlayResult PulseSoundService::TryPlayFile(const std::string& programPath) {
  if (playing_) return {PlayStatus::Busy, {}};
  std::string error;
  std::shared_ptr<WaveSource> source = OpenFile(programPath, error);
  if (!source) return {PlayStatus::Failed, error};
  return Start(source, true);
}

void PulseSoundService::StopAll() {
  RunOn(player_, [this] {
    player_->Stop();
    return true;
  });
}

PlayResult PulseSoundService::PlayFileAndWait(const std::string& programPath) {
  std::string error;
  std::shared_ptr<WaveSource> source = OpenFile(programPath, error);
  return StartAndWait(source, error);
}

PlayResult PulseSoundService::PlayImageAndWait(const std::vector<std::uint8_t>& waveImage) {
  std::string error;
  std::shared_ptr<WaveSource> source = WaveSource::FromImage(waveImage, error);
  return StartAndWait(source, error);
}

PlayResult PulseSoundService::StartAndWait(std::shared_ptr<WaveSource> source,
                                           const std::string& openError) {
  std::uint64_t id = 0;
  PlayResult result = Start(source, false, &id);
  if (!source) {
    result.errorText = openError;
    return result;
  }
  if (!result.started()) return result;
  std::unique_lock lock(mutex_);
  endedChanged_.wait(lock, [&] { return lastEndedId_ >= id; });
  return result;
}

bool PulseSoundService::IsPlaying() {
  return playing_;
}

}  // namespace sound
