// The page of each chunk kind, from chunk contents as files hold them, including contents
// whose counts and lengths promise more than they hold.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "properties/report.h"
#include "report_fixtures.h"
#include "wavefile/little_endian.h"
#include "wavefile/wave_builder.h"

namespace {

using properties::BuildChunkPage;
using properties::ChunkPage;
using properties::PageKind;
using namespace testing_support;
using namespace std::string_literals;

// The reference to an array of five chars takes a four-letter literal with its NUL, so the blank
// in "cue " has to be written out. Content is often a temporary, gone once the page is built,
// while the tests read grid cells afterwards: they depend on the page holding its own bytes.
ChunkPage Page(const char (&id)[5], const std::string& content, const std::string& line = "") {
  return BuildChunkPage(wavefile::FourCC(id), AsBytes(content), line);
}

// Row 0 of the cue grid. The first title heads a running number that is not in the chunk; the
// other six head the fields of a 24-byte cue point in stored order.
const std::vector<std::string> kCueTitles = {"CuePoint Nr.",   "dw Identifier", "dw Position",
                                             "fcc Chunk",      "dw ChunkStart", "dw BlockStart",
                                             "dw SampleOffset"};

// "list" and "BEXT" differ from known IDs in letter case alone and must get the page for unknown
// chunks. The header states the content bytes. For a bext without coding history that is 602: 256
// + 32 + 32 + 10 + 8 for texts, 4 + 4 + 2 for numbers, 64 for the UMID, 190 reserved.
TEST(ChunkPage, NamesTheChunkAndItsLengthAndPicksThePageByAllFourIdBytes) {
  struct Case {
    ChunkPage page;
    PageKind kind;
    std::string header;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {Page("bext", BextContent({})),
       PageKind::Bext,
       "BWF-Chunk  (bext)    Länge = 602 Bytes",
       {"Description", "Originator", "OriginatorReference", "OriginationDate", "OriginationTime",
        "TimeReferenceLow", "TimeReferenceHigh", "Version", "UMID", "Coding History"}},
      {Page("cue ", U32(0)), PageKind::Cue, "cue -Chunk    Länge = 4 Bytes", {"Cue Point List"}},
      {Page("LIST", "abcd"),
       PageKind::List,
       "LIST-Chunk    Länge = 4 Bytes",
       {"List  (beta - not complete !!!)"}},
      {Page("levl", LevlContent(120, "", {})),
       PageKind::Levl,
       "levl-Chunk    Länge = 120 Bytes",
       {"levl"}},
      {Page("fact", U32(9)), PageKind::Fact, "fact-Chunk    Länge = 4 Bytes", {"fact"}},
      {Page("list", "abcd"), PageKind::Other, "list-Chunk    Länge = 4 Bytes", {"Unknown Chunk"}},
      {Page("BEXT", "x"), PageKind::Other, "BEXT-Chunk    Länge = 1 Bytes", {"Unknown Chunk"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    EXPECT_EQ(c.page.kind, c.kind);
    EXPECT_EQ(c.page.header, c.header);
    // The expected caption is cut out of the expected header. "fact-Chunk" has the ID at position
    // 0; in "BWF-Chunk  (bext)" twelve characters, up to the bracket, come before it.
    EXPECT_EQ(c.page.caption, c.header.substr(c.kind == PageKind::Bext ? 12 : 0, 4));
    EXPECT_EQ(c.page.labels, c.labels);
  }
}

// The third point has a different value in each field, so swapped columns would show. 4294967295
// checks that offsets are printed unsigned and not as -1.
TEST(CuePage, ListsEveryCuePointUnderAFixedTitleRow) {
  const ChunkPage page = Page("cue ", CueContent(3, {{1, 0, "data", 0, 0, 0},
                                                     {7, 88200, "data", 0, 0, 4294967295u},
                                                     {9, 10, "LIST", 11, 12, 13}}));
  ASSERT_TRUE(page.grid);
  EXPECT_EQ(page.grid->FixedRows(), 1);
  EXPECT_EQ(Cells(*page.grid), (Rows{kCueTitles,
                                     {"1", "1", "0", "data", "0", "0", "0"},
                                     {"2", "7", "88200", "data", "0", "0", "4294967295"},
                                     {"3", "9", "10", "LIST", "11", "12", "13"}}));
}

// A session of a million markers: the rows are made when shown, from the page's own copy of
// the chunk, which outlives the record it was read from.
TEST(CuePage, RowsOfAMillionPointsAreMadeFromThePagesOwnCopy) {
  constexpr std::uint32_t kPoints = 1000000;
  // An optional, so that the page can be declared before the block that fills it. A grid that kept
  // a view of the content string would read freed memory after the closing brace.
  std::optional<ChunkPage> page;
  {
    std::vector<CuePoint> points;
    points.reserve(kPoints);
    for (std::uint32_t i = 0; i < kPoints; ++i) points.push_back({i, 2 * i, "data", 0, 0, 3 * i});
    page = Page("cue ", CueContent(kPoints, points));
  }
  ASSERT_TRUE(page->grid);
  const properties::Grid& grid = *page->grid;
  ASSERT_EQ(grid.RowCount(), kPoints + 1u);
  for (const std::uint32_t i : {0u, 123456u, kPoints - 1}) {
    SCOPED_TRACE(i);
    // Cell takes the column first, then the row. Point i stands in row i + 1 because row 0 holds
    // the titles: for i = 123456, column 0 of row 123457 is "123457" and column 2 is "246912".
    EXPECT_EQ(grid.Cell(0, i + 1), std::to_string(i + 1));
    EXPECT_EQ(grid.Cell(2, i + 1), std::to_string(2 * i));
    EXPECT_EQ(grid.Cell(6, i + 1), std::to_string(3 * i));
  }
  EXPECT_EQ(grid.Cell(0, kPoints + 1), "") << "no row past the points";
}

// The rows follow the smaller of two numbers: the count in the first four bytes and the whole
// 24-byte points behind it. CompleteCuePoints must agree with the data rows, the title row not
// counted.
TEST(CuePage, ShowsOnlyTheCuePointsThatLieWhollyInsideTheContent) {
  const CuePoint point{3, 100, "data", 0, 0, 100};
  const std::vector<std::string> row = {"1", "3", "100", "data", "0", "0", "100"};
  struct Case {
    std::string what;
    std::string content;
    Rows rows;
    std::uint32_t count;
  };
  // The cut case keeps 51 of 52 bytes: the 47 behind the count hold one whole point, and the 23
  // left over give no row. Three bytes are no complete count, which is then taken as 0 although
  // the first byte is 2.
  const Case cases[] = {
      {"count 0", CueContent(0, {}), {kCueTitles}, 0},
      {"count larger than the points", CueContent(5, {point}), {kCueTitles, row}, 1},
      {"last point cut off",
       CueContent(2, {point, point}).substr(0, 4 + 24 + 23),
       {kCueTitles, row},
       1},
      {"no whole count", "\x02\0\0"s, {kCueTitles}, 0},
      {"count smaller than the points", CueContent(1, {point, point}), {kCueTitles, row}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChunkPage page = Page("cue ", c.content);
    EXPECT_EQ(Cells(*page.grid), c.rows);
    EXPECT_EQ(properties::CompleteCuePoints(AsBytes(c.content)), c.count);
  }
}

TEST(BextPage, ShowsTheFieldsAsTextAndNumbers) {
  BextFields f;
  f.originator = "Sonivue Test";
  f.originatorReference = "  REF-42 ";
  f.date = "2026-12-15";
  f.time = "10:39:12";
  f.timeReferenceLow = 4294967295u;
  f.timeReferenceHigh = 1;
  f.version = 2;
  // The UMID is printed byte by byte in decimal without padding: 0x06, 0x0A and 0x2B give "6",
  // "10" and "43", hence "61043", and the other 61 of its 64 bytes are zero and give one "0" each.
  f.umid = "\x06\x0A\x2B"s;
  const ChunkPage page = Page("bext", BextContent(f));
  EXPECT_EQ(page.fields,
            (std::vector<std::string>{"Sonivue Test", "REF-42", "2026-12-15", "10:39:12",
                                      "4294967295", "1", "2", "61043" + std::string(61, '0')}));
}

// A page has either a memo or a grid for the description, and a line break decides for the grid.
// There a key runs up to and including the next "=", even across a line break, and its value from
// there to the next "\r\n". A lone "\r" does not end a value, though it is enough to choose the
// grid.
TEST(BextPage, ShowsAOneLineDescriptionInAMemoAndLinesOfKeysInAGrid) {
  struct Case {
    std::string description;
    std::optional<std::string> memo;
    Rows grid;
  };
  // Without any "=" the lines become keys with empty values, and the split falls between "\r" and
  // "\n". A fUBITS value of one character is shown as its code: "A" gives 65, and 0xE4 gives 228,
  // the byte being taken as unsigned. "AB" stays text, and so does the single "A" under the key B.
  const Case cases[] = {
      {"  One line only  ", "One line only", {}},
      {"", "", {}},
      // The trailing line break goes with the blanks at the end of the field.
      {"A=1\r\nB=xyz\r\n", std::nullopt, {{"A=", "1"}, {"B=", "xyz"}}},
      {"line1\r\nline2\r\nline3",
       std::nullopt,
       {{"line1\r", ""}, {"\nline2\r", ""}, {"\nline3", ""}}},
      {"fUBITS=A\r\nB=A\r\n", std::nullopt, {{"fUBITS=", "65"}, {"B=", "A"}}},
      // A blank before the one character: its code is that of the blank.
      {"fUBITS= A\r\nx=1", std::nullopt, {{"fUBITS=", "32"}, {"x=", "1"}}},
      {"fUBITS=\xE4\r\nB=1", std::nullopt, {{"fUBITS=", "228"}, {"B=", "1"}}},
      {"fUBITS=AB\r\nB=1", std::nullopt, {{"fUBITS=", "AB"}, {"B=", "1"}}},
      {"key=\r\nno equals here\r\nz=9",
       std::nullopt,
       {{"key=", ""}, {"no equals here\r\nz=", "9"}}},
      {"a=1\rb", std::nullopt, {{"a=", "1\rb"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    BextFields f;
    f.description = c.description;
    const ChunkPage page = Page("bext", BextContent(f));
    EXPECT_EQ(page.memo, c.memo);
    EXPECT_EQ(page.grid.has_value(), !c.memo.has_value());
    if (page.grid) {
      EXPECT_EQ(Cells(*page.grid), c.grid);
    }
  }
}

// Latin-1 and UTF-8 texts, as the main window's description panel decodes them.
TEST(BextPage, ReadsUtf8TextsAsUtf8AndAllOthersAsLatin1) {
  struct Case {
    std::string what;
    std::string bytes;
    std::string shown;  // UTF-8
  };
  const Case cases[] = {
      {"Latin-1", "K\xF6nig", "König"},
      {"UTF-8", "K\xC3\xB6nig", "König"},
      {"ASCII", "King", "King"},
      // One byte that is not UTF-8 makes the whole text Latin-1.
      {"mixed", "\xC3\xA4 und \xE4", "Ã¤ und ä"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BextFields f;
    f.description = c.bytes;
    f.originator = c.bytes;
    f.originatorReference = c.bytes;
    f.codingHistory = "T=" + c.bytes + "\r\n";
    ChunkPage page = Page("bext", BextContent(f));
    EXPECT_EQ(page.memo, c.shown);
    EXPECT_EQ(page.fields.at(0), c.shown);
    EXPECT_EQ(page.fields.at(1), c.shown);
    EXPECT_EQ(page.codingHistory, "T=" + c.shown + "\r\n");

    // Line breaks move the description from the memo to the grid, whose cells must come out
    // decoded alike. The added keys are ASCII and cannot change which encoding is chosen.
    f.description = "Titel=" + c.bytes + "\r\nOrt=Halle 2\r\n";
    page = Page("bext", BextContent(f));
    ASSERT_TRUE(page.grid);
    EXPECT_EQ(Cells(*page.grid), (Rows{{"Titel=", c.shown}, {"Ort=", "Halle 2"}}));
  }
}

// The history starts behind the 602 fixed bytes and ends at whichever comes first: a NUL, the end
// of the content or a limit of 603 characters.
TEST(BextPage, ShowsTheCodingHistoryUpToItsNulWithinItsLimitAndTheContent) {
  struct Case {
    std::string what;
    std::string history;
    std::string shown;
  };
  const std::string longHistory(700, 'h');
  const Case cases[] = {
      {"none", "", ""},
      {"ends in NUL", "A=PCM,F=48000\r\n\0\0garbage"s, "A=PCM,F=48000\r\n"},
      {"ends with the content", "A=PCM", "A=PCM"},
      {"long", longHistory, std::string(603, 'h')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BextFields f;
    f.codingHistory = c.history;
    EXPECT_EQ(Page("bext", BextContent(f)).codingHistory, c.shown);
  }
}

// The vector keeps its eight entries at each length. A text shows the bytes that are there; a
// number needs all its bytes and is otherwise empty, since "0" would look like a stored value.
TEST(BextPage, ShowsTheFieldsThatTheContentHoldsWhenItIsShort) {
  BextFields f;
  f.description = "short";
  f.originator = "Originator ends early";
  f.timeReferenceLow = 77;
  const std::string full = BextContent(f);
  struct Case {
    std::size_t length;
    std::string description;
    std::vector<std::string> fields;
  };
  // The originator starts at byte 256, so ten more bytes leave "Originator". The low time
  // reference takes bytes 338 to 341: a length of 341 lacks its last byte, 342 completes it. At
  // 350 the high half and the version are whole too, and two UMID bytes give "00".
  const Case cases[] = {
      {0, "", {"", "", "", "", "", "", "", ""}},
      {3, "sho", {"", "", "", "", "", "", "", ""}},
      {256 + 10, "short", {"Originator", "", "", "", "", "", "", ""}},
      {341, "short", {"Originator ends early", "", "", "", "", "", "", ""}},
      {342, "short", {"Originator ends early", "", "", "", "77", "", "", ""}},
      {350, "short", {"Originator ends early", "", "", "", "77", "0", "0", "00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const ChunkPage page = Page("bext", full.substr(0, c.length));
    EXPECT_EQ(page.memo, c.description);
    EXPECT_EQ(page.fields, c.fields);
    EXPECT_EQ(page.codingHistory, "");
  }
}

const std::string kListHelp =
    "adtl = associated data list,  info = text information about copyright, authorship, etc.";

// A sub-chunk as RIFF lays it out: ID, length, content and a pad byte after odd content.
std::string PaddedSubChunk(const std::string& id, const std::string& content) {
  // The pad byte is not part of the stated length. It needs the s suffix: a plain "\0" would
  // become an empty string and add nothing.
  return SubChunk(id, content) + (content.size() % 2 == 1 ? "\0"s : "");
}

// "(C) nobody" with its NUL has 11 bytes: a walk that did not step over the pad byte would read
// the next ID one byte early and lose the entries behind it. "Ann" has no NUL and ends with its
// sub-chunk.
TEST(ListPage, ShowsEveryEntryOfAnInfoListWholeAcrossPadBytes) {
  // Odd lengths as libsndfile and Broadcast Wave tools write them: text with its NUL.
  const std::string content = "INFO" + PaddedSubChunk("INAM", "My Take\0"s) +
                              PaddedSubChunk("ICOP", "(C) nobody\0"s) +
                              PaddedSubChunk("ICRD", "2024-05-06\0"s) +
                              PaddedSubChunk("ISFT", "Lavf60\0"s) + PaddedSubChunk("IART", "Ann");
  const ChunkPage page = Page("LIST", content);
  EXPECT_EQ(Cells(*page.grid), (Rows{{"INFO", "", kListHelp},
                                     {"INAM  (sub-chunk ID)", "", "My Take"},
                                     {"ICOP", "", "(C) nobody"},
                                     {"ICRD", "", "2024-05-06"},
                                     {"ISFT", "", "Lavf60"},
                                     {"IART", "", "Ann"}}));
  EXPECT_EQ(page.memo, properties::ChunkHexDump(AsBytes(content)));
}

// The first four bytes of a labl or note are a cue point's identifier, shown unsigned in the
// second column; the text follows them. In the note the control character 0x01 is dropped, while
// tab, "\r" and "\n" stay.
TEST(ListPage, ShowsTheCuePointOfEachLabelOfAnAssociatedDataList) {
  const std::string content = "adtl" + PaddedSubChunk("labl", U32(1) + "Intro\0"s) +
                              PaddedSubChunk("labl", U32(2) + "End\0"s) +
                              PaddedSubChunk("note", U32(4294967295u) + "a\tb\x01\r\n"s);
  EXPECT_EQ(Cells(*Page("LIST", content).grid), (Rows{{"adtl", "", kListHelp},
                                                      {"labl  (sub-chunk ID)", "1", "Intro"},
                                                      {"labl", "2", "End"},
                                                      {"note", "4294967295", "a\tb\r\n"}}));
}

// At the first sub-chunk whose stated content is not all present the walk ends, and the rows so
// far stay. A list without a complete sub-chunk still gets a second row, of empty cells.
TEST(ListPage, StopsAtTheFirstSubChunkThatRunsPastTheContent) {
  const std::string first = SubChunk("INAM", "My Take\0"s);
  const std::string second = SubChunk("IART", "Five"s);
  const Rows firstOnly = {{"INFO", "", kListHelp}, {"INAM  (sub-chunk ID)", "", "My Take"}};
  struct Case {
    std::string what;
    std::string content;
    Rows rows;
  };
  // The length 0xFFFFFFFF could wrap to a small number when added to an offset in 32 bits and then
  // seem to fit; here it has to end the list. The two-byte label is too short for an identifier,
  // so that cell stays empty and the bytes are read as text, 0x09 being the tab.
  const Case cases[] = {
      {"only part of the type", "IN", {{"", "", kListHelp}, {"", "", ""}}},
      {"type only", "INFO", {{"INFO", "", kListHelp}, {"", "", ""}}},
      {"first sub-chunk longer than the rest",
       "INFO" + first.substr(0, first.size() - 1),
       {{"INFO", "", kListHelp}, {"", "", ""}}},
      {"second sub-chunk cut off", "INFO" + first + second.substr(0, second.size() - 1), firstOnly},
      {"second sub-chunk header cut off", "INFO" + first + "IART\x08\0\0"s, firstOnly},
      {"length larger than anything", "INFO" + first + "IART" + U32(0xFFFFFFFF) + U32(1),
       firstOnly},
      {"odd last sub-chunk without its pad byte",
       "INFO" + first + SubChunk("IART", "Ann"),
       {{"INFO", "", kListHelp}, {"INAM  (sub-chunk ID)", "", "My Take"}, {"IART", "", "Ann"}}},
      {"label shorter than its cue point",
       "adtl" + SubChunk("labl", "\x09\0"s) + SubChunk("labl", U32(3) + "x\0"s),
       {{"adtl", "", kListHelp}, {"labl  (sub-chunk ID)", "", "\t"}, {"labl", "3", "x"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Cells(*Page("LIST", c.content).grid), c.rows);
  }
}

// Only the offset and the stamp vary between the tests; the other numbers must match what
// LevlContent writes. The eight 4-byte numbers put the stamp at byte 32, and its row has no name.
Rows LevlHeader(std::uint32_t offsetToPeaks, const std::string& stamp) {
  return {{"dwVersion", "1"},
          {"dwFormat", "2"},
          {"dwPointsPerValue", "256"},
          {"dwBlockSize", "4096"},
          {"dwPeakChannels", "2"},
          {"dwNumPeakFrames", "1"},
          {"dwPosPeakOfPeaks", "7"},
          {"dwOffsetToPeaks", std::to_string(offsetToPeaks)},
          {"", stamp}};
}

// The content is a header of 120 bytes and two signed 4-byte peaks, 128 in all. The offset
// announces (128 - offset) / 4 peaks: 120 gives 2, 124 gives 1, 128 gives none. Offset 0 announces
// 32, but just the two present are listed.
TEST(LevlPage, ListsThePeaksThatTheOffsetAnnouncesAndTheContentHolds) {
  const std::string stamp = "2026:12:15:10:39:12:000";
  struct Case {
    std::string what;
    std::uint32_t offsetToPeaks;
    std::size_t cut;  // bytes taken from the end of the content
    Rows peaks;
  };
  const Case cases[] = {
      {"size 128, offset 128", 128, 0, {{"Value Nr", "Data"}}},
      {"offset 120", 120, 0, {{"Value Nr", "Data"}, {"1", "-1"}, {"2", "2147483647"}}},
      {"offset 124", 124, 0, {{"Value Nr", "Data"}, {"1", "-1"}}},
      // The count comes from the offset, the values always from offset 120.
      {"offset 0", 0, 0, {{"Value Nr", "Data"}, {"1", "-1"}, {"2", "2147483647"}}},
      {"last value cut off", 120, 1, {{"Value Nr", "Data"}, {"1", "-1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string content = LevlContent(c.offsetToPeaks, stamp, {-1, 2147483647});
    content.resize(content.size() - c.cut);
    const ChunkPage page = Page("levl", content);
    EXPECT_EQ(Cells(*page.grid), LevlHeader(c.offsetToPeaks, stamp));
    ASSERT_TRUE(page.peaks);
    EXPECT_EQ(Cells(*page.peaks), c.peaks);
  }
}

// With 128 bytes of content, 129 is the first offset past the end. The stamp is then empty
// although its bytes are present, and there is no peak grid, whereas offset 128 still gives one
// with its title row.
TEST(LevlPage, KeepsOnlyTheHeaderWhenThePeaksWouldStartPastTheEnd) {
  for (const std::uint32_t offset : {129u, 131u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(offset);
    const ChunkPage page = Page("levl", LevlContent(offset, "stamp", {5, 6}));
    EXPECT_EQ(Cells(*page.grid), LevlHeader(offset, ""));
    EXPECT_FALSE(page.peaks);
  }
  // A header cut short shows the fields it holds.
  const ChunkPage page = Page("levl", LevlContent(120, "stamp", {}).substr(0, 10));
  EXPECT_EQ(Cells(*page.grid), (Rows{{"dwVersion", "1"},
                                     {"dwFormat", "2"},
                                     {"dwPointsPerValue", ""},
                                     {"dwBlockSize", ""},
                                     {"dwPeakChannels", ""},
                                     {"dwNumPeakFrames", ""},
                                     {"dwPosPeakOfPeaks", ""},
                                     {"dwOffsetToPeaks", ""},
                                     {"", ""}}));
  EXPECT_FALSE(page.peaks);
}

TEST(LevlPage, TakesTheTimeStampUpToItsNulOrItsEnd) {
  const std::string full(28, 'T');
  // The stamp field is 28 bytes wide. A stamp that fills it has no NUL, so the width has to end
  // the text.
  EXPECT_EQ(Page("levl", LevlContent(120, full, {})).grid->Cell(1, 8), full);
  EXPECT_EQ(Page("levl", LevlContent(120, "ab\0cd"s, {})).grid->Cell(1, 8), "ab");
  // Content that ends inside the stamp, with dwOffsetToPeaks at that end.
  std::string cut = LevlContent(40, "0123456789", {}).substr(0, 40);
  // The stamp starts at byte 32, so 40 bytes leave 8 of its characters. Offset 40 equals the
  // content's size; a larger one would count as past the end and empty the stamp.
  EXPECT_EQ(Page("levl", cut).grid->Cell(1, 8), "01234567");
}

TEST(FactPage, ListsEveryWholeValueAndTheChunksLine) {
  const ChunkPage one = Page("fact", U32(44100), "fact\tD\r");
  EXPECT_EQ(Cells(*one.grid), (Rows{{"Nr", "data"}, {"1", "44100"}}));
  EXPECT_EQ(one.memo, "fact\tD\r");

  // Ten bytes hold two whole values; the two left over give no row.
  const ChunkPage more = Page("fact", U32(4294967295u) + U32(3) + "\x01\x02"s);
  EXPECT_EQ(Cells(*more.grid), (Rows{{"Nr", "data"}, {"1", "4294967295"}, {"2", "3"}}));
  EXPECT_EQ(Cells(*Page("fact", "\x01\x02\x03"s).grid), (Rows{{"Nr", "data"}}));

  // The line of a fact chunk of megabytes is shown as far as a page shows any text.
  const std::string longLine(4 << 20, 'D');
  const ChunkPage big = Page("fact", U32(1), longLine);
  ASSERT_TRUE(big.memo);
  // The 200 bytes are room for the note on what was left out, which follows the shortened text.
  EXPECT_LT(big.memo->size(), properties::kShownContentBytes + 200);
  EXPECT_NE(big.memo->find(" weitere Bytes werden nicht gezeigt"), std::string::npos);
}

TEST(OtherPage, ShowsAHexDumpOfTheContent) {
  const ChunkPage page = Page("JUNK", "RIFF\0\x01"s);
  // Four bytes to a line: the hex digits, a blank, the characters, and "\r" as the line end. Here
  // 0x00 and 0x01 stand as "_", and the short last line is not filled up.
  EXPECT_EQ(page.memo, "52494646 RIFF\r0001 __\r");
  EXPECT_FALSE(page.grid);
}

}  // namespace
