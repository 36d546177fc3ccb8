// RIFF image builder for the wave file tests.
#include "wavefile/wave_builder.h"

#include <bit>

namespace testing_support {

std::string U16(std::uint16_t v) {
  // The braces build a string of exactly two characters, low byte first, so 0 gives two zero bytes
  // and 0x1234 gives 34 12. The wider helpers are built on this order.
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

std::string U32(std::uint32_t v) {
  return U16(static_cast<std::uint16_t>(v & 0xFFFF)) + U16(static_cast<std::uint16_t>(v >> 16));
}

std::string U64(std::uint64_t v) {
  return U32(static_cast<std::uint32_t>(v)) + U32(static_cast<std::uint32_t>(v >> 32));
}

std::string F32(float v) {
  return U32(std::bit_cast<std::uint32_t>(v));
}

std::string F64(double v) {
  return U64(std::bit_cast<std::uint64_t>(v));
}

std::string Ds64Content(std::uint64_t riffSize, std::uint64_t dataSize, std::uint64_t sampleCount,
                        const std::vector<Ds64Row>& table, std::int64_t statedTableLength) {
  // Any value from 0 up is stated as given, even when it disagrees with the rows that follow; only
  // a negative one falls back to the row count.
  const auto length = statedTableLength >= 0 ? static_cast<std::uint32_t>(statedTableLength)
                                             : static_cast<std::uint32_t>(table.size());
  std::string content = U64(riffSize) + U64(dataSize) + U64(sampleCount) + U32(length);
  for (const Ds64Row& row : table) content += row.id + U64(row.size);
  return content;
}

std::string Rf64Image(const std::vector<Chunk>& chunks, const std::string& form) {
  // Dropping 8 bytes removes "RIFF" and its 32-bit length, so the rest starts at "WAVE". No pad
  // bytes are added here after odd content.
  return form + U32(0xFFFFFFFF) + RiffImage(chunks).substr(8);
}

std::string FmtContent(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                       std::uint16_t tag) {
  // Bits are rounded up to whole bytes: 12 bits in 2 channels give 2 * 2 = 4 bytes a frame.
  const auto align = static_cast<std::uint16_t>(channels * ((bits + 7) / 8));
  return U16(tag) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits);
}

std::string ExtensibleFmtContent(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                                 std::uint32_t channelMask, std::uint16_t subFormat,
                                 std::uint16_t validBits) {
  // The tail contains zero bytes, so its length of 14 is passed explicitly below; a plain C string
  // conversion would stop at the first. With the 2 bytes of subFormat it makes the 16-byte GUID,
  // and 2 + 4 + 16 is the stated extension size of 22.
  static const char kGuidTail[] = "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";
  return FmtContent(channels, rate, bits, 0xFFFE) + U16(22) + U16(validBits ? validBits : bits) +
         U32(channelMask) + U16(subFormat) + std::string(kGuidTail, 14);
}

std::string RiffImage(const std::vector<Chunk>& chunks, bool pad) {
  std::string body = "WAVE";
  for (const auto& c : chunks) {
    const auto size = c.statedSize >= 0 ? static_cast<std::uint32_t>(c.statedSize)
                                        : static_cast<std::uint32_t>(c.content.size());
    body += c.id + U32(size) + c.content;
    // The pad follows the real content length, not the stated one, and is not counted in the
    // chunk's size.
    if (pad && (c.content.size() & 1)) body += '\0';
  }
  // The RIFF length comes from the bytes really present, pads included, whatever sizes the chunks
  // state. A 16-byte "fmt " and an empty "data" give 4 + 24 + 8 = 36 in a 44-byte image.
  return "RIFF" + U32(static_cast<std::uint32_t>(body.size())) + body;
}

std::string Samples16(const std::vector<std::int16_t>& samples) {
  std::string bytes;
  bytes.reserve(samples.size() * 2);
  for (auto s : samples) bytes += U16(static_cast<std::uint16_t>(s));
  return bytes;
}

std::string PcmFile(std::uint16_t channels, const std::vector<std::int16_t>& samples,
                    std::uint32_t rate) {
  return RiffImage({{"fmt ", FmtContent(channels, rate, 16)}, {"data", Samples16(samples)}});
}

std::vector<std::int16_t> DistinctSamples(std::size_t count) {
  std::vector<std::int16_t> samples(count);
  for (std::size_t k = 0; k < count; ++k)
    samples[k] = static_cast<std::int16_t>((k * 2654435761u) >> 13);
  return samples;
}

std::string CueRecord(std::uint32_t id, std::uint32_t frame, std::int64_t position) {
  // A position of 0 is a real position; only a negative one takes the frame.
  const auto play = position >= 0 ? static_cast<std::uint32_t>(position) : frame;
  return U32(id) + U32(play) + "data" + U32(0) + U32(0) + U32(frame);
}

std::string CueChunkContent(const std::vector<std::string>& points) {
  std::string content = U32(static_cast<std::uint32_t>(points.size()));
  for (const auto& point : points) content += point;
  return content;
}

std::string AdtlListContent(const std::vector<Chunk>& entries) {
  std::string content = "adtl";
  for (const auto& e : entries) {
    // The size leaves out the pad: "abc" states 3 and takes 4 bytes. The "LIST" header itself is
    // left to the caller's Chunk.
    content += e.id + U32(static_cast<std::uint32_t>(e.content.size())) + e.content;
    if (e.content.size() & 1) content += '\0';
  }
  return content;
}

std::string LtxtEntryContent(std::uint32_t id, std::uint32_t length, const std::string& text) {
  // The fixed fields take 20 bytes. Text is appended as given, so a closing zero must already be
  // in it.
  return U32(id) + U32(length) + "rgn " + U16(0) + U16(0) + U16(0) + U16(0) + text;
}

std::string BextWithTimeReference(const std::string& description, std::uint64_t timeReference) {
  std::string content = description;
  // Zeros fill up to offset 338, where the time reference must stand; a longer description is cut
  // there.
  content.resize(338, '\0');
  content += U32(static_cast<std::uint32_t>(timeReference)) +
             U32(static_cast<std::uint32_t>(timeReference >> 32)) + U16(1);
  content.resize(602, '\0');
  return content;
}

std::string WrittenImage(const std::string& fmt, std::vector<Chunk> chain,
                         const std::string& samples, std::int64_t copiedFrom) {
  chain.insert(chain.begin(), {"fmt ", fmt});
  // Inserted last at the front, so "JUNK" is chain[0], which the growth below relies on. The 28
  // bytes match a "ds64" without a table: 8 + 8 + 8 + 4.
  chain.insert(chain.begin(), {"JUNK", std::string(28, '\0')});
  chain.push_back({"data", samples});
  if (copiedFrom >= 0) {
    // Grown by what puts the first sample where the source's byte stands within a page;
    // an odd distance stays, as chunks take even room.
    const std::size_t dataAt =
        RiffImage(chain, true).size() - samples.size() - (samples.size() & 1);
    // Adding 4096 first keeps the unsigned difference from going below zero. With data at 80, a
    // source offset of 44 gives 4060, while 1001 gives the odd 921 and leaves 28 bytes.
    const std::size_t grow = (static_cast<std::size_t>(copiedFrom) + 4096 - dataAt % 4096) % 4096;
    if (grow % 2 == 0) chain[0].content.append(grow, '\0');
  }
  return RiffImage(chain, /*pad=*/true);
}

std::size_t DataOffsetOf(const std::string& image) {
  const auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    // Runs from the highest byte down. The cast matters where char is signed, as a byte of 0x80 or
    // more would otherwise set all the higher bits.
    for (int b = 3; b >= 0; --b) v = (v << 8) | static_cast<unsigned char>(image[at + b]);
    return v;
  };
  // Chunks start at 12, behind "RIFF", the length and "WAVE"; the condition keeps the 8 header
  // bytes within the image.
  for (std::size_t at = 12; at + 8 <= image.size();) {
    if (image.compare(at, 4, "data") == 0) return at + 8;
    const std::uint32_t size = u32(at + 4);
    // Odd content is taken to have a pad byte: size 3 advances by 12. An image with odd chunks
    // before the one sought must therefore be built with pads.
    at += 8 + size + (size & 1);
  }
  return std::string::npos;
}

