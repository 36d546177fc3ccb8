// DealChannels: every channel count, all channels or only the first few, across a tile.
#include "wavefile/channel_deal.h"

#include <gtest/gtest.h>

#include "wavefile/wave_builder.h"

namespace {

TEST(DealChannels, EachStreamGetsItsChannelInFrameOrder) {
  constexpr std::size_t kFrames = 4096 + 3;  // past one tile of the general path
  for (std::size_t channels = 2; channels <= 9; ++channels) {
    const auto in = testing_support::DistinctSamples(kFrames * channels);
    for (std::size_t streams : {channels, std::size_t{1}, channels - 1}) {
      SCOPED_TRACE(std::to_string(channels) + " channels, " + std::to_string(streams) + " out");
      std::vector<std::vector<std::int16_t>> out(streams, std::vector<std::int16_t>(kFrames, 0));
      DealChannels(in.data(), kFrames, channels, out);
      for (std::size_t k = 0; k < streams; ++k)
        for (std::size_t i = 0; i < kFrames; ++i)
          ASSERT_EQ(out[k][i], in[i * channels + k]) << "channel " << k << ", frame " << i;
    }
  }
}

}  // namespace
