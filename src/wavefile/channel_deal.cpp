// Dealing frames out to channels: the hot loop of channel extraction.
#include "wavefile/channel_deal.h"

#include <algorithm>

namespace {

// With the channel count known to the compiler, one pass over the frames serves them all.
template <std::size_t N>
void DealAll(const std::int16_t* in, std::size_t frames,
             std::vector<std::vector<std::int16_t>>& out) {
  std::int16_t* to[N];
  for (std::size_t k = 0; k < N; ++k) to[k] = out[k].data();
  for (std::size_t i = 0; i < frames; ++i, in += N)
    for (std::size_t k = 0; k < N; ++k) to[k][i] = in[k];
}

// Any count, or only some channels: channel by channel over tiles small enough to stay
// in the cache.
void DealTiled(const std::int16_t* in, std::size_t frames, std::size_t channels,
               std::vector<std::vector<std::int16_t>>& out) {
  constexpr std::size_t kTileFrames = 4096;
  for (std::size_t first = 0; first < frames; first += kTileFrames) {
    const std::size_t count = std::min(kTileFrames, frames - first);
    const std::int16_t* tile = in + first * channels;
    for (std::size_t k = 0; k < out.size(); ++k) {
      std::int16_t* to = out[k].data() + first;
      const std::int16_t* from = tile + k;
      for (std::size_t i = 0; i < count; ++i, from += channels) to[i] = *from;
    }
  }
}

}  // namespace

void DealChannels(const std::int16_t* in, std::size_t frames, std::size_t channels,
                  std::vector<std::vector<std::int16_t>>& out) {
  if (out.size() == channels) {
    switch (channels) {
      case 2:
        return DealAll<2>(in, frames, out);
      case 3:
        return DealAll<3>(in, frames, out);
      case 4:
        return DealAll<4>(in, frames, out);
      case 6:
        return DealAll<6>(in, frames, out);
      case 8:
        return DealAll<8>(in, frames, out);
      default:
        break;
    }
  }
  DealTiled(in, frames, channels, out);
}
