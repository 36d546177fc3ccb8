// Turns the samples of any playable WAVE coding into one of the two formats that every
// sound device takes: 16-bit integers or 32-bit float, both native-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sound/wave_source.h"

namespace sound {

enum class DeviceSampleFormat { Int16, Float32 };

// 16 bits carry every coding of 16 bits or less without loss; wider ones go as float.
DeviceSampleFormat PreferredDeviceFormat(const SampleCoding& coding);
inline std::size_t DeviceBytesPerSample(DeviceSampleFormat format) {
  return format == DeviceSampleFormat::Int16 ? 2 : 4;
}

// Decodes `count` samples at `in`, laid out as `coding` in a WAVE file, to `out`, which
// holds count * DeviceBytesPerSample(format) bytes. Float input outside [-1, 1] is
// clipped and NaN becomes silence, so a damaged file cannot blast the speakers.
void DecodeSamples(const SampleCoding& coding, const std::uint8_t* in, std::size_t count,
                   DeviceSampleFormat format, void* out);

}  // namespace sound
