// The one format the recorder records in: sample width, channels and block length. The
// buffer rings, the level meter, the devices and the recording file all read it here, so
// that recording in another width or channel count is an edit of kRecordingFormat alone.
#pragma once

#include <cstdint>

#include "sound/wave_device.h"
#include "wavefile/rwave.h"

namespace recorder {

struct RecordingFormat {
  std::uint16_t channels;
  std::uint16_t bitsPerSample;   // 8 (unsigned), 16, 24 or 32 (signed), little-endian
  std::uint32_t framesPerBlock;  // one device buffer

  constexpr std::uint16_t BytesPerSample() const {
    return static_cast<std::uint16_t>(bitsPerSample / 8);
  }
  constexpr std::uint16_t BlockAlign() const {
    return static_cast<std::uint16_t>(BytesPerSample() * channels);
  }
  constexpr std::uint32_t BlockBytes() const { return framesPerBlock * BlockAlign(); }
  // What a silent block is filled with: 8-bit samples are unsigned around 128.
  constexpr std::uint8_t SilenceByte() const { return bitsPerSample == 8 ? 0x80 : 0x00; }

  // The format header of the devices and of the file, at the rate the user chose.
  constexpr WAVEFORMATEX Header(std::uint32_t sampleRate) const {
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = sampleRate;
    format.wBitsPerSample = bitsPerSample;
    format.nBlockAlign = BlockAlign();
    format.nAvgBytesPerSec = BlockAlign() * sampleRate;
    format.cbSize = 0;
    return format;
  }
  constexpr sound::WaveFormat Device(std::uint32_t sampleRate) const {
    return {channels, sampleRate, bitsPerSample};
  }
};

// 16-bit stereo in blocks of 1920 frames (7680 bytes): 40 ms at 48000 Hz.
inline constexpr RecordingFormat kRecordingFormat{2, 16, 1920};

}  // namespace recorder
