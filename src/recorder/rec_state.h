// The recorder's shared state: RecState, the two device records, the input and output
// rings, the window that hears about device events, and the recorder's own error codes.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "sound/wave_device.h"
#include "wavefile/rwave.h"

namespace recorder {

inline constexpr int kRingSize = 32;

// The recorder's own result codes; platform codes below 121 pass through unchanged.
inline constexpr int kErrAllocMemory = 121;
inline constexpr int kErrInitMemory = 122;
inline constexpr int kErrNoInputOpen = 123;
inline constexpr int kErrNoInputDevice = 124;
inline constexpr int kErrInputActive = 125;
inline constexpr int kErrInputNotActive = 126;
inline constexpr int kErrRecordingActive = 127;
inline constexpr int kErrNoOutputDevice = 128;
inline constexpr int kErrPlayingActive = 129;
inline constexpr int kErrCreateFile = 130;

// Notifications of the recorder itself, besides the device messages 955..960.
// A block could not be written and the take was ended with what the file holds; param:
// the I/O code.
inline constexpr int kNotifyBlockWriteFailed = 1;
inline constexpr int kNotifyLimitReached = 2;  // the recording stopped at its size limit
// The input has gone; param: 1 when a running take was closed with it.
inline constexpr int kNotifyInputLost = 3;
// The input handed its buffers back out of order and was given up; param as above.
inline constexpr int kNotifyBuffersOutOfOrder = 4;

// The window that hears about device events ("WM_USER + 1"): the device threads post,
// the window's thread handles.
class WaveNotifyTarget {
 public:
  virtual ~WaveNotifyTarget() = default;
  virtual void PostWaveNotify(int message, std::uintptr_t param) = 0;
};

}  // namespace recorder

// Written by the window's thread; the fields the device and meter threads touch are atomic.
struct WAVESTRUCT {
  std::uint8_t NumInDevices = 0;
  std::uint8_t NumOutDevices = 0;
  std::int32_t InDeviceID = 0;
  std::int32_t OutDeviceID = 0;
  std::string FileName;
  std::uint32_t SampleRate = 0;
  bool OverwriteFile = false;
  std::atomic<bool> Recording{false};
  std::atomic<bool> InputOpen{false};
  std::atomic<bool> OutputOpen{false};
  double RecordedSeconds = 0;
  std::atomic<std::int32_t> LevelLeft{0};
  std::atomic<std::int32_t> LevelRight{0};
  std::atomic<std::int32_t> MaxLeft{0};
  std::atomic<std::int32_t> MaxRight{0};
};

template <class Device>
struct WAVEDEVICE {
  std::uint32_t DeviceID = 0;
  std::unique_ptr<Device> Handle;
  std::uint32_t Instance = 0;
  WAVEFORMATEX Format;
  std::array<std::unique_ptr<sound::WaveHeader>, recorder::kRingSize> Headers;
  std::array<std::unique_ptr<std::uint8_t[]>, recorder::kRingSize> Buffers;
};

extern WAVESTRUCT RecState;
extern WAVEDEVICE<sound::WaveInDevice> WaveInDev;
extern WAVEDEVICE<sound::WaveOutDevice> WaveOutDev;

// The rings; once a device runs, only touched with the data handler's passes held.
extern std::uint8_t InPos;
extern std::uint8_t InQueued;
extern std::uint8_t OutPos;

extern std::atomic<recorder::WaveNotifyTarget*> NotifyWindow;

// "APPERR 121: allocating memory failed" for 121..130, empty for any other code.
std::string APPERR(int code);

namespace recorder {

// Posts to NotifyWindow when one is set.
void PostNotify(int message, std::uintptr_t param);

}  // namespace recorder
