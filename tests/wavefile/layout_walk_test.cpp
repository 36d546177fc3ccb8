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
  // By default the limit lies beyond the image, so the image's own size is what ends a read.
  explicit CountingBytes(std::string image, std::uint64_t readableUpTo = UINT64_MAX)
      : image_(std::move(image)), readableUpTo_(readableUpTo) {}
  // Reports the full image even when readableUpTo_ is lower. The walk therefore expects bytes that
  // ReadAt then does not deliver, which is how a test provokes a failed read.
  std::uint64_t Size() const override { return image_.size(); }
  std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override {
    // Counted before the range check, so a read that delivers nothing still counts; the RiffHeader
    // test needs this for its empty image.
    ++reads;
    const std::uint64_t end = std::min<std::uint64_t>(image_.size(), readableUpTo_);
    // Must come before the subtraction below: with offset past end, the unsigned end - offset
    // would wrap to a huge count and memcpy would run out of the image.
    if (offset >= end) return 0;
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, end - offset));
    std::memcpy(buffer, image_.data() + offset, n);
    bytesRead += n;
    return n;
  }
  int reads = 0;
  // Counts bytes delivered, not bytes asked for. It is public so that a test can set it back to 0
  // and measure a single step.
  std::uint64_t bytesRead = 0;

 private:
  std::string image_;
  std::uint64_t readableUpTo_;
};

// A chunk in a form the cases can spell out: the ID as text, the offset of its content, the length
// it states and how much of that the file holds.
struct Place {
  std::string id;
  std::uint64_t contentAt;
  std::uint64_t declared;
  std::uint64_t present;
  bool operator==(const Place&) const = default;
};

// Lets a failed comparison print readable places: a data chunk at 44 that states 1000000 bytes and
// holds 8 shows as "data@44 8/1000000".
std::ostream& operator<<(std::ostream& out, const Place& p) {
  return out << p.id << "@" << p.contentAt << " " << p.present << "/" << p.declared;
}

// Collects the chunks of a fresh walk without calling ReadRiffHeader, so the image is taken as
// plain RIFF and the notes are dropped. Tests that need ds64 lengths or notes use WalkFile
// instead. `failed` may be null when the caller does not care how the walk ended.
std::vector<Place> Walk(LayoutBytes& bytes, bool* failed = nullptr) {
  ChunkWalk walk(bytes);
  std::vector<Place> places;
  while (const std::optional<ChunkPlace> chunk = walk.Next()) {
    char id[4];
    PutU32(reinterpret_cast<unsigned char*>(id), chunk->id);
    // The array has no terminating zero, so the length 4 must be given.
    places.push_back({std::string(id, 4), chunk->contentAt, chunk->declared, chunk->present});
    EXPECT_LE(chunk->present, chunk->declared);
    // Checked for each chunk of each image, whatever its header claims: content that is reported
    // as present lies inside the file.
    EXPECT_LE(chunk->contentAt + chunk->present, bytes.Size()) << places.back();
  }
  // Asked after the loop because Next returns nothing both at a regular end and after a failed
  // read; Failed tells the two apart.
  if (failed) *failed = walk.Failed();
  return places;
}

// 16 bytes, so a fmt chunk takes 24 with its header. Many offsets below rest on this: as the first
// chunk it has its content at 20, and the next chunk's content follows at 44.
const std::string kFmt = FmtContent(2, 8000, 16);

