// Folding frames into per-channel ranges: the plain loop, and the same fold a vector at a time.
#include "wavefile/envelope_fold.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <numeric>

#if defined(__x86_64__) || defined(__i386__)
#define SONIVUE_X86_FOLDS 1
#endif

namespace wavefile {

void FoldRange::Reset() {
  std::fill(min.begin(), min.end(), std::numeric_limits<int>::max());
  std::fill(max.begin(), max.end(), std::numeric_limits<int>::min());
}

namespace {

static_assert(std::endian::native == std::endian::little);

// The samples of one channel as the page view draws them: 16 bits, for 20 and 24 bits the
// upper two bytes.
template <int SampleBytes>
int Sample(const unsigned char* p) {
  if constexpr (SampleBytes == 1) {
    return (int(p[0]) - 128) * 256;
  } else if constexpr (SampleBytes == 2) {
    return static_cast<std::int16_t>(std::uint16_t(p[0] | p[1] << 8));
  } else {
    return static_cast<std::int16_t>(std::uint16_t(p[1] | p[2] << 8));
  }
}

template <int SampleBytes>
void FoldPlain(const unsigned char* frames, std::uint64_t count, int channels, FoldRange& range) {
  const std::size_t frameBytes = std::size_t(SampleBytes) * channels;
  for (int ch = 0; ch < channels; ++ch) {
    const unsigned char* p = frames + std::size_t(ch) * SampleBytes;
    int mn = range.min[ch];
    int mx = range.max[ch];
    for (std::uint64_t i = 0; i < count; ++i, p += frameBytes) {
      const int v = Sample<SampleBytes>(p);
      mn = std::min(mn, v);
      mx = std::max(mx, v);
    }
    range.min[ch] = mn;
    range.max[ch] = mx;
  }
}

void FoldPlainAny(int sampleBytes, const unsigned char* frames, std::uint64_t count, int channels,
                  FoldRange& range) {
  if (sampleBytes == 1)
    FoldPlain<1>(frames, count, channels, range);
  else if (sampleBytes == 2)
    FoldPlain<2>(frames, count, channels, range);
  else
    FoldPlain<3>(frames, count, channels, range);
}

#ifdef SONIVUE_X86_FOLDS

using I16x8 = std::int16_t __attribute__((vector_size(16)));
using I16x16 = std::int16_t __attribute__((vector_size(32)));
using U8x16 = std::uint8_t __attribute__((vector_size(16)));
using U8x32 = std::uint8_t __attribute__((vector_size(32)));

// How a vector path reads samples: kLanes of them into one vector of Lanes, from kBytes bytes.
// A lane's value keeps the order of the 16-bit scale, so that a lane's least and greatest
// turn into the samples' least and greatest. Vectors are handed back through a reference:
// a 256-bit vector returned by value would change the calling convention of plain code.
template <typename V>
struct SignedLanes {
  using Lanes = V;
  using Lane = std::int16_t;
  static constexpr int kLanes = sizeof(V) / 2;
  static Lane ToLane(int value) { return static_cast<Lane>(std::clamp(value, -32768, 32767)); }
  static int FromLane(Lane lane) { return lane; }
};

template <typename V>
struct Pcm16 : SignedLanes<V> {
  static constexpr std::size_t kBytes = sizeof(V);
  static void Load(const unsigned char* p, V& v) { std::memcpy(&v, p, sizeof v); }
};

// Unsigned bytes, compared as they are: the scale's order is theirs.
template <typename V>
struct Pcm8 {
  using Lanes = V;
  using Lane = std::uint8_t;
  static constexpr int kLanes = sizeof(V);
  static constexpr std::size_t kBytes = sizeof(V);
  static void Load(const unsigned char* p, V& v) { std::memcpy(&v, p, sizeof v); }
  static Lane ToLane(int value) { return static_cast<Lane>(std::clamp(value / 256 + 128, 0, 255)); }
  static int FromLane(Lane lane) { return (int(lane) - 128) * 256; }
};

// 20 and 24 bits: the upper two bytes of each three gathered into 16-bit lanes. 24 bytes
// hold 8 samples; the first five lie in the 16 bytes from the start, the last three in the
// 16 bytes from the eighth byte on.
struct Pcm24x8 : SignedLanes<I16x8> {
  static constexpr std::size_t kBytes = 24;
  static void Load(const unsigned char* p, I16x8& v) {
    U8x16 a, b;
    std::memcpy(&a, p, 16);
    std::memcpy(&b, p + 8, 16);
    v = (I16x8)__builtin_shufflevector(a, b, 1, 2, 4, 5, 7, 8, 10, 11, 13, 14,  //
                                       24, 25, 27, 28, 30, 31);
  }
};

// The same on two halves of 24 bytes each: the byte shuffle stays within 128-bit halves.
struct Pcm24x16 : SignedLanes<I16x16> {
  static constexpr std::size_t kBytes = 48;
  static void Load(const unsigned char* p, I16x16& v) {
    U8x16 a0, a1, b0, b1;
    std::memcpy(&a0, p, 16);
    std::memcpy(&a1, p + 24, 16);
    std::memcpy(&b0, p + 8, 16);
    std::memcpy(&b1, p + 32, 16);
    const U8x32 a =
        __builtin_shufflevector(a0, a1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    const U8x32 b =
        __builtin_shufflevector(b0, b1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    v = (I16x16)__builtin_shufflevector(
        a, b, 1, 2, 4, 5, 7, 8, 10, 11, 13, 14, 40, 41, 43, 44, 46, 47,  //
        17, 18, 20, 21, 23, 24, 26, 27, 29, 30, 56, 57, 59, 60, 62, 63);
  }
};

// Folds whole groups of vectors and returns the frames they held. A group is the fewest
// vectors that end on a frame's end, so lane k of the g-th vector of every group holds the
// same channel: (g * kLanes + k) % channels. Each vector of a step folds into its own
// accumulators (at least four), so that the loop waits on loads rather than on the previous
// vector's least and greatest.
template <typename C, int Group>
__attribute__((always_inline)) inline std::uint64_t FoldGroups(const unsigned char* frames,
                                                               std::uint64_t count, int channels,
                                                               FoldRange& range) {
  using Lanes = typename C::Lanes;
  using Lane = typename C::Lane;
  constexpr int kLanes = C::kLanes;
  constexpr int kAccumulators = Group * ((4 + Group - 1) / Group);
  const std::uint64_t vectors = count * std::uint64_t(channels) / (kLanes * Group) * Group;
  if (vectors == 0) return 0;
  const auto channelOf = [channels](int a, int k) { return ((a % Group) * kLanes + k) % channels; };
  // The lanes start from the run's ranges; filled as plain arrays first, since GCC at -O3
  // cannot follow a vector filled lane by lane and warns of an unset value.
  Lanes mn[kAccumulators];
  Lanes mx[kAccumulators];
  for (int a = 0; a < kAccumulators; ++a) {
    Lane low[kLanes];
    Lane high[kLanes];
    for (int k = 0; k < kLanes; ++k) {
      low[k] = C::ToLane(range.min[channelOf(a, k)]);
      high[k] = C::ToLane(range.max[channelOf(a, k)]);
    }
    std::memcpy(&mn[a], low, sizeof(Lanes));
    std::memcpy(&mx[a], high, sizeof(Lanes));
  }
  const unsigned char* p = frames;
  std::uint64_t i = 0;
  for (; i + kAccumulators <= vectors; i += kAccumulators, p += kAccumulators * C::kBytes) {
    for (int a = 0; a < kAccumulators; ++a) {
      Lanes v;
      C::Load(p + a * C::kBytes, v);
      mn[a] = v < mn[a] ? v : mn[a];
      mx[a] = v > mx[a] ? v : mx[a];
    }
  }
  // The last vectors, fewer than a step; the accumulators are a whole number of groups, so
  // vector i still meets the lanes of its place in the group.
  for (int a = 0; i < vectors; ++i, ++a, p += C::kBytes) {
    Lanes v;
    C::Load(p, v);
    mn[a] = v < mn[a] ? v : mn[a];
    mx[a] = v > mx[a] ? v : mx[a];
  }
  for (int a = 0; a < kAccumulators; ++a)
    for (int k = 0; k < kLanes; ++k) {
      const int ch = channelOf(a, k);
      range.min[ch] = std::min(range.min[ch], C::FromLane(mn[a][k]));
      range.max[ch] = std::max(range.max[ch], C::FromLane(mx[a][k]));
    }
  return vectors * kLanes / std::uint64_t(channels);
}

// Channel counts whose group is one to three vectors: 1, 2, 4, 8 and 16 channels, 3, 6 and
// 12, for 16-lane vectors also 32. Other counts are left to the plain loop.
template <typename C>
__attribute__((always_inline)) inline std::uint64_t FoldVectors(const unsigned char* frames,
                                                                std::uint64_t count, int channels,
                                                                FoldRange& range) {
  switch (channels / std::gcd(channels, C::kLanes)) {
    case 1:
      return FoldGroups<C, 1>(frames, count, channels, range);
    case 2:
      return FoldGroups<C, 2>(frames, count, channels, range);
    case 3:
      return FoldGroups<C, 3>(frames, count, channels, range);
    default:
      return 0;
  }
}

__attribute__((target("ssse3"))) std::uint64_t FoldSsse3(int sampleBytes,
                                                         const unsigned char* frames,
                                                         std::uint64_t count, int channels,
                                                         FoldRange& range) {
  if (sampleBytes == 1) return FoldVectors<Pcm8<U8x16>>(frames, count, channels, range);
  if (sampleBytes == 2) return FoldVectors<Pcm16<I16x8>>(frames, count, channels, range);
  return FoldVectors<Pcm24x8>(frames, count, channels, range);
}

__attribute__((target("avx2"))) std::uint64_t FoldAvx2(int sampleBytes, const unsigned char* frames,
                                                       std::uint64_t count, int channels,
                                                       FoldRange& range) {
  if (sampleBytes == 1) return FoldVectors<Pcm8<U8x32>>(frames, count, channels, range);
  if (sampleBytes == 2) return FoldVectors<Pcm16<I16x16>>(frames, count, channels, range);
  return FoldVectors<Pcm24x16>(frames, count, channels, range);
}

#endif  // SONIVUE_X86_FOLDS

}  // namespace

bool FoldPathRuns(FoldPath path) {
#ifdef SONIVUE_X86_FOLDS
  // Asked once; the processor's features are read before the first question.
  static const bool ssse3 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  if (path == FoldPath::kSsse3) return ssse3;
  if (path == FoldPath::kAvx2) return avx2;
#else
  if (path != FoldPath::kPlain) return false;
#endif
  return true;
}

FoldPath BestFoldPath() {
  static const FoldPath best = FoldPathRuns(FoldPath::kAvx2)    ? FoldPath::kAvx2
                               : FoldPathRuns(FoldPath::kSsse3) ? FoldPath::kSsse3
                                                                : FoldPath::kPlain;
  return best;
}

void FoldFrames(FoldPath path, int sampleBytes, const unsigned char* frames, std::uint64_t count,
                int channels, FoldRange& range) {
  std::uint64_t done = 0;
#ifdef SONIVUE_X86_FOLDS
  if (path == FoldPath::kAvx2)
    done = FoldAvx2(sampleBytes, frames, count, channels, range);
  else if (path == FoldPath::kSsse3)
    done = FoldSsse3(sampleBytes, frames, count, channels, range);
#else
  (void)path;
#endif
  // The frames after the last whole group of vectors, or all of them.
  FoldPlainAny(sampleBytes, frames + done * std::uint64_t(sampleBytes) * channels, count - done,
               channels, range);
}

}  // namespace wavefile