::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  // If one string is a prefix of the other, this stops at the shorter one's length, which is still
  // a valid start for substr.
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  const auto around = [&](const std::string& s) {
    // Shows up to 8 bytes before the difference and 16 from it on: a difference at 100 shows bytes
    // 92 to 115.
    return ::testing::PrintToString(s.substr(at >= 8 ? at - 8 : 0, 24));
  };
  return ::testing::AssertionFailure()
         << "sizes " << actual.size() << " and " << expected.size() << ", first difference at byte "
         << at << ": " << around(actual) << " where " << around(expected) << " was expected";
}

std::optional<std::string> ChunkContentOf(const std::string& image, const std::string& id) {
  const auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int b = 3; b >= 0; --b) v = (v << 8) | static_cast<unsigned char>(image[at + b]);
    return v;
  };
  for (std::size_t at = 12; at + 8 <= image.size();) {
    const std::uint32_t size = u32(at + 4);
    // A stated size beyond the end of the image yields just the bytes that are there. The id must
    // be exactly four characters to match.
    if (image.compare(at, 4, id) == 0) return image.substr(at + 8, size);
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

std::string DataChunkOf(const std::string& image) {
  // A missing chunk and an empty one look alike here; ChunkContentOf tells them apart.
  return ChunkContentOf(image, "data").value_or("");
}

}  // namespace testing_support
