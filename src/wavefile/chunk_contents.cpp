// Decoding the contents of "levl".
#include "wavefile/chunk_contents.h"

#include <algorithm>

#include "wavefile/layout_walk.h"

namespace wavefile {

namespace {

constexpr std::size_t kLevlFieldsBytes = 32;
constexpr std::size_t kLevlStampOffset = 32;
constexpr std::size_t kLevlStampBytes = 28;

std::optional<std::uint32_t> U32At(ChunkBytes content, std::size_t offset) {
  if (offset > content.size() || content.size() - offset < 4) return std::nullopt;
  return GetU32(content.data() + offset);
}

std::optional<LevlPeaks> LevlValues(ChunkBytes content, const LevlContent& levl) {
  if (!levl.offsetToPeaks || !levl.format || !levl.pointsPerValue) return std::nullopt;
  if (*levl.format != 1 && *levl.format != 2) return std::nullopt;
  if (*levl.pointsPerValue != 1 && *levl.pointsPerValue != 2) return std::nullopt;
  // Counted from the chunk's header: 128 puts the values right behind the 120 header bytes.
  if (*levl.offsetToPeaks < kChunkHeaderBytes + kLevlHeaderBytes) return std::nullopt;
  const std::uint64_t start = std::uint64_t{*levl.offsetToPeaks} - kChunkHeaderBytes;
  LevlPeaks peaks;
  peaks.valueBytes = *levl.format;
  peaks.points = *levl.pointsPerValue;
  peaks.channels = *levl.peakChannels;
  peaks.frames = *levl.peakFrames;
  peaks.blockSize = *levl.blockSize;
  const std::uint64_t bytes =
      std::uint64_t{peaks.frames} * peaks.channels * peaks.points * peaks.valueBytes;
  if (start > content.size() || bytes > content.size() - start) return std::nullopt;
  peaks.bytes = content.subspan(start, bytes);
  return peaks;
}

}  // namespace

ChunkBytes FieldBytes(ChunkBytes content, std::size_t offset, std::size_t length) {
  if (offset >= content.size()) return {};
  return content.subspan(offset, std::min(length, content.size() - offset));
}

LevlContent DecodeLevl(ChunkBytes content) {
  LevlContent levl;
  std::optional<std::uint32_t>* const fields[] = {
      &levl.version,      &levl.format,     &levl.pointsPerValue, &levl.blockSize,
      &levl.peakChannels, &levl.peakFrames, &levl.posPeakOfPeaks, &levl.offsetToPeaks};
  for (std::size_t i = 0; i < std::size(fields); ++i) *fields[i] = U32At(content, 4 * i);
  const std::size_t size = content.size();
  if (size >= kLevlFieldsBytes && *levl.offsetToPeaks <= size) {
    const std::size_t counted = (size - *levl.offsetToPeaks) / 4;
    const std::size_t held = size > kLevlWordsOffset ? (size - kLevlWordsOffset) / 4 : 0;
    levl.words = content.subspan(std::min(size, kLevlWordsOffset), 4 * std::min(counted, held));
    levl.stamp = FieldBytes(content, kLevlStampOffset, kLevlStampBytes);
  }
  levl.peaks = LevlValues(content, levl);
  return levl;
}

}  // namespace wavefile
