// The wave-in / wave-out device layer: sound-card input and output driven block by block,
// with buffers that the caller owns and the device hands back through a callback.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sound {

// Result codes of the device calls, numbered as the recorder's messages expect.
inline constexpr int kMmNoError = 0;
inline constexpr int kMmError = 1;          // unspecified failure
inline constexpr int kMmBadDeviceId = 2;    // no device with that index
inline constexpr int kMmAllocated = 4;      // the device is in use
inline constexpr int kMmInvalidHandle = 5;  // nothing is open
inline constexpr int kMmNoDriver = 6;       // the sound system cannot be reached
inline constexpr int kMmNoMemory = 7;
inline constexpr int kMmInvalidParam = 11;
inline constexpr int kWaveBadFormat = 32;     // the device refuses the format
inline constexpr int kWaveStillPlaying = 33;  // buffers are still queued
inline constexpr int kWaveUnprepared = 34;    // the header was not prepared

// Header flags.
inline constexpr std::uint32_t kWhdrDone = 0x01;
inline constexpr std::uint32_t kWhdrPrepared = 0x02;
inline constexpr std::uint32_t kWhdrInQueue = 0x10;

// One buffer as handed to a device. The caller owns header and data; while kWhdrInQueue
// is set the device owns them and the caller must not touch the data.
struct WaveHeader {
  std::uint8_t* lpData = nullptr;
  std::uint32_t dwBufferLength = 0;
  std::uint32_t dwBytesRecorded = 0;  // set by an input device when it returns the buffer
  std::uintptr_t dwUser = 0;          // the caller's own value
  std::atomic<std::uint32_t> dwFlags{0};
};

struct WaveFormat {
  std::uint16_t channels = 2;
  std::uint32_t sampleRate = 44100;
  std::uint16_t bitsPerSample = 16;
};

// The device messages of the callback.
enum class WaveMessage : int {
  OutOpen = 955,
  OutClose = 956,
  OutDone = 957,
  InOpen = 958,
  InClose = 959,
  InData = 960
};

// Called on a thread of the device layer, never the caller's window thread (in the
// substitute's stepped mode: on the thread that steps it). The header is set for
// InData and OutDone only. A callback must not call back into its own device.
using WaveCallback = std::function<void(WaveMessage, WaveHeader*)>;

// Capabilities as the device reports them; numbers the sound system does not know are 0.
struct WaveCaps {
  std::uint16_t wMid = 0;
  std::uint16_t wPid = 0;
  std::uint32_t vDriverVersion = 0;  // major in the high byte, minor in the low byte
  std::string szPname;
  std::uint32_t dwFormats = 0;  // the standard format bits (rate, channels, bits)
  std::uint16_t wChannels = 0;
};

// The standard format bits of dwFormats: rate in steps of 11025 Hz (and 48/96 kHz),
// mono/stereo, 8/16 bits.
std::uint32_t StandardFormatBit(std::uint32_t rate, int channels, int bits);

class WaveInDevice {
 public:
  virtual ~WaveInDevice() = default;
  virtual int Prepare(WaveHeader* header) = 0;
  virtual int Unprepare(WaveHeader* header) = 0;  // 33 while it is queued
  // Queues a prepared buffer; buffers come back filled, in the order they were added.
  virtual int AddBuffer(WaveHeader* header) = 0;
  virtual int Start() = 0;
  // After Stop returns no buffer comes back until Start, except through Reset.
  virtual int Stop() = 0;
  // Stops and returns every queued buffer through the callback before it returns.
  virtual int Reset() = 0;
  // 33 while buffers are queued; otherwise InClose comes through the callback before
  // Close returns, and the device is gone.
  virtual int Close() = 0;
};

class WaveOutDevice {
 public:
  virtual ~WaveOutDevice() = default;
  virtual int Prepare(WaveHeader* header) = 0;
  virtual int Unprepare(WaveHeader* header) = 0;
  // The block plays after those written before it; OutDone when the device is done
  // with it. 33 when the header is still queued.
  virtual int Write(WaveHeader* header) = 0;
  // Stops playing and returns every queued block through the callback before it returns.
  virtual int Reset() = 0;
  virtual int Close() = 0;
};

class WaveDeviceSystem {
 public:
  virtual ~WaveDeviceSystem() = default;
  virtual unsigned InDeviceCount() = 0;
  virtual unsigned OutDeviceCount() = 0;
  virtual int InCaps(unsigned index, WaveCaps& caps) = 0;
  virtual int OutCaps(unsigned index, WaveCaps& caps) = 0;
  // 0 and the device, opened but not started; InOpen comes through the callback.
  virtual int OpenIn(unsigned index, const WaveFormat& format, WaveCallback callback,
                     std::unique_ptr<WaveInDevice>& device) = 0;
  virtual int OpenOut(unsigned index, const WaveFormat& format, WaveCallback callback,
                      std::unique_ptr<WaveOutDevice>& device) = 0;
};

// The text for a result code of the calls above.
std::string WaveErrorText(int code);

// The device system in use; until one is installed, a system without any device.
WaveDeviceSystem& WaveDevices();
bool WaveDevicesInstalled();
// Installs a system (not owned); nullptr goes back to the empty one.
void InstallWaveDevices(WaveDeviceSystem* system);

}  // namespace sound
