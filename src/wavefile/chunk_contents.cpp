// Decoding the contents of "cue ", "LIST", "ltxt", "levl", "smpl" and "fact".
#include "wavefile/chunk_contents.h"

#include <algorithm>

#include "wavefile/layout_walk.h"

#include "wavefile/wave_text.h"

namespace wavefile {

namespace {

constexpr std::size_t kCueCountBytes = 4;
constexpr std::size_t kCuePointBytes = 24;
constexpr std::size_t kLevlFieldsBytes = 32;
constexpr std::size_t kLevlStampOffset = 32;
constexpr std::size_t kLevlStampBytes = 28;
constexpr std::size_t kLabelledTextRegionBytes = 16;

// The offset is compared before the subtraction, which is unsigned and would wrap for an offset
// beyond the content.
std::optional<std::uint32_t> U32At(ChunkBytes content, std::size_t offset) {
  if (offset > content.size() || content.size() - offset < 4) return std::nullopt;
  return GetU32(content.data() + offset);
}

std::optional<LevlPeaks> LevlValues(ChunkBytes content, const LevlContent& levl) {
  // offsetToPeaks is the last of the eight header fields, so once it is present the others are
  // too; that is why peakChannels, peakFrames and blockSize are read below without a test of their
  // own.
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
  // 100 frames of 2 channels with 2 points of 2 bytes take 800 bytes. From a start of 120, a
  // content of 900 bytes has only 780 left, and the result is no peaks at all rather than a part
  // of them.
  const std::uint64_t bytes =
      std::uint64_t{peaks.frames} * peaks.channels * peaks.points * peaks.valueBytes;
  if (start > content.size() || bytes > content.size() - start) return std::nullopt;
  peaks.bytes = content.subspan(start, bytes);
  return peaks;
}

}  // namespace

// Cuts the field to what the content holds, so callers may pass a length that reaches past the
// end; an offset at or behind the end gives an empty view.
ChunkBytes FieldBytes(ChunkBytes content, std::size_t offset, std::size_t length) {
  if (offset >= content.size()) return {};
  return content.subspan(offset, std::min(length, content.size() - offset));
}

// Takes the smaller of the count the chunk declares and the points it has room for: 60 bytes that
// declare 5 points hold (60 - 4) / 24 = 2 whole ones.
std::uint32_t CompleteCuePoints(ChunkBytes content) {
  if (content.size() < kCueCountBytes) return 0;
  const std::size_t whole = (content.size() - kCueCountBytes) / kCuePointBytes;
  return static_cast<std::uint32_t>(std::min<std::size_t>(GetU32(content.data()), whole));
}

std::size_t CompleteCueBytes(ChunkBytes content) {
  const std::uint32_t count = CompleteCuePoints(content);
  return count == 0 ? 0 : kCueCountBytes + std::size_t{count} * kCuePointBytes;
}

// Checks no bounds: the index must be below CompleteCuePoints of the same content.
CuePoint CuePointAt(ChunkBytes content, std::uint32_t index) {
  const unsigned char* point = content.data() + kCueCountBytes + index * kCuePointBytes;
  return {GetU32(point),      GetU32(point + 4),  RawText(ChunkBytes(point + 8, 4)),
          GetU32(point + 12), GetU32(point + 16), GetU32(point + 20)};
}

std::vector<CuePoint> ReadCuePoints(ChunkBytes content) {
  const std::uint32_t count = CompleteCuePoints(content);
  std::vector<CuePoint> points;
  points.reserve(count);
  for (std::uint32_t r = 0; r < count; ++r) points.push_back(CuePointAt(content, r));
  return points;
}

// The list type, then its sub-chunks one after the other, each followed by a pad byte when
// its content has odd length, as RIFF lays them out.
std::vector<std::size_t> ListEntryOffsets(ChunkBytes content) {
  std::vector<std::size_t> offsets;
  std::size_t at = 4;
  // Content shorter than the list type fails the first test, which also keeps the subtraction from
  // wrapping.
  while (at <= content.size() && content.size() - at >= 8) {
    const std::uint32_t length = GetU32(content.data() + at + 4);
    // An entry that runs past the content ends the walk and is not listed, so each offset returned
    // stands for an entry that is there in full.
    if (content.size() - at - 8 < length) break;
    offsets.push_back(at);
    at += 8 + std::size_t{length};
    // An entry at 4 with 5 bytes of content ends at 17, and the next one starts at 18. The pad
    // byte may be missing behind the last entry.
    if (length % 2 == 1 && at < content.size()) ++at;
  }
  return offsets;
}

// The offset must come from ListEntryOffsets for the same content, as the length is used here
// unchecked. In a labelled list the first four bytes of an entry are its identifier and are taken
// off the text; an entry too short for one keeps its text whole. The text is a view into the
// content.
ListEntry ListEntryAt(ChunkBytes content, std::size_t offset, bool labelled) {
  ListEntry entry;
  entry.id = RawText(content.subspan(offset, 4));
  entry.text = content.subspan(offset + 8, GetU32(content.data() + offset + 4));
  if (labelled && entry.text.size() >= 4) {
    entry.identifier = GetU32(entry.text.data());
    entry.text = entry.text.subspan(4);
  }
  return entry;
}

ListContent ReadListContent(ChunkBytes content) {
  ListContent list;
  if (content.size() >= 4) list.type = RawText(content.first(4));
  const bool labelled = list.type == "adtl";
  for (const std::size_t offset : ListEntryOffsets(content))
    list.entries.push_back(ListEntryAt(content, offset, labelled));
  return list;
}

// Expects the text as ListEntryAt leaves it, with the identifier already taken off. The length,
// the purpose and four 16-bit numbers make up the 16 fixed bytes; an entry of exactly 16 has an
// empty text.
std::optional<LabelledText> ReadLabelledText(ChunkBytes entryText) {
  if (entryText.size() < kLabelledTextRegionBytes) return std::nullopt;
  const unsigned char* p = entryText.data();
  LabelledText text;
  text.sampleLength = GetU32(p);
  text.purpose = RawText(entryText.subspan(4, 4));
  text.country = GetU16(p + 8);
  text.language = GetU16(p + 10);
  text.dialect = GetU16(p + 12);
  text.codePage = GetU16(p + 14);
  text.text = entryText.subspan(kLabelledTextRegionBytes);
  return text;
}

LevlContent DecodeLevl(ChunkBytes content) {
  LevlContent levl;
  // The order of this table is the layout: entry i is read at byte 4 * i, so reordering it would
  // assign values to the wrong fields.
  std::optional<std::uint32_t>* const fields[] = {
      &levl.version,      &levl.format,     &levl.pointsPerValue, &levl.blockSize,
      &levl.peakChannels, &levl.peakFrames, &levl.posPeakOfPeaks, &levl.offsetToPeaks};
  for (std::size_t i = 0; i < std::size(fields); ++i) *fields[i] = U32At(content, 4 * i);
  const std::size_t size = content.size();
  // 32 bytes guarantee that offsetToPeaks was read, and the second test keeps the subtraction
  // below from wrapping.
  if (size >= kLevlFieldsBytes && *levl.offsetToPeaks <= size) {
    const std::size_t counted = (size - *levl.offsetToPeaks) / 4;
    const std::size_t held = size > kLevlWordsOffset ? (size - kLevlWordsOffset) / 4 : 0;
    // The words start at kLevlWordsOffset whatever offsetToPeaks says; that field only limits
    // their number, and the smaller count keeps the view inside the content.
    levl.words = content.subspan(std::min(size, kLevlWordsOffset), 4 * std::min(counted, held));
    levl.stamp = FieldBytes(content, kLevlStampOffset, kLevlStampBytes);
  }
  // Comes after the table has been filled, since LevlValues works from the decoded fields.
  levl.peaks = LevlValues(content, levl);
  return levl;
}

std::optional<SmplContent> DecodeSmpl(ChunkBytes content) {
  if (content.size() < kSmplHeaderBytes) return std::nullopt;
  const unsigned char* p = content.data();
  SmplContent smpl;
  std::uint32_t* const fields[] = {
      &smpl.manufacturer,  &smpl.product,           &smpl.samplePeriod,
      &smpl.midiUnityNote, &smpl.midiPitchFraction, &smpl.smpteFormat,
      &smpl.smpteOffset,   &smpl.loopCount,         &smpl.samplerDataBytes};
  for (std::size_t i = 0; i < std::size(fields); ++i) *fields[i] = GetU32(p + 4 * i);
  // loopCount keeps the number the chunk declares, while loops gets only the records that are
  // there in full: with 3 declared and room for 2, loopCount is 3 and loops has 2 elements.
  const std::size_t whole =
      std::min<std::size_t>(smpl.loopCount, (content.size() - kSmplHeaderBytes) / kSmplLoopBytes);
  for (std::size_t k = 0; k < whole; ++k) {
    const ChunkBytes record =
        content.subspan(kSmplHeaderBytes + k * kSmplLoopBytes, kSmplLoopBytes);
    const unsigned char* r = record.data();
    smpl.loops.push_back({GetU32(r), GetU32(r + 4), GetU32(r + 8), GetU32(r + 12), GetU32(r + 16),
                          GetU32(r + 20), record});
  }
  // Everything behind the last loop taken, including a loop record that was cut short.
  smpl.rest = content.subspan(kSmplHeaderBytes + whole * kSmplLoopBytes);
  return smpl;
}

std::vector<std::uint32_t> FactValues(ChunkBytes content) {
  // One to three bytes at the end that make no whole value are dropped: 14 bytes give 3 values.
  std::vector<std::uint32_t> values(content.size() / 4);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = GetU32(content.data() + 4 * i);
  return values;
}

}  // namespace wavefile
