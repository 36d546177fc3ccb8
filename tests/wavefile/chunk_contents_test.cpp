// The engine's decoding of chunk contents that the windows and the batch report share.
#include "wavefile/chunk_contents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wavefile/wave_builder.h"

namespace wavefile {
namespace {

using testing_support::U16;
using testing_support::U32;

ChunkBytes AsBytes(const std::string& s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

// A peak envelope of two channels and three peak frames; `gap` bytes of the writer's own
// lie between the 120 header bytes and the values.
std::string Levl(std::uint32_t format, std::uint32_t points, std::uint32_t offset, std::size_t gap,
                 std::size_t cut = 0) {
  std::string content =
      U32(1) + U32(format) + U32(points) + U32(256) + U32(2) + U32(3) + U32(0) + U32(offset);
  content.resize(120 + gap, '\x7f');
  for (std::uint32_t v = 1; v <= 3 * 2 * points; ++v)
    content += format == 1 ? std::string(1, char(v)) : U16(static_cast<std::uint16_t>(v * 1000));
  return content.substr(0, content.size() - cut);
}

TEST(LevlContent, ValuesStandWhereTheOffsetFromTheChunkHeaderPutsThem) {
  struct Case {
    const char* what;
    std::string content;
    // The values of frame 2, channel 1, every point; empty when no values are given.
    std::vector<std::uint32_t> last;
  };
  const Case cases[] = {
      {"16 bits, two points, right behind the header", Levl(2, 2, 128, 0), {11000, 12000}},
      {"16 bits, one point", Levl(2, 1, 128, 0), {6000}},
      {"8 bits, two points", Levl(1, 2, 128, 0), {11, 12}},
      {"behind bytes of the writer's own", Levl(2, 2, 136, 8), {11000, 12000}},
      {"offset taken from the content's start", Levl(2, 2, 120, 0), {}},
      {"last value cut short", Levl(2, 2, 128, 0, 1), {}},
      {"format 3", Levl(3, 2, 128, 0), {}},
      {"three points", Levl(2, 3, 128, 0), {}},
      {"offset past the end", Levl(2, 2, 0xFFFFFFFF, 0), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LevlContent levl = DecodeLevl(AsBytes(c.content));
    EXPECT_EQ(levl.peakFrames, 3u);
    ASSERT_EQ(levl.peaks.has_value(), !c.last.empty());
    if (!levl.peaks) continue;
    EXPECT_EQ(levl.peaks->frames, 3u);
    EXPECT_EQ(levl.peaks->channels, 2u);
    std::vector<std::uint32_t> last;
    for (std::uint32_t point = 0; point < levl.peaks->points; ++point)
      last.push_back(levl.peaks->At(2, 1, point));
    EXPECT_EQ(last, c.last);
  }
}

// An "adtl" list: a label of odd length with its pad byte, a text with its region, and a
// note whose length runs past the list, which ends it.
TEST(ListContent, LabelsAndTheRegionOfATextComeWithTheirCuePoint) {
  const std::string ltxt =
      U32(7) + U32(48000) + "rgn " + U16(49) + U16(7) + U16(0) + U16(1252) + "Chor";
  const std::string content = "adtl" + std::string("labl") + U32(7) + U32(3) + "Ein" +
                              std::string(1, '\0') + "ltxt" + U32(std::uint32_t(ltxt.size())) +
                              ltxt + "note" + U32(100) + U32(3) + "kurz";
  const ListContent list = ReadListContent(AsBytes(content));
  EXPECT_EQ(list.type, "adtl");
  ASSERT_EQ(list.entries.size(), 2u);
  EXPECT_EQ(list.entries[0].id, "labl");
  EXPECT_EQ(list.entries[0].identifier, 3u);
  EXPECT_EQ(std::string(list.entries[0].text.begin(), list.entries[0].text.end()), "Ein");
  EXPECT_EQ(list.entries[1].id, "ltxt");
  EXPECT_EQ(list.entries[1].identifier, 7u);
  const std::optional<LabelledText> text = ReadLabelledText(list.entries[1].text);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->sampleLength, 48000u);
  EXPECT_EQ(text->purpose, "rgn ");
  EXPECT_EQ(text->country, 49);
  EXPECT_EQ(text->language, 7);
  EXPECT_EQ(text->codePage, 1252);
  EXPECT_EQ(std::string(text->text.begin(), text->text.end()), "Chor");
  // Too short for its region: no region.
  EXPECT_FALSE(ReadLabelledText(list.entries[1].text.first(15)));
}

}  // namespace
}  // namespace wavefile