TEST(LayoutWalk, FindsEveryChunkAndWhatTheFileHoldsOfIt) {
  struct Case {
    const char* name;
    std::string image;
    std::vector<Place> places;
  };
  const std::string samples(8, '\x01');
  // Offsets follow from 12 bytes of RIFF header and 8 per chunk header. An odd "note" of 3 bytes
  // at 20 ends at 23: with a pad byte the next content stands at 32, without one at 31. The LIST
  // that claims 0xFFFFFFFF holds 24 bytes: its own 8, the 8 of the data header and the 8 samples,
  // which is why no data chunk is found behind it.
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
    // Starts as true so that the check below proves Walk has set it.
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
    // The image is built without a pad byte and ends at 21, so the first byte of behindOddContent
    // stands where a pad byte would. In the last case the header at 21 reads "data" with length
    // 'A', that is 65, of which 17 bytes are there; the one at 22 reads "ataA" with length 0, and
    // the unpadded place wins.
    CountingBytes bytes(RiffImage({{"odd ", "a"}}) + c.behindOddContent);
    const std::vector<Place> places = Walk(bytes);
    // Stops the case here if the second chunk was not found, as places[1] would then be out of
    // range.
    ASSERT_GE(places.size(), 2u);
    EXPECT_EQ(places[1].contentAt, c.nextAt + 8) << places[1];
  }
}

TEST(LayoutWalk, AHeaderThatCannotBeReadIsAFailureNotAnEnd) {
  const std::string image = RiffImage({{"fmt ", kFmt}, {"LIST", "INFO"}, {"data", "abcd"}});
  // The LIST header spans 36 to 44 and the data header 48 to 56. A limit of 40 cuts the first, 47
  // leaves nothing of the second and 55 leaves 7 of its 8 bytes.
  for (const std::uint64_t readable : {std::uint64_t{40}, std::uint64_t{47}, std::uint64_t{55}}) {
    SCOPED_TRACE(readable);
    CountingBytes bytes(image, readable);
    bool failed = false;
    const std::vector<Place> places = Walk(bytes, &failed);
    EXPECT_TRUE(failed);
    // Chunks found before the failed read are kept: fmt alone if the LIST header is cut, fmt and
    // LIST if the data header is. LIST counts even at 47, where its last content byte is
    // unreadable, because the walk does not read content.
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
  // This walk is there for its 12-byte header read alone; the call to Walk below starts a second
  // one that does not repeat it.
  ASSERT_TRUE(walk.ReadRiffHeader());
  EXPECT_EQ(Walk(bytes).size(), 4u);
  // One read for the RIFF header and one for each of the four chunks. The end of the file costs no
  // read, as the size already tells of it.
  EXPECT_EQ(bytes.reads, 1 + 4);
  // RIFF header, fmt, bext, data, LIST. The data header takes 9 bytes because it follows the odd
  // bext: one read covers both the padded and the unpadded place.
  EXPECT_EQ(bytes.bytesRead, 12u + 8 + 8 + 9 + 8);
}

TEST(LayoutWalk, RiffHeader) {
  struct Case {
    const char* name;
    std::string image;
    bool read;
    bool wave;
    // The stated RIFF length plus the 8 bytes in front of what it counts: the wave file states 4 +
    // 24 = 28 and ends at 36. The sum needs 64 bits, since 0xFFFFFFFF + 8 is 0x100000007.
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
    // The two images below 12 bytes have no header to look into.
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
    // Expected number of extension bytes, counted from byte 18 of the content. It is the smaller
    // of cbSize and what the chunk's stated length leaves: a chunk of 30 bytes with cbSize 22
    // gives 12.
    std::size_t extension;
    // False only where the file ends before the chunk's stated length. A chunk that is itself too
    // short for cbSize still counts as whole.
    bool whole;
  };
  // 40 bytes: a head of 18 and an extension of 22. Cutting it to 30 leaves 12 bytes of extension,
  // cutting it to 10 keeps the tag and channels but loses the bits and cbSize, which are then
  // expected as 0.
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
    // The bytes in `after` stand directly behind the chunk, so an extension read by cbSize instead
    // of by the chunk's length would pick up the next header.
    CountingBytes bytes(RiffImage({{"fmt ", c.content, c.statedSize}}) + c.after);
    ChunkWalk walk(bytes);
    const std::optional<ChunkPlace> chunk = walk.Next();
    ASSERT_TRUE(chunk);
    // Drops the header read of Next, so that the limit at the end of the loop measures
    // ReadFormatChunk alone.
    bytes.bytesRead = 0;
    const FormatChunk format = ReadFormatChunk(bytes, *chunk);
    EXPECT_EQ(format.whole, c.whole);
    EXPECT_EQ(format.hdr.wFormatTag, c.tag);
    EXPECT_EQ(format.hdr.nChannels, 2);
    EXPECT_EQ(format.hdr.wBitsPerSample, c.bits);
    EXPECT_EQ(format.hdr.cbSize, c.cbSize);
    // What the file holds of the extension, zeros for the rest.
    std::string extension = c.content.size() > 18 ? c.content.substr(18, c.extension) : "";
    // In the case that states 40 bytes and holds 30, 12 bytes come from the file and 10 zeros fill
    // up to 22.
    extension.resize(c.extension, '\0');
    EXPECT_EQ(std::string(format.extension.begin(), format.extension.end()), extension);
    EXPECT_LE(bytes.bytesRead, chunk->present) << "nothing read beyond the chunk";
  }
}

