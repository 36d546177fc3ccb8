// The layout walk over file images with honest and lying headers: where each chunk stands,
// how much of it the file holds, and that no stated length carries a read past the end.
#include "wavefile/layout_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "wavefile/wave_builder.h"

using namespace testing_support;
using namespace wavefile;

namespace {

// An image in memory that counts what is read of it and can be made to fail from a place
// on, as a file that shrinks while it is read.
class CountingBytes final : public LayoutBytes {
 public:
  explicit CountingBytes(std::string image, std::uint64_t readableUpTo = UINT64_MAX)
      : image_(std::move(image)), readableUpTo_(readableUpTo) {}
  std::uint64_t Size() const override { return image_.size(); }
  std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override {
    ++reads;
    const std::uint64_t end = std::min<std::uint64_t>(image_.size(), readableUpTo_);
    if (offset >= end) return 0;
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, end - offset));
    std::memcpy(buffer, image_.data() + offset, n);
    bytesRead += n;
    return n;
  }
  int reads = 0;
  std::uint64_t bytesRead = 0;

 private:
  std::string image_;
  std::uint64_t readableUpTo_;
};

struct Place {
  std::string id;
  std::uint64_t contentAt;
  std::uint64_t declared;
  std::uint64_t present;
  bool operator==(const Place&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Place& p) {
  return out << p.id << "@" << p.contentAt << " " << p.present << "/" << p.declared;
}

std::vector<Place> Walk(LayoutBytes& bytes, bool* failed = nullptr) {
  ChunkWalk walk(bytes);
  std::vector<Place> places;
  while (const std::optional<ChunkPlace> chunk = walk.Next()) {
    char id[4];
    PutU32(reinterpret_cast<unsigned char*>(id), chunk->id);
    places.push_back({std::string(id, 4), chunk->contentAt, chunk->declared, chunk->present});
    EXPECT_LE(chunk->present, chunk->declared);
    EXPECT_LE(chunk->contentAt + chunk->present, bytes.Size()) << places.back();
  }
  if (failed) *failed = walk.Failed();
  return places;
}

const std::string kFmt = FmtContent(2, 8000, 16);

TEST(LayoutWalk, FindsEveryChunkAndWhatTheFileHoldsOfIt) {
  struct Case {
    const char* name;
    std::string image;
    std::vector<Place> places;
  };
  const std::string samples(8, '\x01');
  const std::vector<Case> cases = {
      {"fmt and data",
       RiffImage({{"fmt ", kFmt}, {"data", samples}}),
       {{"fmt ", 20, 16, 16}, {"data", 44, 8, 8}}},
      {"data before fmt",
       RiffImage({{"data", samples}, {"fmt ", kFmt}}),
       {{"data", 20, 8, 8}, {"fmt ", 36, 16, 16}}},
      {"no data chunk",
       RiffImage({{"fmt ", kFmt}, {"LIST", "INFO"}}),
       {{"fmt ", 20, 16, 16}, {"LIST", 44, 4, 4}}},
      {"fmt too short is still a place",
       RiffImage({{"fmt ", kFmt.substr(0, 10)}}),
       {{"fmt ", 20, 10, 10}}},
      {"odd chunk with its pad byte",
       RiffImage({{"note", "abc"}, {"data", samples}}, true),
       {{"note", 20, 3, 3}, {"data", 32, 8, 8}}},
      {"odd chunk without a pad byte",
       RiffImage({{"note", "abc"}, {"data", samples}}),
       {{"note", 20, 3, 3}, {"data", 31, 8, 8}}},
      {"pad byte as the last byte of the file",
       RiffImage({{"fmt ", kFmt}, {"note", "abc"}}, true),
       {{"fmt ", 20, 16, 16}, {"note", 44, 3, 3}}},
      {"data length past the end",
       RiffImage({{"fmt ", kFmt}, {"data", samples, 1000000}}),
       {{"fmt ", 20, 16, 16}, {"data", 44, 1000000, 8}}},
      {"other chunk length past the end ends the walk",
       RiffImage({{"fmt ", kFmt}, {"LIST", "INFOISFT", 0xFFFFFFFF}, {"data", samples}}),
       {{"fmt ", 20, 16, 16}, {"LIST", 44, 0xFFFFFFFF, 24}}},
      {"length one past the end",
       RiffImage({{"fmt ", kFmt}, {"bext", "xy", 3}}),
       {{"fmt ", 20, 16, 16}, {"bext", 44, 3, 2}}},
      {"trailing bytes too few for a header",
       RiffImage({{"fmt ", kFmt}}) + "xyz\0\0\0\0",
       {{"fmt ", 20, 16, 16}}},
      {"header only, no content", RiffImage({}) + "data" + U32(4), {{"data", 20, 4, 0}}},
      {"nothing behind the RIFF header", RiffImage({}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingBytes bytes(c.image);
    bool failed = true;
    EXPECT_EQ(Walk(bytes, &failed), c.places);
    EXPECT_FALSE(failed);
  }
}

// The pad byte is guessed from the headers on both sides of it: a 0 is never the start of
// an ID, and a header a byte later whose length runs past the end is no header.
TEST(LayoutWalk, TellsAPadByteFromAWriterThatLeftItOut) {
  struct Case {
    const char* name;
    std::string behindOddContent;
    std::uint64_t nextAt;  // where the next header was taken from
  };
  // The odd chunk's content is the byte at 20; a pad byte would stand at 21.
  const std::vector<Case> cases = {
      {"zero pad byte", std::string(1, '\0') + "LIST" + U32(4) + "INFO", 22},
      {"no pad byte", "LIST" + U32(4) + "INFO", 21},
      {"pad byte above the printable range",
       "\x7F"
       "LIST" +
           U32(4) + "INFO",
       22},
      // "xLIS" would state a length of 0x454, past the end.
      {"printable pad byte", "xLIST" + U32(4) + "INFO", 22},
      // Both places make sense: no byte is skipped, and "data" may run past the end.
      {"data at the unpadded place", "dataA" + std::string(4, '\0') + std::string(16, 's'), 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingBytes bytes(RiffImage({{"odd ", "a"}}) + c.behindOddContent);
    const std::vector<Place> places = Walk(bytes);
    ASSERT_GE(places.size(), 2u);
    EXPECT_EQ(places[1].contentAt, c.nextAt + 8) << places[1];
  }
}

TEST(LayoutWalk, AHeaderThatCannotBeReadIsAFailureNotAnEnd) {
  const std::string image = RiffImage({{"fmt ", kFmt}, {"LIST", "INFO"}, {"data", "abcd"}});
  for (const std::uint64_t readable : {std::uint64_t{40}, std::uint64_t{47}, std::uint64_t{55}}) {
    SCOPED_TRACE(readable);
    CountingBytes bytes(image, readable);
    bool failed = false;
    const std::vector<Place> places = Walk(bytes, &failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(places.size(), readable < 44 ? 1u : 2u);
  }
}

// The reader runs for every click in the file list: the walk reads headers, never content.
TEST(LayoutWalk, ReadsHeadersOnly) {
  const std::string bext(603, 'b');  // odd: the header behind it is read with one byte more
  CountingBytes bytes(RiffImage(
      {{"fmt ", kFmt}, {"bext", bext}, {"data", std::string(1 << 20, '\0')}, {"LIST", "INFO"}},
      true));
  ChunkWalk walk(bytes);
  ASSERT_TRUE(walk.ReadRiffHeader());
  EXPECT_EQ(Walk(bytes).size(), 4u);
  EXPECT_EQ(bytes.reads, 1 + 4);
  EXPECT_EQ(bytes.bytesRead, 12u + 8 + 8 + 9 + 8);
}

TEST(LayoutWalk, RiffHeader) {
  struct Case {
    const char* name;
    std::string image;
    bool read;
    bool wave;
    std::uint64_t declaredEnd;
  };
  const std::vector<Case> cases = {
      {"wave file", RiffImage({{"fmt ", kFmt}}), true, true, 36},
      {"RIFX", "RIFX" + U32(4) + "WAVE", true, false, 12},
      {"AVI", "RIFF" + U32(4) + "AVI ", true, false, 12},
      {"largest RIFF length does not wrap", "RIFF" + U32(0xFFFFFFFF) + "WAVE", true, true,
       0x100000007ULL},
      {"eleven bytes", std::string("RIFF\0\0\0\0WAV", 11), false, false, 0},
      {"empty", "", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingBytes bytes(c.image);
    ChunkWalk walk(bytes);
    const std::optional<RiffHeader> header = walk.ReadRiffHeader();
    ASSERT_EQ(header.has_value(), c.read);
    EXPECT_EQ(bytes.reads, 1) << "read even when too short, so the source can say why";
    if (!header) continue;
    EXPECT_EQ(header->IsWave(), c.wave);
    EXPECT_EQ(header->declaredEnd, c.declaredEnd);
  }
}

TEST(LayoutWalk, FormatChunkVariants) {
  struct Case {
    const char* name;
    std::string content;
    std::int64_t statedSize;  // -1: the content's
    std::string after;        // bytes behind the chunk in the file
    std::uint16_t tag;
    std::uint16_t bits;
    std::uint16_t cbSize;
    std::size_t extension;
    bool whole;
  };
  const std::string ext = ExtensibleFmtContent(2, 48000, 24, 3);
  const std::vector<Case> cases = {
      {"16 bytes", FmtContent(2, 48000, 24), -1, "", 1, 24, 0, 0, true},
      {"14 bytes: no bits", FmtContent(2, 48000, 24).substr(0, 14), -1, "", 1, 0, 0, 0, true},
      {"18 bytes, cbSize 0", FmtContent(2, 48000, 24) + U16(0), -1, "", 1, 24, 0, 0, true},
      {"extensible", ext, -1, "", 0xFFFE, 24, 22, 22, true},
      {"cbSize past the chunk", ext.substr(0, 30), -1, "data" + U32(0), 0xFFFE, 24, 22, 12, true},
      {"chunk past cbSize", ext + "ZZ", -1, "", 0xFFFE, 24, 22, 22, true},
      {"cut at the end of the file", ext.substr(0, 30), 40, "", 0xFFFE, 24, 22, 22, false},
      {"head cut at the end of the file", ext.substr(0, 10), 16, "", 0xFFFE, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingBytes bytes(RiffImage({{"fmt ", c.content, c.statedSize}}) + c.after);
    ChunkWalk walk(bytes);
    const std::optional<ChunkPlace> chunk = walk.Next();
    ASSERT_TRUE(chunk);
    bytes.bytesRead = 0;
    const FormatChunk format = ReadFormatChunk(bytes, *chunk);
    EXPECT_EQ(format.whole, c.whole);
    EXPECT_EQ(format.hdr.wFormatTag, c.tag);
    EXPECT_EQ(format.hdr.nChannels, 2);
    EXPECT_EQ(format.hdr.wBitsPerSample, c.bits);
    EXPECT_EQ(format.hdr.cbSize, c.cbSize);
    // What the file holds of the extension, zeros for the rest.
    std::string extension = c.content.size() > 18 ? c.content.substr(18, c.extension) : "";
    extension.resize(c.extension, '\0');
    EXPECT_EQ(std::string(format.extension.begin(), format.extension.end()), extension);
    EXPECT_LE(bytes.bytesRead, chunk->present) << "nothing read beyond the chunk";
  }
}

}  // namespace
