// Rewriting "PEAK", "smpl" and "fact" for a file made of part of a source.
#include "wavefile/sample_chunks.h"

#include <algorithm>

#include "wavefile/chunk_contents.h"

namespace wavefile {

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::size_t kPeakHeadBytes = 8;   // version, time stamp
constexpr std::size_t kPeakEntryBytes = 8;  // value, frame
// Where the writer puts what it changes in "smpl" and in one of its loops.
constexpr std::size_t kSmplLoopCount = 28;
constexpr std::size_t kLoopStart = 8;
constexpr std::size_t kLoopEnd = 12;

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
  const std::optional<SmplContent> decoded = DecodeSmpl(ChunkBytes(smpl.Data, smpl.Size));
  if (!decoded) return Bytes(smpl.Data, smpl.Data + smpl.Size);
  Bytes out(smpl.Data, smpl.Data + kSmplHeaderBytes);
  std::uint32_t kept = 0;
  for (const SmplLoop& loop : decoded->loops) {
    const std::uint64_t start = loop.start;
    const std::uint64_t end = std::max<std::uint64_t>(start, loop.end);
    if (range.count == 0 || end < range.first || start >= range.first + range.count) {
      ++fate.outside;
      continue;
    }
    const std::uint64_t newStart = std::max(start, range.first) - range.first;
    const std::uint64_t newEnd = std::min(end, range.first + range.count - 1) - range.first;
    if (newStart + range.first != start || newEnd + range.first != end) ++fate.clipped;
    const std::size_t at = out.size();
    out.insert(out.end(), loop.record.begin(), loop.record.end());
    // Both lie within the 32 bits of the loop they came from.
    PutU32(out.data() + at + kLoopStart, static_cast<std::uint32_t>(newStart));
    PutU32(out.data() + at + kLoopEnd, static_cast<std::uint32_t>(newEnd));
    ++kept;
  }
  PutU32(out.data() + kSmplLoopCount, kept);
  // The sampler's own data behind the loops stays.
  out.insert(out.end(), decoded->rest.begin(), decoded->rest.end());
  return out;
}

Bytes FactContent(std::uint64_t frames) {
  Bytes out(4);
  PutU32(out.data(), static_cast<std::uint32_t>(std::min<std::uint64_t>(frames, 0xFFFFFFFF)));
  return out;
}

}  // namespace wavefile