// A LayoutNote with its ID as text and without its offset. The defaults let a case name the kind
// alone, as in {Kind::Ds64Missing}; the offset is checked in the last test.
struct Note {
  LayoutNote::Kind kind;
  std::uint64_t stated = 0;
  std::uint64_t held = 0;
  std::string id = "";
  bool operator==(const Note&) const = default;
};

// Prints held before stated, in the same order as a Place prints present before declared.
std::ostream& operator<<(std::ostream& out, const Note& n) {
  return out << "note " << static_cast<int>(n.kind) << " " << n.id << " " << n.held << "/"
             << n.stated;
}

struct WalkResult {
  std::optional<RiffHeader> header;
  std::vector<Place> places;
  std::vector<Note> notes;
};

std::string IdText(std::uint32_t id) {
  char text[4];
  PutU32(reinterpret_cast<unsigned char*>(text), id);
  return std::string(text, 4);
}

// The header, the chunks behind it and every note, as the reader takes them.
WalkResult WalkFile(LayoutBytes& bytes) {
  ChunkWalk walk(bytes);
  WalkResult result;
  // Has to come before the first Next: for RF64 and BW64 it also reads the ds64 chunk, from which
  // the walk then takes its lengths. That is why ds64 does not appear among the places of those
  // files.
  result.header = walk.ReadRiffHeader();
  while (const std::optional<ChunkPlace> chunk = walk.Next()) {
    result.places.push_back({IdText(chunk->id), chunk->contentAt, chunk->declared, chunk->present});
    EXPECT_LE(chunk->contentAt + chunk->present, bytes.Size()) << result.places.back();
  }
  // Taken after the loop, because chunks met on the way add notes of their own. An ID of 0 marks a
  // note that belongs to no chunk and becomes an empty text instead of four zero bytes.
  for (const LayoutNote& note : walk.TakeNotes())
    result.notes.push_back(
        {note.kind, note.stated, note.held, note.id == 0 ? "" : IdText(note.id)});
  return result;
}

using Kind = LayoutNote::Kind;
constexpr std::uint64_t kRiff = 5000000000ULL;  // a RIFF size past 32 bits

