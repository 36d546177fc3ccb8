// The libpulse sound service: header checks on the caller's thread, the sound on
// libpulse's loop, waiting plays on a condition variable.
#include "sound/pulse_sound_service.h"

#include <QAudioDevice>
#include <QMediaDevices>

#include "sound/sink_player.h"
#include "sound/wave_source.h"

namespace sound {
namespace {

// Null means the file could not be opened, with the reason in `errorText`; the callers carry on
// with the null source.
std::shared_ptr<WaveSource> OpenFile(const std::string& programPath, std::string& errorText) {
  return WaveSource::OpenFile(programPath, errorText);
}

}  // namespace

PulseSoundService::PulseSoundService()
    : player_(std::make_unique<SinkPlayer>([this](std::uint64_t id) { Ended(id); })) {}

// `player_` is declared last and so destroyed first. Its destructor may still stop a sound and
// call Ended(), which needs the mutex and the condition variable alive.
PulseSoundService::~PulseSoundService() = default;

int PulseSoundService::OutputDeviceCount() {
  return int(QMediaDevices::audioOutputs().size());
}

int PulseSoundService::InputDeviceCount() {
  return int(QMediaDevices::audioInputs().size());
}

void PulseSoundService::Ended(std::uint64_t id) {
  {
    std::lock_guard lock(mutex_);
    // Ids grow with each start, and the maximum keeps this value from ever falling: a wait for
    // sound 5 also ends when 6 is reported.
    lastEndedId_ = std::max(lastEndedId_, id);
  }
  endedChanged_.notify_all();
}

PlayResult PulseSoundService::PlayFile(const std::string& programPath) {
  std::string error;
  std::shared_ptr<WaveSource> source = OpenFile(programPath, error);
  // Called even with a null source: Start() then halts the running sound and returns Failed
  // without a text, which the next line fills in.
  PlayResult result = player_->Start(source, false, nullptr);
  if (!source) result.errorText = error;
  return result;
}

PlayResult PulseSoundService::PlayFileFrom(const std::string& programPath, std::uint64_t frame) {
  std::string error;
  std::shared_ptr<WaveSource> source = OpenFile(programPath, error);
  // A start frame that is refused is treated like a file that did not open.
  if (source && !source->StartAtFrame(frame, error)) source.reset();
  PlayResult result = player_->Start(source, false, nullptr);
  if (!source) result.errorText = error;
  return result;
}

PlayResult PulseSoundService::TryPlayFile(const std::string& programPath) {
  // Saves opening the file while something plays. Start() tests again under its locks, because
  // another sound may have begun meanwhile.
  if (player_->Playing()) return {PlayStatus::Busy, {}};
  std::string error;
  std::shared_ptr<WaveSource> source = OpenFile(programPath, error);
  // Returns before Start(), so a bad file does not cut off a running sound here.
  if (!source) return {PlayStatus::Failed, error};
  return player_->Start(source, true, nullptr);
}

void PulseSoundService::StopAll() {
  player_->Stop();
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
  // Called without `mutex_`: for an empty sound Start() runs Ended() on this very thread, and that
  // takes the mutex.
  PlayResult result = player_->Start(source, false, &id);
  if (!source) {
    result.errorText = openError;
    return result;
  }
  if (!result.started()) return result;
  std::unique_lock lock(mutex_);
  // The condition is tested before sleeping, so a sound that ended before this line is not waited
  // for.
  endedChanged_.wait(lock, [&] { return lastEndedId_ >= id; });
  return result;
}

bool PulseSoundService::IsPlaying() {
  return player_->Playing();
}

}  // namespace sound
