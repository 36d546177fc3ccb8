// The in-memory sound service: lengths come from the real WAVE headers, so a test file
// that the libpulse service could not play fails here as well.
#include "support/in_memory_sound_service.h"

#include <thread>

#include "sound/wave_source.h"

namespace sound {
namespace {

// Simulates playback by bookkeeping alone: a sound counts as playing while Now() lies before
// playingUntil_. The plays that return at once go through Start, which settles the outcome and
// sets that end time; the two waiting plays open their source themselves and hand over to Wait.
// Both paths, like StopAll, append to calls_, which tests read back. One mutex guards all state,
// and Now, PlayingLocked and Wait rely on the caller already holding it.
PlayResult Failure(std::string text) {
  return {PlayStatus::Failed, std::move(text)};
}

constexpr const char* kNoOutputText = "Es ist kein Ausgabegerät für Klang vorhanden.";

}  // namespace

int InMemorySoundService::OutputDeviceCount() {
  std::lock_guard lock(mutex_);
  return outputs_;
}

int InMemorySoundService::InputDeviceCount() {
  std::lock_guard lock(mutex_);
  return inputs_;
}

void InMemorySoundService::SetDeviceCounts(int outputs, int inputs) {
  std::lock_guard lock(mutex_);
  outputs_ = outputs;
  inputs_ = inputs;
}

void InMemorySoundService::UseManualClock() {
  std::lock_guard lock(mutex_);
  if (manualClock_) return;
  // Starting from the real time keeps the remaining length of a sound that is already playing. The
  // early return above keeps a second call from undoing earlier advances.
  manualNow_ = Clock::now();
  manualClock_ = true;
}

void InMemorySoundService::AdvanceTime(std::chrono::microseconds step) {
  std::lock_guard lock(mutex_);
  // This has an effect only after UseManualClock: until then Now() ignores manualNow_, and
  // switching over overwrites it.
  manualNow_ += step;
}

InMemorySoundService::Clock::time_point InMemorySoundService::Now() const {
  return manualClock_ ? manualNow_ : Clock::now();
}

PlayResult InMemorySoundService::PlayFile(const std::string& programPath) {
  return Start(CallKind::PlayFile, programPath);
}

PlayResult InMemorySoundService::PlayFileFrom(const std::string& programPath, std::uint64_t frame) {
  return Start(CallKind::PlayFileFrom, programPath, frame);
}

PlayResult InMemorySoundService::TryPlayFile(const std::string& programPath) {
  return Start(CallKind::TryPlayFile, programPath);
}

PlayResult InMemorySoundService::Start(CallKind kind, const std::string& programPath,
                                       std::uint64_t frame) {
  std::lock_guard lock(mutex_);
  PlayResult result{PlayStatus::Started, {}};
  std::unique_ptr<WaveSource> source;
  // Only TryPlayFile gives way to a playing sound. Busy is tested before the device count, and
  // since it leaves source null without being Failed, the old sound's end time and path stay
  // untouched below.
  if (kind == CallKind::TryPlayFile && PlayingLocked()) {
    result = {PlayStatus::Busy, {}};
  } else if (outputs_ <= 0) {
    result = Failure(kNoOutputText);
  } else {
    source = WaveSource::OpenFile(programPath, result.errorText);
    // The sound lasts from that frame to the end.
    if (source && kind == CallKind::PlayFileFrom && !source->StartAtFrame(frame, result.errorText))
      source.reset();
    if (!source) result.status = PlayStatus::Failed;
  }
  const auto length = source ? source->Layout().Duration() : std::chrono::microseconds(0);
  if (source) {
    // The comparison in PlayingLocked is strict: a 2 s sound started at manual time T plays at T +
    // 1.9 s and is over at exactly T + 2 s.
    playingUntil_ = Now() + length;
    playingPath_ = programPath;
  } else if (result.status == PlayStatus::Failed) {
    // A replacing play ends the old sound even when the new one cannot start.
    playingUntil_ = {};
    playingPath_.clear();
  }
  // Busy and failed attempts are logged too, with length zero and the frame that was asked for.
  calls_.push_back({kind, programPath, result.status, frame, length});
  return result;
}

void InMemorySoundService::StopAll() {
  std::lock_guard lock(mutex_);
  playingUntil_ = {};
  playingPath_.clear();
  calls_.push_back({CallKind::StopAll, {}, PlayStatus::Started, 0});
}

PlayResult InMemorySoundService::PlayFileAndWait(const std::string& programPath) {
  // A unique_lock, because Wait has to release it before sleeping.
  std::unique_lock lock(mutex_);
  PlayResult result{PlayStatus::Started, {}};
  std::unique_ptr<WaveSource> source;
  if (outputs_ <= 0) {
    result = Failure(kNoOutputText);
  } else if (source = WaveSource::OpenFile(programPath, result.errorText); !source) {
    result.status = PlayStatus::Failed;
  }
  const auto length = source ? source->Layout().Duration() : std::chrono::microseconds(0);
  return Wait(CallKind::PlayFileAndWait, programPath, result, length, lock);
}

PlayResult InMemorySoundService::PlayImageAndWait(const std::vector<std::uint8_t>& waveImage) {
  std::unique_lock lock(mutex_);
  PlayResult result{PlayStatus::Started, {}};
  std::unique_ptr<WaveSource> source;
  if (outputs_ <= 0) {
    result = Failure(kNoOutputText);
  } else if (source = WaveSource::FromImage(waveImage, result.errorText); !source) {
    result.status = PlayStatus::Failed;
  }
  const auto length = source ? source->Layout().Duration() : std::chrono::microseconds(0);
  // An image has no path, so it is logged with an empty one.
  return Wait(CallKind::PlayImageAndWait, {}, result, length, lock);
}

PlayResult InMemorySoundService::Wait(CallKind kind, const std::string& path, PlayResult result,
                                      std::chrono::microseconds length,
                                      std::unique_lock<std::mutex>& lock) {
  // Logged before the wait, so that another thread can see the call in Calls() while the sound
  // still lasts.
  calls_.push_back({kind, path, result.status, 0, result.started() ? length : length.zero()});
  // Ends the earlier sound first, so it is gone even when this play failed.
  playingUntil_ = {};
  playingPath_.clear();
  if (!result.started()) return result;
  if (manualClock_) {
    // playingUntil_ stays cleared here, so nothing is playing when the call returns; a 500 ms
    // sound simply moves the clock by 500 ms.
    manualNow_ += length;
    return result;
  }
  // The sound "plays" while others may ask whether it does.
  playingUntil_ = Now() + length;
  playingPath_ = path;
  // Holding the lock while sleeping would block IsPlaying and StopAll for the whole sound. No
  // state is touched afterwards, since another call may have replaced the sound by then; the end
  // time passes by itself.
  lock.unlock();
  std::this_thread::sleep_for(length);
  return result;
}

bool InMemorySoundService::IsPlaying() {
  std::lock_guard lock(mutex_);
  return PlayingLocked();
}

std::string InMemorySoundService::PlayingPath() {
  std::lock_guard lock(mutex_);
  // A sound that runs out leaves its path behind, so the clock decides whether it still counts.
  return PlayingLocked() ? playingPath_ : std::string();
}

std::vector<InMemorySoundService::Call> InMemorySoundService::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<std::string> InMemorySoundService::StartedPaths() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> paths;
  for (const Call& call : calls_) {
    // StopAll is logged as Started as well, so the status alone would let it through.
    if (call.kind != CallKind::StopAll && call.status == PlayStatus::Started) {
      paths.push_back(call.path);
    }
  }
  return paths;
}

void InMemorySoundService::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

}  // namespace sound
