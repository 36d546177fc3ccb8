// Small wave files for the batch tests, built the way other programs lay them out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wavefile/wave_builder.h"

namespace testing_support {

// 16-bit PCM, frames of `channels` samples that all differ, at `rate`.
inline std::string DistinctFile(std::uint16_t channels, std::size_t frames,
                                std::uint32_t rate = 1000) {
  return PcmFile(channels, DistinctSamples(frames * channels), rate);
}

// Silent but for the middle third, which is loud: strip has something to cut at both ends.
inline std::string QuietEndsFile(std::uint16_t channels, std::size_t frames) {
  std::vector<std::int16_t> samples(frames * channels, 0);
  for (std::size_t i = frames / 3 * channels; i < 2 * frames / 3 * channels; ++i)
    samples[i] = static_cast<std::int16_t>(i % 2 ? 3000 : -3000);
  return PcmFile(channels, samples, 8000);
}

// What a damaged file in an archive looks like: a RIFF header and then nothing usable.
inline std::string DamagedFile() {
  return "RIFF" + U32(4000) + "WAVE" + "fmt " + U32(16) + "\x01\x00";
}

// The samples of frames [first, first + count) of a 16-bit file of DistinctFile.
inline std::string FramesOf(const std::string& image, std::uint16_t channels, std::size_t first,
                            std::size_t count) {
  return DataChunkOf(image).substr(first * channels * 2, count * channels * 2);
}

}  // namespace testing_support
