// The recorder's globals and its error texts.
#include "recorder/rec_state.h"

#include <array>

// Holds the single instances of the recorder's globals, words its own error codes, and passes a
// message to whichever window NotifyWindow currently names.
WAVESTRUCT RecState;
WAVEDEVICE<sound::WaveInDevice> WaveInDev;
WAVEDEVICE<sound::WaveOutDevice> WaveOutDev;
std::uint8_t InPos = 0;
std::uint8_t InQueued = 0;
std::uint8_t OutPos = 0;
std::atomic<recorder::WaveNotifyTarget*> NotifyWindow{nullptr};

std::string APPERR(int code) {
  static const std::array<const char*, 10> texts = {
      ": allocating memory failed", ": init memory failed",       ": no input device open",
      ": no input device present",  ": input still active",       ": input not active",
      ": recording still active",   ": no output device present", ": playing still active",
      ": creating file failed"};
  if (code < recorder::kErrAllocMemory || code > recorder::kErrCreateFile) return {};
  // Code 121 takes entry 0 and 130 entry 9; the range check above keeps the index inside the ten
  // texts.
  return "APPERR " + std::to_string(code) + texts[static_cast<std::size_t>(code - 121)];
}

namespace recorder {

void PostNotify(int message, std::uintptr_t param) {
  // One load serves both the test and the call, so a concurrent reset to null cannot come between
  // them.
  if (WaveNotifyTarget* target = NotifyWindow.load(std::memory_order_acquire))
    target->PostWaveNotify(message, param);
}

}  // namespace recorder
