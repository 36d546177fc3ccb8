// Chunks that state facts about the samples ("PEAK", "smpl", "fact"), made true for a file
// that holds some frames, or one channel, of its source; and the chunks that cannot be made
// true without reading every sample ("MD5 ", "levl").
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "wavefile/little_endian.h"
#include "wavefile/rwave.h"

namespace wavefile {

inline constexpr std::uint32_t kIdPeak = FourCC("PEAK");
inline constexpr std::uint32_t kIdSmpl = FourCC("smpl");
inline constexpr std::uint32_t kIdMd5 = FourCC("MD5 ");

// The frames of the source that an output holds: `count` frames from `first` on.
struct FrameRange {
  std::uint64_t first = 0;
  std::uint64_t count = 0;
  bool Holds(std::uint64_t frame) const { return frame >= first && frame - first < count; }
};

// "PEAK" (version, time stamp, then for each channel its peak as a float and the frame it
// stands at) for an output of `range` of the source's frames, all channels or only
// `channel` (from 0). The source's peak of a channel is the output's when its frame lies in
// the range; where it lies outside, the output's peak is not known without its samples, and
// so is not given: nothing. Nothing as well for a chunk whose size does not fit
// `sourceChannels`, which readers refuse.
std::optional<std::vector<unsigned char>> PeakFor(const RChunk& peak, unsigned sourceChannels,
                                                  const FrameRange& range,
                                                  std::optional<unsigned> channel);

// What became of the loops of "smpl".
struct LoopFate {
  unsigned outside = 0;  // no frame of the loop is in the output: left out
  unsigned clipped = 0;  // part of it is: shortened to the output's frames
};

// "smpl" with its loops moved with the frames: loops outside the range left out, loops that
// reach out of it shortened to it. Content too short for its header goes over as it is.
std::vector<unsigned char> SmplFor(const RChunk& smpl, const FrameRange& range, LoopFate& fate);

// A "fact" chunk's content: the frame count, all bits set past 32 bits (where "ds64" counts).
std::vector<unsigned char> FactContent(std::uint64_t frames);

}  // namespace wavefile
