// Dealing frames out to channels: the hot loop of channel extraction.
#include "wavefile/channel_deal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Moves one sample. A three-byte sample that is not the last of its stream nor of the
// input moves as four bytes, one load and one store instead of two each: the byte too
// many belongs to the next sample in both places, and the next store puts it right.
template <std::size_t B>
inline void MoveSample(unsigned char* to, const unsigned char* from, bool last) {
  if constexpr (B == 3) {
    if (!last) {
      std::uint32_t v;
      std::memcpy(&v, from, 4);
      std::memcpy(to, &v, 4);
      return;
    }
  }
  std::memcpy(to, from, B);
}

// With the channel count and the sample width known to the compiler, one pass over the
// frames serves them all, and each sample moves as one load and store.
template <std::size_t B, std::size_t N>
void DealAll(const unsigned char* in, std::size_t frames,
             std::vector<std::vector<unsigned char>>& out) {
  unsigned char* to[N];
  for (std::size_t k = 0; k < N; ++k) to[k] = out[k].data();
  if (frames == 0) return;
  std::size_t i = 0;
  for (; i + 1 < frames; ++i, in += N * B)
    for (std::size_t k = 0; k < N; ++k) MoveSample<B>(to[k] + i * B, in + k * B, false);
  for (std::size_t k = 0; k < N; ++k) MoveSample<B>(to[k] + i * B, in + k * B, true);
}

// Any count, or only some channels: channel by channel over tiles small enough to stay
// in the cache.
template <std::size_t B>
void DealTiled(const unsigned char* in, std::size_t frames, std::size_t channels,
               std::size_t firstChannel, std::vector<std::vector<unsigned char>>& out) {
  constexpr std::size_t kTileFrames = 4096;
  const std::size_t frameBytes = channels * B;
  for (std::size_t first = 0; first < frames; first += kTileFrames) {
    const std::size_t count = std::min(kTileFrames, frames - first);
    const unsigned char* tile = in + first * frameBytes;
    for (std::size_t k = 0; k < out.size(); ++k) {
      unsigned char* to = out[k].data() + first * B;
      const unsigned char* from = tile + (firstChannel + k) * B;
      std::size_t i = 0;
      for (; i + 1 < count; ++i, from += frameBytes) MoveSample<B>(to + i * B, from, false);
      MoveSample<B>(to + i * B, from, true);
    }
  }
}

template <std::size_t B>
void Deal(const unsigned char* in, std::size_t frames, std::size_t channels,
          std::size_t firstChannel, std::vector<std::vector<unsigned char>>& out) {
  if (firstChannel == 0 && out.size() == channels) {
    switch (channels) {
      case 2:
        return DealAll<B, 2>(in, frames, out);
      case 3:
        return DealAll<B, 3>(in, frames, out);
      case 4:
        return DealAll<B, 4>(in, frames, out);
      case 6:
        return DealAll<B, 6>(in, frames, out);
      case 8:
        return DealAll<B, 8>(in, frames, out);
      default:
        break;
    }
  }
  DealTiled<B>(in, frames, channels, firstChannel, out);
}

// Widths no coding uses: correct, not fast.
void DealAnyWidth(const unsigned char* in, std::size_t frames, std::size_t channels,
                  std::size_t sampleBytes, std::size_t firstChannel,
                  std::vector<std::vector<unsigned char>>& out) {
  for (std::size_t k = 0; k < out.size(); ++k)
    for (std::size_t i = 0; i < frames; ++i)
      std::memcpy(out[k].data() + i * sampleBytes,
                  in + (i * channels + firstChannel + k) * sampleBytes, sampleBytes);
}

}  // namespace

void DealChannels(const unsigned char* in, std::size_t frames, std::size_t channels,
                  std::size_t sampleBytes, std::size_t firstChannel,
                  std::vector<std::vector<unsigned char>>& out) {
  switch (sampleBytes) {
    case 1:
      return Deal<1>(in, frames, channels, firstChannel, out);
    case 2:
      return Deal<2>(in, frames, channels, firstChannel, out);
    case 3:
      return Deal<3>(in, frames, channels, firstChannel, out);
    case 4:
      return Deal<4>(in, frames, channels, firstChannel, out);
    case 8:
      return Deal<8>(in, frames, channels, firstChannel, out);
    default:
      return DealAnyWidth(in, frames, channels, sampleBytes, firstChannel, out);
  }
}
