// The sound card's device system: devices in the order Qt Multimedia lists them, kept apart
// by id, which Qt's PulseAudio back end takes from the server's name of the device; they
// open as libpulse streams on that name (wave_device_pulse_in.h and _out.h say why).
#include "sound/pulse_wave_devices.h"

#include <pulse/version.h>

#include <QAudioDevice>
#include <QMediaDevices>
#include <cstdio>

#include "sound/wave_device_pulse_in.h"
#include "sound/wave_device_pulse_out.h"

namespace sound {

namespace {

// Every width other than 8 becomes Int16, so callers must have ruled out the rest: 24 bits would
// pass as 16.
QAudioFormat ToQt(const WaveFormat& format) {
  QAudioFormat qt;
  qt.setSampleRate(static_cast<int>(format.sampleRate));
  qt.setChannelCount(format.channels);
  qt.setSampleFormat(format.bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
  return qt;
}

bool FormatKnown(const WaveFormat& format) {
  return (format.bitsPerSample == 8 || format.bitsPerSample == 16) && format.channels > 0 &&
         format.sampleRate > 0;
}

std::uint32_t LibpulseVersionWord() {
  // The devices' driver here is libpulse, which opens them: its version, major.minor.
  unsigned major = 0, minor = 0;
  // A text that does not parse leaves both numbers at 0.
  std::sscanf(pa_get_library_version(), "%u.%u", &major, &minor);
  // Major goes in the high byte, minor in the low one: "16.1" gives 16 * 256 + 1 = 4097.
  return (major & 0xFF) << 8 | (minor & 0xFF);
}

// Fills `caps` for one entry of the list; with an index past its end, or an empty list, `caps`
// stays as it was.
int CapsOf(const QList<QAudioDevice>& devices, unsigned index, WaveCaps& caps) {
  if (index >= static_cast<unsigned>(devices.size())) return kMmBadDeviceId;
  const QAudioDevice& device = devices[static_cast<qsizetype>(index)];
  // Starts afresh, since the loop below only adds bits to `dwFormats` and those of an earlier call
  // would remain.
  caps = WaveCaps{};
  caps.szPname = device.description().toStdString();
  caps.vDriverVersion = LibpulseVersionWord();
  // Clamped before narrowing, as 65536 channels would otherwise wrap to 0.
  caps.wChannels = static_cast<std::uint16_t>(std::clamp(device.maximumChannelCount(), 0, 0xFFFF));
  // Asks the device about 20 formats: five rates, each in mono and stereo, each with 8 and 16
  // bits.
  for (const std::uint32_t rate : {11025u, 22050u, 44100u, 48000u, 96000u})
    for (const int channels : {1, 2})
      for (const int bits : {8, 16}) {
        const WaveFormat format{static_cast<std::uint16_t>(channels), rate,
                                static_cast<std::uint16_t>(bits)};
        if (device.isFormatSupported(ToQt(format)))
          caps.dwFormats |= StandardFormatBit(rate, channels, bits);
      }
  return kMmNoError;
}

// Keeps no list of its own: each call asks Qt again, so an index counts in the list of that moment
// and may mean another device once one is plugged in or removed.
class QtListedPulseDevices : public WaveDeviceSystem {
 public:
  unsigned InDeviceCount() override {
    return static_cast<unsigned>(QMediaDevices::audioInputs().size());
  }
  unsigned OutDeviceCount() override {
    return static_cast<unsigned>(QMediaDevices::audioOutputs().size());
  }
  int InCaps(unsigned index, WaveCaps& caps) override {
    return CapsOf(QMediaDevices::audioInputs(), index, caps);
  }
  int OutCaps(unsigned index, WaveCaps& caps) override {
    return CapsOf(QMediaDevices::audioOutputs(), index, caps);
  }

  int OpenIn(unsigned index, const WaveFormat& format, WaveCallback callback,
             std::unique_ptr<WaveInDevice>& device) override {
    // The list is held in a local because `chosen` refers into it until the stream is made.
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    if (index >= static_cast<unsigned>(inputs.size())) return kMmBadDeviceId;
    const QAudioDevice& chosen = inputs[static_cast<qsizetype>(index)];
    // FormatKnown() must come first: ToQt() would turn an unknown width into 16 bits and the
    // device might accept that.
    if (!FormatKnown(format) || !chosen.isFormatSupported(ToQt(format))) return kWaveBadFormat;
    auto opened =
        std::make_unique<PulseWaveIn>(chosen.id().toStdString(), format, std::move(callback));
    // On failure the new object is destroyed here and the caller's `device` is left untouched; it
    // is handed over only once open.
    if (const int code = opened->Open()) return code;
    device = std::move(opened);
    return kMmNoError;
  }

  int OpenOut(unsigned index, const WaveFormat& format, WaveCallback callback,
              std::unique_ptr<WaveOutDevice>& device) override {
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    if (index >= static_cast<unsigned>(outputs.size())) return kMmBadDeviceId;
    const QAudioDevice& chosen = outputs[static_cast<qsizetype>(index)];
    // Same order as in OpenIn(): the width is checked before ToQt() maps it.
    if (!FormatKnown(format) || !chosen.isFormatSupported(ToQt(format))) return kWaveBadFormat;
    auto opened =
        std::make_unique<PulseWaveOut>(chosen.id().toStdString(), format, std::move(callback));
    if (const int code = opened->Open()) return code;
    device = std::move(opened);
    return kMmNoError;
  }
};

}  // namespace

WaveDeviceSystem& PulseWaveDevices() {
  // Built on the first call, which the language makes safe between threads; callers get a
  // reference and do not own it.
  static QtListedPulseDevices system;
  return system;
}

}  // namespace sound
