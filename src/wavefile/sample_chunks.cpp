// Rewriting "PEAK", "smpl" and "fact" for a file made of part of a source.
#include "wavefile/sample_chunks.h"

#include <algorithm>

namespace wavefile {

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::size_t kPeakHeadBytes = 8;   // version, time stamp
constexpr std::size_t kPeakEntryBytes = 8;  // value, frame
constexpr std::size_t kSmplHeadBytes = 36;
constexpr std::size_t kSmplLoopCount = 28;
constexpr std::size_t kSmplLoopBytes = 24;
constexpr std::size_t kLoopStart = 8;
constexpr std::size_t kLoopEnd = 12;  // the loop's last frame

}  // namespace

std::optional<Bytes> PeakFor(const RChunk& peak, unsigned sourceChannels, const FrameRange& range,
                             std::optional<unsigned> channel) {
  if (sourceChannels == 0 || peak.Size != kPeakHeadBytes + kPeakEntryBytes * sourceChannels)
    return std::nullopt;
  const unsigned first = channel.value_or(0);
  const unsigned count = channel ? 1 : sourceChannels;
  if (first >= sourceChannels) return std::nullopt;
  Bytes out(peak.Data, peak.Data + kPeakHeadBytes);
  for (unsigned k = first; k < first + count; ++k) {
    const unsigned char* entry = peak.Data + kPeakHeadBytes + kPeakEntryBytes * k;
    const std::uint32_t frame = GetU32(entry + 4);
    if (!range.Holds(frame)) return std::nullopt;
    const std::size_t at = out.size();
    out.insert(out.end(), entry, entry + kPeakEntryBytes);
    PutU32(out.data() + at + 4, static_cast<std::uint32_t>(frame - range.first));
  }
  return out;
}

Bytes SmplFor(const RChunk& smpl, const FrameRange& range, LoopFate& fate) {
  if (smpl.Size < kSmplHeadBytes) return Bytes(smpl.Data, smpl.Data + smpl.Size);
  const std::size_t loops = std::min<std::size_t>(GetU32(smpl.Data + kSmplLoopCount),
                                                  (smpl.Size - kSmplHeadBytes) / kSmplLoopBytes);
  Bytes out(smpl.Data, smpl.Data + kSmplHeadBytes);
  std::uint32_t kept = 0;
  for (std::size_t k = 0; k < loops; ++k) {
    const unsigned char* loop = smpl.Data + kSmplHeadBytes + k * kSmplLoopBytes;
    const std::uint64_t start = GetU32(loop + kLoopStart);
    const std::uint64_t end = std::max<std::uint64_t>(start, GetU32(loop + kLoopEnd));
    if (range.count == 0 || end < range.first || start >= range.first + range.count) {
      ++fate.outside;
      continue;
    }
    const std::uint64_t newStart = std::max(start, range.first) - range.first;
    const std::uint64_t newEnd = std::min(end, range.first + range.count - 1) - range.first;
    if (newStart + range.first != start || newEnd + range.first != end) ++fate.clipped;
    const std::size_t at = out.size();
    out.insert(out.end(), loop, loop + kSmplLoopBytes);
    // Both lie within the 32 bits of the loop they came from.
    PutU32(out.data() + at + kLoopStart, static_cast<std::uint32_t>(newStart));
    PutU32(out.data() + at + kLoopEnd, static_cast<std::uint32_t>(newEnd));
    ++kept;
  }
  PutU32(out.data() + kSmplLoopCount, kept);
  // The sampler's own data behind the loops stays.
  out.insert(out.end(), smpl.Data + kSmplHeadBytes + loops * kSmplLoopBytes, smpl.Data + smpl.Size);
  return out;
}

Bytes FactContent(std::uint64_t frames) {
  Bytes out(4);
  PutU32(out.data(), static_cast<std::uint32_t>(std::min<std::uint64_t>(frames, 0xFFFFFFFF)));
  return out;
}

}  // namespace wavefile
