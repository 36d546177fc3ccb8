// Folding a run of frames into the least and greatest sample of each channel, on the 16-bit
// scale the page view draws: the envelope's inner loop, with a plain path that every
// processor runs and vector paths chosen by the processor's features at run time.
#pragma once

#include <cstdint>
#include <vector>

namespace wavefile {

// The least and greatest sample seen so far, per channel. Empty while min > max.
struct FoldRange {
  std::vector<int> min, max;
  explicit FoldRange(int channels) : min(channels), max(channels) { Reset(); }
  void Reset();
};

enum class FoldPath {
  kPlain,  // one sample at a time, on any processor
  kSsse3,  // 128-bit vectors
  kAvx2,   // 256-bit vectors
};

// True when this processor runs `path`.
bool FoldPathRuns(FoldPath path);
// The widest path this processor runs; asked once.
FoldPath BestFoldPath();

// Folds `count` frames of `channels` samples of `sampleBytes` bytes (1: unsigned 8-bit,
// 2: 16-bit, 3: the upper two bytes of 20 or 24 bits) into `range`, on `path`, which must
// run on this processor. Every path gives the same range.
void FoldFrames(FoldPath path, int sampleBytes, const unsigned char* frames, std::uint64_t count,
                int channels, FoldRange& range);

}  // namespace wavefile
