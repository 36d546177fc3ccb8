// Builds RIFF WAVE file images for tests: chunk by chunk, with or without pad bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

std::string U16(std::uint16_t v);
std::string U32(std::uint32_t v);
std::string U64(std::uint64_t v);
// The little-endian bytes of an IEEE float sample.
std::string F32(float v);
std::string F64(double v);

// 16 (or 18 with cbSize) bytes of "fmt " content.
std::string FmtContent(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                       std::uint16_t tag = 1);
// A WAVE_FORMAT_EXTENSIBLE "fmt " (40 bytes) with the given channel mask and sub-format;
// valid bits 0 means all of them.
std::string ExtensibleFmtContent(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                                 std::uint32_t channelMask, std::uint16_t subFormat = 1,
                                 std::uint16_t validBits = 0);

struct Chunk {
  std::string id;
  std::string content;
  // When set, the header states this length instead of the content's.
  std::int64_t statedSize = -1;
};

// "RIFF", length, "WAVE", then the chunks; `pad` puts a 0 after odd-length content.
std::string RiffImage(const std::vector<Chunk>& chunks, bool pad = false);

// One entry of a "ds64" table.
struct Ds64Row {
  std::string id;
  std::uint64_t size;
};
// "ds64" content: RIFF, data and sample counts, the table length (the rows' count unless
// given), the rows.
std::string Ds64Content(std::uint64_t riffSize, std::uint64_t dataSize, std::uint64_t sampleCount,
                        const std::vector<Ds64Row>& table = {},
                        std::int64_t statedTableLength = -1);
// As RiffImage, with `form` ("RF64", "BW64") and a RIFF length of 0xFFFFFFFF, as RF64
// writers leave it; "ds64" is among the chunks where a test wants it.
std::string Rf64Image(const std::vector<Chunk>& chunks, const std::string& form = "RF64");

// Interleaved 16-bit samples, little-endian.
std::string Samples16(const std::vector<std::int16_t>& samples);

// A simple file: 16-bit PCM with a "data" chunk of the given samples.
std::string PcmFile(std::uint16_t channels, const std::vector<std::int16_t>& samples,
                    std::uint32_t rate = 44100);

// Samples that all differ from each other, so that one taken from the wrong place shows.
std::vector<std::int16_t> DistinctSamples(std::size_t count);

// A cue point of "data" at `frame` (play-order position and sample offset alike, unless a
// position is given).
std::string CueRecord(std::uint32_t id, std::uint32_t frame, std::int64_t position = -1);
// "cue " content: the count, then the points.
std::string CueChunkContent(const std::vector<std::string>& points);
// "LIST" content of type "adtl": the entries ("labl", "note", "ltxt"), each padded.
std::string AdtlListContent(const std::vector<Chunk>& entries);
// "ltxt" content: cue point, sample length, purpose "rgn ", no language fields, text.
std::string LtxtEntryContent(std::uint32_t id, std::uint32_t length, const std::string& text);
// A 602-byte "bext" with the description and the 64-bit time reference.
std::string BextWithTimeReference(const std::string& description, std::uint64_t timeReference);

// A file as our writer lays it out: "JUNK" with room for "ds64", "fmt ", the chain, then
// "data", pad bytes after odd content. With `copiedFrom` (the offset in the source file of
// the first sample byte, for a copy of sample data) the "JUNK" is larger by what puts the
// first sample at the same offset within a 4096-byte page.
std::string WrittenImage(const std::string& fmt, std::vector<Chunk> chain,
                         const std::string& samples, std::int64_t copiedFrom = -1);
// Where the content of the first "data" chunk begins; npos when there is none.
std::size_t DataOffsetOf(const std::string& image);

// Equal byte strings; otherwise where they first differ and their sizes, instead of the
// whole of two large images.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected);

// The content of the first "data" chunk of a RIFF image, walking chunks with their pad
// bytes as other programs write them; empty when there is none.
std::string DataChunkOf(const std::string& image);
// The content of the first chunk `id` ("PEAK", "fact"), walked the same way; nothing when
// there is none.
std::optional<std::string> ChunkContentOf(const std::string& image, const std::string& id);

}  // namespace testing_support
