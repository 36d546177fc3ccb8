// The sound service: the few things the program asks of the system's sound output
// (device counts, play a file with or without replacing, stop, play and wait), behind
// one interface with a libpulse back end and an in-memory one for tests (tests/support).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sound {

enum class PlayStatus {
  Started,  // the sound plays (asynchronous calls) or has played to its end (waiting calls)
  Busy,     // only the non-replacing play: another sound of the program still plays
  Failed    // the sound cannot be played at all: unreadable, not WAVE, unknown coding
};

struct PlayResult {
  PlayStatus status = PlayStatus::Failed;
  std::string errorText;  // German, for the user, when status is Failed
  bool started() const { return status == PlayStatus::Started; }
};

class SoundService {
 public:
  virtual ~SoundService() = default;

  virtual int OutputDeviceCount() = 0;
  virtual int InputDeviceCount() = 0;

  // Paths are program paths ("C:\Music\take.wav"), resolved through the drive map.
  // Returns at once; a sound of the program that still plays is replaced.
  virtual PlayResult PlayFile(const std::string& programPath) = 0;
  // As PlayFile, but the sound begins at sample frame `frame` (0 = the first); Failed when
  // the file has no such frame.
  virtual PlayResult PlayFileFrom(const std::string& programPath, std::uint64_t frame) = 0;
  // Returns at once; Busy while another sound of the program still plays.
  virtual PlayResult TryPlayFile(const std::string& programPath) = 0;
  // Whatever the service plays for the program ends.
  virtual void StopAll() = 0;
  // Block the calling thread until the sound has ended, without handling window events.
  virtual PlayResult PlayFileAndWait(const std::string& programPath) = 0;
  virtual PlayResult PlayImageAndWait(const std::vector<std::uint8_t>& waveImage) = 0;
  // True while a sound of the program plays.
  virtual bool IsPlaying() = 0;
};

// The service in use: main() installs the program's, a test program an in-memory one.
// Without one installed, the program ends with a message that names what is missing.
SoundService& Sound();
// Installs a service (not owned); nullptr removes it.
void InstallSoundService(SoundService* service);

}  // namespace sound
