// What the chunks of a file say, decoded from their bytes for every face of the program (the
// properties window, the batch report, the overview): plain numbers and byte spans in the
// file's own terms, no texts for people. Counts and lengths in a chunk may promise more than
// its content holds: only whole records are given. "bext" has its own decoder
// (wavefile/bext_fields.h), "ds64" is decoded by the reader into RDs64.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "wavefile/little_endian.h"

namespace wavefile {

using ChunkBytes = std::span<const unsigned char>;

// The bytes of the field at [offset, offset + length) that lie inside the content.
ChunkBytes FieldBytes(ChunkBytes content, std::size_t offset, std::size_t length);

// --- "cue ": a count, then 24 bytes per point.
struct CuePoint {
  std::uint32_t identifier = 0;
  std::uint32_t position = 0;
  std::string chunk;  // the four bytes of fccChunk as characters
  std::uint32_t chunkStart = 0;
  std::uint32_t blockStart = 0;
  std::uint32_t sampleOffset = 0;
};
// The cue points that lie wholly inside the content (no more than its count says).
std::uint32_t CompleteCuePoints(ChunkBytes content);
// Point `index` (below CompleteCuePoints).
CuePoint CuePointAt(ChunkBytes content, std::uint32_t index);
std::vector<CuePoint> ReadCuePoints(ChunkBytes content);
// The bytes that hold the count and the complete points.
std::size_t CompleteCueBytes(ChunkBytes content);

// --- "LIST": its type, then sub-chunks. In an "adtl" list each sub-chunk's content begins
// with the identifier of its cue point, which is then taken off the text.
struct ListEntry {
  std::string id;
  std::optional<std::uint32_t> identifier;
  ChunkBytes text;
};
struct ListContent {
  std::string type;  // empty when the content is shorter than four bytes
  std::vector<ListEntry> entries;
};
// Where each whole sub-chunk's header stands in the content; a sub-chunk that runs past the
// content ends the list.
std::vector<std::size_t> ListEntryOffsets(ChunkBytes content);
// The sub-chunk at one of those offsets; `labelled` in an "adtl" list.
ListEntry ListEntryAt(ChunkBytes content, std::size_t offset, bool labelled);
ListContent ReadListContent(ChunkBytes content);

// The text of an "ltxt" entry (after its identifier): the region it labels, then the text.
struct LabelledText {
  std::uint32_t sampleLength = 0;
  std::string purpose;  // four characters
  std::uint16_t country = 0;
  std::uint16_t language = 0;
  std::uint16_t dialect = 0;
  std::uint16_t codePage = 0;
  ChunkBytes text;
};
// Missing when the entry is too short for the region.
std::optional<LabelledText> ReadLabelledText(ChunkBytes entryText);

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

// --- "smpl": the sampler's header, its loops, and its own data behind them.
inline constexpr std::size_t kSmplHeaderBytes = 36;
inline constexpr std::size_t kSmplLoopBytes = 24;
struct SmplLoop {
  std::uint32_t identifier = 0;
  std::uint32_t type = 0;
  std::uint32_t start = 0;
  std::uint32_t end = 0;  // the loop's last frame
  std::uint32_t fraction = 0;
  std::uint32_t playCount = 0;
  ChunkBytes record;  // its 24 bytes
};
struct SmplContent {
  std::uint32_t manufacturer = 0;
  std::uint32_t product = 0;
  std::uint32_t samplePeriod = 0;
  std::uint32_t midiUnityNote = 0;
  std::uint32_t midiPitchFraction = 0;
  std::uint32_t smpteFormat = 0;
  std::uint32_t smpteOffset = 0;
  std::uint32_t loopCount = 0;  // as stated; `loops` holds the whole ones among them
  std::uint32_t samplerDataBytes = 0;
  std::vector<SmplLoop> loops;
  ChunkBytes rest;  // everything behind the whole loops: the sampler's own data
};
// Missing when the content is shorter than the header.
std::optional<SmplContent> DecodeSmpl(ChunkBytes content);

// --- "fact": its 32-bit values (the first is the sample count).
std::vector<std::uint32_t> FactValues(ChunkBytes content);

}  // namespace wavefile
