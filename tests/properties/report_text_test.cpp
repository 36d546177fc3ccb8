// Fixed-length fields and hex dumps as the report shows them.
#include <gtest/gtest.h>

#include <string>

#include "properties/report_text.h"
#include "report_fixtures.h"

namespace {

using properties::ChunkHexDump;
using properties::FieldText;
using testing_support::AsBytes;
using namespace std::string_literals;

struct TextCase {
  std::string bytes;
  std::string text;
};

TEST(ChunkHexDump, GivesOneLineOfHexAndCharactersPerFourBytes) {
  const TextCase cases[] = {
      {""s, ""s},
      {"RIFF"s, "52494646 RIFF\r"s},
      {"RIFF\x01"s, "52494646 RIFF\r01 _\r"s},
      {"RIFF\0\x01"s, "52494646 RIFF\r0001 __\r"s},
      // TAB, LF and CR stand as themselves, other control bytes as "_"; high bytes unchanged.
      {"\t\n\r\x1F"s, "090A0D1F \t\n\r_\r"s},
      {"\x7F\x80\xFF "s, "7F80FF20 \x7F\x80\xFF \r"s},
      {"abcdefg"s, "61626364 abcd\r656667 efg\r"s},
  };
  for (const TextCase& c : cases) EXPECT_EQ(ChunkHexDump(AsBytes(c.bytes)), c.text) << c.text;
}

TEST(FieldText, CutsBlanksAndControlsFromBothEndsButKeepsInnerNuls) {
  const TextCase cases[] = {
      {"Take 7\0\0\0\0"s, "Take 7"s},
      {" \t\r\nab\0c \0\0"s, "ab\0c"s},
      {"\0\0\0\0"s, ""s},
      {""s, ""s},
      // Bytes above 127 are letters of an 8-bit code page, not controls.
      {"\xE4\xF6\xFC\0"s, "\xE4\xF6\xFC"s},
  };
  for (const TextCase& c : cases) EXPECT_EQ(FieldText(AsBytes(c.bytes)), c.text) << c.text;
}

}  // namespace

namespace {

// A text chunk is cut before the character the limit would split, and ends at its NUL.
TEST(ChunkText, EndsAtItsNulAndIsCutBeforeASplitCharacter) {
  using properties::ChunkText;
  using properties::kShownContentBytes;
  using testing_support::AsBytes;
  EXPECT_EQ(ChunkText(AsBytes("<a/>\n\0<old/>"s)), "<a/>\n");
  const std::string text = std::string(kShownContentBytes - 1, 'a') + "ö" + "bcd";
  const std::string shown = ChunkText(AsBytes(text));
  const std::string note = "\r\r... 5 weitere Bytes werden nicht gezeigt (" +
                           std::to_string(kShownContentBytes - 1) + " von " +
                           std::to_string(text.size()) + " Bytes gezeigt).\r";
  ASSERT_EQ(shown.size(), kShownContentBytes - 1 + note.size());
  EXPECT_EQ(shown.substr(kShownContentBytes - 3), "aa" + note);
}

}  // namespace