// Offsets: "ds64" content at 20; 28 bytes without a table, 12 more per row.
TEST(LayoutWalk, Rf64AndBw64TakeTheirLengthsFromDs64) {
  struct Case {
    const char* name;
    std::string image;
    std::vector<Place> places;
    std::vector<Note> notes;
    std::uint64_t declaredEnd;
  };
  const std::string samples(8, '\x01');
  // In a 32-bit length field of an RF64 file this value says that the true length stands in ds64:
  // in its data size for "data", in a table row for another chunk.
  const std::uint32_t unset = 0xFFFFFFFF;
  // A ds64 of 28 bytes ends at 48, so the fmt content stands at 56 and the data content at 80; one
  // table row moves both by 12, to 68 and 92. Where ds64 is missing or cut, the 32-bit RIFF size
  // counts and the end is 0xFFFFFFFF + 8. A ds64 length is used only if the chunk's own header is
  // unset, so the 999 in the third case is ignored.
  const std::vector<Case> cases = {
      {"RF64",
       Rf64Image({{"ds64", Ds64Content(kRiff, 8, 2)},
                  {"fmt ", kFmt},
                  {"data", samples, unset},
                  {"LIST", "INFO"}}),
       {{"fmt ", 56, 16, 16}, {"data", 80, 8, 8}, {"LIST", 96, 4, 4}},
       {},
       kRiff + 8},
      {"BW64",
       Rf64Image({{"ds64", Ds64Content(kRiff, 8, 2)}, {"fmt ", kFmt}, {"data", samples, unset}},
                 "BW64"),
       {{"fmt ", 56, 16, 16}, {"data", 80, 8, 8}},
       {},
       kRiff + 8},
      {"a data length that fits stands in its header",
       Rf64Image({{"ds64", Ds64Content(kRiff, 999, 2)}, {"fmt ", kFmt}, {"data", samples}}),
       {{"fmt ", 56, 16, 16}, {"data", 80, 8, 8}},
       {},
       kRiff + 8},
      {"table entry of another chunk",
       Rf64Image({{"ds64", Ds64Content(kRiff, 8, 2, {{"LIST", 4}})},
                  {"fmt ", kFmt},
                  {"LIST", "INFO", unset},
                  {"data", samples, unset}}),
       {{"fmt ", 68, 16, 16}, {"LIST", 92, 4, 4}, {"data", 104, 8, 8}},
       {},
       kRiff + 8},
      {"entries of one ID in file order",
       Rf64Image({{"ds64", Ds64Content(kRiff, 8, 2, {{"JUNK", 2}, {"JUNK", 4}})},
                  {"JUNK", "ab", unset},
                  {"JUNK", "abcd", unset},
                  {"data", samples, unset}}),
       {{"JUNK", 80, 2, 2}, {"JUNK", 90, 4, 4}, {"data", 102, 8, 8}},
       {},
       kRiff + 8},
      {"ds64 missing: samples to the end",
       Rf64Image({{"fmt ", kFmt}, {"data", samples, unset}}),
       {{"fmt ", 20, 16, 16}, {"data", 44, 8, 8}},
       {{Kind::Ds64Missing}, {Kind::DataLengthUnset, unset, 8, "data"}},
       0x100000007ULL},
      {"nothing behind the RF64 header",
       "RF64" + U32(unset) + "WAVE",
       {},
       {{Kind::Ds64Missing}},
       0x100000007ULL},
      {"ds64 cut before its table",
       Rf64Image({{"ds64", Ds64Content(kRiff, 8, 2).substr(0, 20)},
                  {"fmt ", kFmt},
                  {"data", samples, unset}}),
       {{"fmt ", 48, 16, 16}, {"data", 72, 8, 8}},
       {{Kind::Ds64Cut, 28, 20, "ds64"}, {Kind::DataLengthUnset, unset, 8, "data"}},
       0x100000007ULL},
      {"ds64 table shorter than stated",
       Rf64Image({{"ds64", Ds64Content(kRiff, 8, 2, {{"LIST", 4}}, 3)},
                  {"fmt ", kFmt},
                  {"LIST", "INFO", unset},
                  {"data", samples, unset}}),
       {{"fmt ", 68, 16, 16}, {"LIST", 92, 4, 4}, {"data", 104, 8, 8}},
       {{Kind::Ds64TableCut, 3, 1, "ds64"}},
       kRiff + 8},
      {"ds64 longer than the file: the walk goes on behind its table",
       Rf64Image(
           {{"ds64", Ds64Content(kRiff, 8, 2), 1000000}, {"fmt ", kFmt}, {"data", samples, unset}}),
       {{"fmt ", 56, 16, 16}, {"data", 80, 8, 8}},
       {{Kind::Ds64PastEnd, 1000000, 68, "ds64"}},
       kRiff + 8},
      {"ds64 states more samples than the file holds",
       Rf64Image({{"ds64", Ds64Content(kRiff, 1000, 2)}, {"fmt ", kFmt}, {"data", samples, unset}}),
       {{"fmt ", 56, 16, 16}, {"data", 80, 1000, 8}},
       {{Kind::DataPastEnd, 1000, 8, "data"}},
       kRiff + 8},
      {"ds64 left zero by a streaming writer",
       Rf64Image({{"ds64", Ds64Content(0, 0, 0)}, {"fmt ", kFmt}, {"data", samples, unset}}),
       {{"fmt ", 56, 16, 16}, {"data", 80, 8, 8}},
       {{Kind::DataLengthUnset, unset, 8, "data"}},
       8},
      {"a length the table lacks ends the walk",
       Rf64Image({{"ds64", Ds64Content(kRiff, 8, 2)},
                  {"fmt ", kFmt},
                  {"LIST", "INFO", unset},
                  {"data", samples, unset}}),
       {{"fmt ", 56, 16, 16}},
       {{Kind::LengthNotInDs64, 0, 0, "LIST"}},
       kRiff + 8},
      {"ds64 in a plain RIFF file is a chunk like any other",
       RiffImage({{"ds64", Ds64Content(kRiff, 8, 2)}, {"data", samples, unset}}),
       {{"ds64", 20, 28, 28}, {"data", 56, 8, 8}},
       {{Kind::DataLengthUnset, unset, 8, "data"}},
       64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingBytes bytes(c.image);
    WalkResult walked = WalkFile(bytes);
    // The lines below look into the header, so a missing one has to end the test here.
    ASSERT_TRUE(walked.header);
    EXPECT_TRUE(walked.header->IsWave());
    EXPECT_EQ(walked.places, c.places);
    // The images state a RIFF size of 5 GB without holding it.
    std::erase_if(walked.notes, [](const Note& n) { return n.kind == Kind::RiffEndPast; });
    // Without the RiffEndPast notes, the list must match exactly and in order, so a note too many
    // fails as well.
    EXPECT_EQ(walked.notes, c.notes);
    EXPECT_EQ(walked.header->declaredEnd, c.declaredEnd);
  }
}

TEST(LayoutWalk, Ds64FieldsAndTableAsTheFileHoldsThem) {
  CountingBytes bytes(Rf64Image(
      {{"ds64", Ds64Content(kRiff, 4900000000ULL, 1225000000ULL, {{"LIST", 7}, {"bext", 9}})},
       {"fmt ", kFmt}}));
  const WalkResult walked = WalkFile(bytes);
  ASSERT_TRUE(walked.header && walked.header->ds64);
  const RDs64& ds64 = *walked.header->ds64;
  EXPECT_TRUE(walked.header->Is64());
  EXPECT_TRUE(ds64.Whole);
  // 28 bytes of fixed fields and two rows of 12.
  EXPECT_EQ(ds64.Size, 52u);
  EXPECT_EQ(ds64.RiffSize, kRiff);
  EXPECT_EQ(ds64.DataSize, 4900000000ULL);
  EXPECT_EQ(ds64.SampleCount, 1225000000ULL);
  EXPECT_EQ(ds64.TableLength, 2u);
  // Rows keep the order of the file, which matters when several chunks share an ID: each such
  // chunk takes the next row.
  EXPECT_EQ(ds64.Table, (std::vector<RDs64Entry>{{FourCC("LIST"), 7}, {FourCC("bext"), 9}}));

  // A table length no writer states reads what the chunk holds, and no more.
  CountingBytes lying(Rf64Image({{"ds64", Ds64Content(kRiff, 8, 2, {{"LIST", 7}}, 0x7FFFFFFF)}}));
  const WalkResult cut = WalkFile(lying);
  ASSERT_TRUE(cut.header && cut.header->ds64);
  // 0x7FFFFFFF rows would be about 24 GiB, but the 40 bytes of the chunk have room for one behind
  // the fixed 28.
  EXPECT_EQ(cut.header->ds64->Table.size(), 1u);
  // The image is 60 bytes long: 12 of RIFF header, 8 of chunk header and 40 of content. Reading
  // all of it once is the most this allows.
  EXPECT_LE(lying.bytesRead, lying.Size());
}

// Streaming writers never come back to fill in the "data" length.
TEST(LayoutWalk, PlainRiffDataOfUnsetLengthRunsToTheEnd) {
  struct Case {
    const char* name;
    std::string image;
    std::vector<Place> places;
    std::vector<Note> notes;
  };
  const std::string samples(10, '\x01');
  // A stated 0 is ambiguous, and what stands at 44 decides. If a chunk header follows, even one
  // whose content is cut off, the data chunk is really empty; ten bytes that form no header are
  // samples to the end. Three bytes are too few to tell, so the data stays empty and they are
  // noted as trailing.
  const std::vector<Case> cases = {
      {"length 0xFFFFFFFF",
       RiffImage({{"fmt ", kFmt}, {"data", samples, 0xFFFFFFFF}}),
       {{"fmt ", 20, 16, 16}, {"data", 44, 10, 10}},
       {{Kind::DataLengthUnset, 0xFFFFFFFF, 10, "data"}}},
      {"length 0 with samples behind it",
       RiffImage({{"fmt ", kFmt}, {"data", samples, 0}}),
       {{"fmt ", 20, 16, 16}, {"data", 44, 10, 10}},
       {{Kind::DataLengthUnset, 0, 10, "data"}}},
      {"length 0 with a chunk behind it",
       RiffImage({{"fmt ", kFmt}, {"data", ""}, {"LIST", "INFO"}}),
       {{"fmt ", 20, 16, 16}, {"data", 44, 0, 0}, {"LIST", 52, 4, 4}},
       {}},
      {"length 0 with a chunk cut off behind it",
       RiffImage({{"fmt ", kFmt}, {"data", ""}, {"fact", "abcdef", 12}}),
       {{"fmt ", 20, 16, 16}, {"data", 44, 0, 0}, {"fact", 52, 12, 6}},
       {{Kind::ChunkCut, 12, 6, "fact"}}},
      {"length 0 with too few bytes for anything",
       RiffImage({{"fmt ", kFmt}, {"data", "xyz", 0}}),
       {{"fmt ", 20, 16, 16}, {"data", 44, 0, 0}},
       {{Kind::TrailingBytes, 0, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingBytes bytes(c.image);
    const WalkResult walked = WalkFile(bytes);
    EXPECT_EQ(walked.places, c.places);
    EXPECT_EQ(walked.notes, c.notes);
  }
}

// A file of 5 GiB whose bytes in between are never there: only the headers are read.
class SparseBytes final : public LayoutBytes {
 public:
  // `head` stands at the start and `tail` at the very end of `size` bytes; what lies between is
  // made up as zeros on reading, so the size costs no memory.
  SparseBytes(std::string head, std::uint64_t size, std::string tail)
      : head_(std::move(head)), size_(size), tail_(std::move(tail)) {}
  std::uint64_t Size() const override { return size_; }
  std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override {
    // An offset at or past the end gives a count of 0; without that test the unsigned subtraction
    // would wrap.
    const std::size_t n = static_cast<std::size_t>(
        std::min<std::uint64_t>(count, offset < size_ ? size_ - offset : 0));
    auto* out = static_cast<char*>(buffer);
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint64_t at = offset + i;
      // The head is tried first, then the tail. With an empty tail the second condition cannot
      // hold, because `at` stays below size_.
      out[i] = at < head_.size()            ? head_[at]
               : at >= size_ - tail_.size() ? tail_[at - (size_ - tail_.size())]
                                            : '\0';
    }
    bytesRead += n;
    return n;
  }
  std::uint64_t bytesRead = 0;

 private:
  std::string head_;
  std::uint64_t size_;
  std::string tail_;
};

TEST(LayoutWalk, FiveGibibyteRf64ReadsHeadersOnly) {
  const std::uint64_t size = 5ULL << 30;
  const std::string tail = "LIST" + U32(4) + "INFO";
  // 80 is where the samples start: 12 + (8 + 28) + (8 + 16) + 8. Taking off the 12 bytes of the
  // tail as well makes the LIST header follow the samples directly.
  const std::uint64_t dataBytes = size - 80 - tail.size();
  const std::string head = Rf64Image({{"ds64", Ds64Content(size - 8, dataBytes, dataBytes / 4)},
                                      {"fmt ", kFmt},
                                      {"data", "", 0xFFFFFFFF}});
  SparseBytes bytes(head, size, tail);
  const WalkResult walked = WalkFile(bytes);
  // The tail starts at size - 12, so the content of LIST stands at size - 4.
  EXPECT_EQ(walked.places, (std::vector<Place>{{"fmt ", 56, 16, 16},
                                               {"data", 80, dataBytes, dataBytes},
                                               {"LIST", size - 4, 4, 4}}));
  EXPECT_TRUE(walked.notes.empty());
  EXPECT_EQ(walked.header->declaredEnd, size);
  // RIFF header, ds64 header and its content, then the headers of fmt, data and LIST: 72 bytes of
  // 5 GiB. The data length is even, so the header behind it takes 8 bytes, not 9.
  EXPECT_EQ(bytes.bytesRead, 12u + 8 + 28 + 8 + 8 + 8);
}

// What a damaged layout leaves, each told once, and what the walk makes of it.
TEST(LayoutWalk, NotesWhatDoesNotAddUp) {
  struct Case {
    const char* name;
    std::string image;
    std::vector<std::string> ids;
    std::vector<Note> notes;
  };
  // An odd length, which calls for a pad byte behind the data chunk.
  const std::string odd(7, '\x01');
  // Overwrites bytes 4 to 7, the RIFF length. The image comes in by value, so `whole` can serve
  // several cases unchanged.
  const auto withRiffSize = [](std::string image, std::uint32_t size) {
    return image.replace(4, 4, U32(size));
  };
  // 48 bytes with a RIFF length of 40. A length of 1000 therefore puts the stated end at 1008
  // against 48 held. In the notes on trailing bytes the first number is no length: it is 1 where
  // the region starts with zeros and 0 otherwise.
  const std::string whole = RiffImage({{"fmt ", kFmt}, {"data", "abcd"}});
  // Bytes behind the RIFF length that form no chunk are told of once, as that region.
  const std::vector<Case> cases = {
      {"a whole file", whole, {"fmt ", "data"}, {}},
      {"zeros behind the data",
       whole + std::string(4096, '\0'),
       {"fmt ", "data"},
       {{Kind::TrailingBytes, 1, 4096}}},
      {"zeros inside the RIFF length",
       withRiffSize(whole + std::string(4096, '\0'), whole.size() - 8 + 4096),
       {"fmt ", "data"},
       {{Kind::TrailingBytes, 1, 4096}}},
      {"junk that is no header",
       whole + "\x01\x02\x03\x04" + U32(2) + "ab",
       {"fmt ", "data"},
       {{Kind::TrailingBytes, 0, 10}}},
      {"fewer bytes than a header behind the RIFF length",
       whole + "xyz",
       {"fmt ", "data"},
       {{Kind::TrailingBytes, 0, 3}}},
      {"a chunk behind the RIFF length",
       whole + "LIST" + U32(4) + "INFO",
       {"fmt ", "data", "LIST"},
       {{Kind::RiffEndBefore, whole.size(), 12}}},
      {"a RIFF length past the end",
       withRiffSize(whole, 1000),
       {"fmt ", "data"},
       {{Kind::RiffEndPast, 1008, whole.size()}}},
      {"a second data chunk",
       RiffImage({{"fmt ", kFmt}, {"data", "abcd"}, {"data", "ef"}}),
       {"fmt ", "data", "data"},
       {{Kind::SecondData, 2, 2, "data"}}},
      {"odd data without its pad byte at the end",
       RiffImage({{"fmt ", kFmt}, {"data", odd}}),
       {"fmt ", "data"},
       {{Kind::PadMissing, 0, 0, "data"}}},
      {"odd data without its pad byte before a chunk",
       RiffImage({{"fmt ", kFmt}, {"data", odd}, {"LIST", "INFO"}}),
       {"fmt ", "data", "LIST"},
       {{Kind::PadMissing, 0, 0, "data"}}},
      {"odd data with its pad byte",
       RiffImage({{"fmt ", kFmt}, {"data", odd}}, true),
       {"fmt ", "data"},
       {}},
      // Writers differ in whether the RIFF length counts the last pad byte.
      {"a RIFF length without the last pad byte",
       withRiffSize(RiffImage({{"fmt ", kFmt}, {"data", odd}}, true), 4 + 24 + 15),
       {"fmt ", "data"},
       {}},
      {"data cut off at the end",
       RiffImage({{"fmt ", kFmt}, {"data", "abcd", 1000}}),
       {"fmt ", "data"},
       {{Kind::ChunkCut, 1000, 4, "data"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingBytes bytes(c.image);
    const WalkResult walked = WalkFile(bytes);
    // IDs are enough here to show where the walk stopped; offsets and lengths are covered by the
    // tests above.
    std::vector<std::string> ids;
    for (const Place& place : walked.places) ids.push_back(place.id);
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(walked.notes, c.notes);
  }
}

// A pre-allocated recording cut short: gigabytes of zeros behind the data are one region,
// read no further than its first header.
TEST(LayoutWalk, GibibytesOfZerosBehindTheDataAreOneRegionReadAtItsStart) {
  const std::uint64_t size = 4ULL << 30;
  const std::string head = RiffImage({{"fmt ", kFmt}, {"data", "abcd"}});
  // With an empty tail, everything behind the 48 bytes of head reads as zeros.
  SparseBytes bytes(head, size, "");
  ChunkWalk walk(bytes);
  ASSERT_TRUE(walk.ReadRiffHeader());
  int chunks = 0;
  while (walk.Next()) ++chunks;
  EXPECT_EQ(chunks, 2);
  const std::vector<LayoutNote> notes = walk.TakeNotes();
  // The stated RIFF end also lies before the end of the file, but no RiffEndBefore note may come
  // on top of the one for the region.
  ASSERT_EQ(notes.size(), 1u) << "the region tells of the bytes behind the RIFF length";
  EXPECT_EQ(notes[0].kind, Kind::TrailingBytes);
  EXPECT_EQ(notes[0].at, head.size());
  // The region runs from the end of the data chunk to the end of the file: 4294967296 - 48 =
  // 4294967248 bytes.
  EXPECT_EQ(notes[0].held, size - head.size());
  EXPECT_EQ(LayoutNoteText(notes[0]),
            std::to_string(size - head.size()) + " Bytes ab Byte " + std::to_string(head.size()) +
                " bilden keinen Chunk (sie beginnen mit Nullen, wie hinter einer abgebrochenen "
                "Aufnahme in einer vorab angelegten Datei) und werden nicht gelesen.");
  // The RIFF header and three chunk headers, fmt, data and the first 8 zeros: 36 bytes at most.
  EXPECT_LE(bytes.bytesRead, 12u + 3 * 8);
  // Calling Next again after the end must not go on into the zeros.
  EXPECT_FALSE(walk.Next()) << "the walk stays ended";
}

}  // namespace
