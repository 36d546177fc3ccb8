// DealChannels: every sample width and channel count, all channels or only some of them
// from any first channel, across a tile.
#include "wavefile/channel_deal.h"

#include <gtest/gtest.h>

#include <string>

#include "wavefile/wave_builder.h"

namespace {

// Bytes that all differ in the first and last byte of every sample, so that a sample taken
// from the wrong place or cut short shows.
std::vector<unsigned char> DistinctBytes(std::size_t count) {
  const auto samples = testing_support::DistinctSamples(count);
  std::vector<unsigned char> bytes(count);
  for (std::size_t k = 0; k < count; ++k)
    bytes[k] = static_cast<unsigned char>(samples[k] ^ (samples[k] >> 8) ^ k);
  return bytes;
}

TEST(DealChannels, EachStreamGetsItsChannelInFrameOrder) {
  constexpr std::size_t kFrames = 4096 + 3;  // past one tile of the general path
  for (std::size_t width : {1, 2, 3, 4, 8, 5}) {
    for (std::size_t channels = 2; channels <= 9; ++channels) {
      const auto in = DistinctBytes(kFrames * channels * width);
      struct Streams {
        std::size_t first;
        std::size_t count;
      };
      for (const Streams s : {Streams{0, channels}, Streams{0, 1}, Streams{0, channels - 1},
                              Streams{1, channels - 1}, Streams{channels - 1, 1}}) {
        SCOPED_TRACE(std::to_string(width) + " bytes, " + std::to_string(channels) + " channels, " +
                     std::to_string(s.count) + " out from " + std::to_string(s.first));
        std::vector<std::vector<unsigned char>> out(s.count,
                                                    std::vector<unsigned char>(kFrames * width, 0));
        DealChannels(in.data(), kFrames, channels, width, s.first, out);
        for (std::size_t k = 0; k < s.count; ++k)
          for (std::size_t i = 0; i < kFrames; ++i)
            for (std::size_t b = 0; b < width; ++b)
              ASSERT_EQ(out[k][i * width + b], in[(i * channels + s.first + k) * width + b])
                  << "stream " << k << ", frame " << i << ", byte " << b;
      }
    }
  }
}

}  // namespace
