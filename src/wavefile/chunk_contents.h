// What the chunks of a file say, decoded from their bytes for every face of the program (the
// properties window, the batch report, the overview): plain numbers and byte spans in the
// file's own terms, no texts for people.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "wavefile/little_endian.h"

namespace wavefile {

using ChunkBytes = std::span<const unsigned char>;

// The bytes of the field at [offset, offset + length) that lie inside the content.
ChunkBytes FieldBytes(ChunkBytes content, std::size_t offset, std::size_t length);

// --- "levl": the peak envelope.
struct LevlPeaks {
  std::uint32_t valueBytes = 2;  // 1 (format 1) or 2 (format 2)
  std::uint32_t points = 2;      // 1: the peak of both signs; 2: positive, then negative
  std::uint32_t channels = 0;
  std::uint32_t frames = 0;  // peak frames, one per block of samples
  std::uint32_t blockSize = 0;
  ChunkBytes bytes;  // frames × channels × points values
  // A stored value, unsigned: the magnitude of the peak.
  std::uint32_t At(std::uint64_t frame, std::uint32_t channel, std::uint32_t point) const {
    const unsigned char* p =
        bytes.data() + ((frame * channels + channel) * points + point) * valueBytes;
    return valueBytes == 2 ? GetU16(p) : *p;
  }
};
struct LevlContent {
  // The eight header fields, each missing where the content is too short for it.
  std::optional<std::uint32_t> version, format, pointsPerValue, blockSize, peakChannels, peakFrames,
      posPeakOfPeaks, offsetToPeaks;
  // The time stamp (28 bytes from byte 32) and the 32-bit words from byte 120 as many as
  // the content holds past dwOffsetToPeaks: only when the header is whole and that offset
  // lies inside the content.
  std::optional<ChunkBytes> stamp;
  std::optional<ChunkBytes> words;
  // The values where dwOffsetToPeaks, counted from the start of the chunk's header, puts
  // them, when format and points name a layout and every value of the header's peak frames
  // and channels is there.
  std::optional<LevlPeaks> peaks;
};
inline constexpr std::size_t kLevlHeaderBytes = 120;  // of the content
inline constexpr std::size_t kLevlWordsOffset = 120;  // where the page's word list starts
LevlContent DecodeLevl(ChunkBytes content);

}  // namespace wavefile
