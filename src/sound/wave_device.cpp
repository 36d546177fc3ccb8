// Format bits, error texts and the installed device system.
#include "sound/wave_device.h"

#include <atomic>

namespace sound {

namespace {

// A system without devices: what a build without a sound back end offers.
class NoWaveDevices : public WaveDeviceSystem {
 public:
  unsigned InDeviceCount() override { return 0; }
  unsigned OutDeviceCount() override { return 0; }
  // `caps` stays as the caller passed it, so its fields mean something only after a result of
  // kMmNoError.
  int InCaps(unsigned, WaveCaps&) override { return kMmBadDeviceId; }
  int OutCaps(unsigned, WaveCaps&) override { return kMmBadDeviceId; }
  // The callback is dropped without being called: a failed open sends no InOpen, and `device` is
  // left untouched.
  int OpenIn(unsigned, const WaveFormat&, WaveCallback, std::unique_ptr<WaveInDevice>&) override {
    return kMmBadDeviceId;
  }
  int OpenOut(unsigned, const WaveFormat&, WaveCallback, std::unique_ptr<WaveOutDevice>&) override {
    return kMmBadDeviceId;
  }
};

NoWaveDevices noDevices;
std::atomic<WaveDeviceSystem*> installed{nullptr};

}  // namespace

// Each rate owns four neighbouring bits, and the result is one bit or 0, so results for several
// formats can be ORed into dwFormats. For example 44100 Hz, stereo, 16 bits: group 2, offset 3,
// bit 2 * 4 + 3 = 11, which gives 0x800.
std::uint32_t StandardFormatBit(std::uint32_t rate, int channels, int bits) {
  int group = -1;
  switch (rate) {
    case 11025:
      group = 0;
      break;
    case 22050:
      group = 1;
      break;
    case 44100:
      group = 2;
      break;
    case 48000:
      group = 3;
      break;
    case 96000:
      group = 4;
      break;
    default:
      return 0;
  }
  if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16)) return 0;
  // Order within a group: mono 8, stereo 8, mono 16, stereo 16 bits.
  const int offset = (channels == 2 ? 1 : 0) + (bits == 16 ? 2 : 0);
  return 1u << (group * 4 + offset);
}

std::string WaveErrorText(int code) {
  switch (code) {
    case kMmNoError:
      return "Kein Fehler.";
    case kMmError:
      return "Unbekannter Fehler des Audiogeräts.";
    case kMmBadDeviceId:
      return "Ein Audiogerät mit dieser Nummer gibt es nicht.";
    case kMmAllocated:
      return "Das Audiogerät wird bereits benutzt.";
    case kMmInvalidHandle:
      return "Das Audiogerät ist nicht geöffnet.";
    case kMmNoDriver:
      return "Der Sound-Server ist nicht erreichbar.";
    case kMmNoMemory:
      return "Nicht genug Speicher für das Audiogerät.";
    case kMmInvalidParam:
      return "Ungültiger Parameter für das Audiogerät.";
    case kWaveBadFormat:
      return "Das Audiogerät unterstützt dieses Format nicht.";
    case kWaveStillPlaying:
      return "Das Audiogerät hat noch Puffer in Arbeit.";
    case kWaveUnprepared:
      return "Der Puffer wurde nicht vorbereitet.";
    default:
      // A code outside the list still gives a text with its number, so the message is never empty.
      return "Fehler " + std::to_string(code) + " des Audiogeräts.";
  }
}

WaveDeviceSystem& WaveDevices() {
  // Acquire pairs with the release in InstallWaveDevices: a thread that sees the pointer also sees
  // the system as it was fully built.
  WaveDeviceSystem* system = installed.load(std::memory_order_acquire);
  return system ? *system : noDevices;
}

bool WaveDevicesInstalled() {
  return installed.load(std::memory_order_acquire) != nullptr;
}

// References handed out earlier by WaveDevices() still point to the previous system, so that one
// must outlive their use.
void InstallWaveDevices(WaveDeviceSystem* system) {
  installed.store(system, std::memory_order_release);
}

}  // namespace sound
