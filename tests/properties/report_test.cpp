// The whole report of files read by the reader: the overview and one page per chained
// chunk in file order.
#include <gtest/gtest.h>

#include <string>

#include "properties/report.h"
#include "report_fixtures.h"
#include "wavefile/reader.h"
#include "wavefile/wave_builder.h"
#include "wavefile/wave_fixture.h"

namespace {

using properties::BuildPropertiesReport;
using properties::PageKind;
using properties::PropertiesReport;
using namespace testing_support;
using namespace std::string_literals;

// Fixture for the tests below: each hands in a file image built in memory and gets back the
// report, while the record and lines filled by the reader stay reachable for checks or changes
// after the call.
class ReportTest : public WaveTest {
 public:
  // Stores the image as "take.wav", reads it and builds the report from the result. The name and
  // the record are the same on every call, so a test that calls this twice also checks that
  // nothing of the first file shows up in the second report. A failed read is recorded but does
  // not stop the test, so the report is built regardless.
  PropertiesReport ReadAndReport(const std::string& image) {
    Put("take.wav", image);
    EXPECT_EQ(ReadWaveFile(W), 0);
    return BuildPropertiesReport(W);
  }
};

TEST_F(ReportTest, DescribesTheFormatOnTheOverview) {
  struct Case {
    std::string fmt;
    std::string channelsAndBits;
    std::string rate;
    std::string extension;
    std::string tag;
  };
  // One and two channels have words of their own, while other counts, 0 included, are given as a
  // number with the multichannel note. Only the extensible format, tag 65534 (0xFFFE), names an
  // extended header. The last row passes tag 3 itself, which must come through unchanged.
  const Case cases[] = {
      {FmtContent(2, 44100, 16), "Stereo 16 Bit", "Sampling-Frequenz  44100 Hz", "default",
       "wFormatTag = 1"},
      {FmtContent(1, 22050, 8), "Mono 8 Bit", "Sampling-Frequenz  22050 Hz", "default",
       "wFormatTag = 1"},
      {ExtensibleFmtContent(6, 48000, 24, 0x3F), "6 Kanäle  (Multichannel-File) 24 Bit",
       "Sampling-Frequenz  48000 Hz", "22 Bit erweiterter Header", "wFormatTag = 65534"},
      {FmtContent(0, 8000, 32, 3), "0 Kanäle  (Multichannel-File) 32 Bit",
       "Sampling-Frequenz  8000 Hz", "default", "wFormatTag = 3"},
  };
  for (const Case& c : cases) {
    // Names the failing row, since all rows share the same expectations.
    SCOPED_TRACE(c.channelsAndBits);
    const PropertiesReport report = ReadAndReport(RiffImage({{"fmt ", c.fmt}, {"data", ""}}));
    EXPECT_EQ(report.overview.channelsAndBits, c.channelsAndBits);
    EXPECT_EQ(report.overview.samplingRate, c.rate);
    EXPECT_EQ(report.overview.extension, c.extension);
    EXPECT_EQ(report.overview.formatTag, c.tag);
  }
}

// "fmt ", "JUNK" and "data" are neither counted nor given a page, so a file of just these three
// reports 0 chunks and no cue point count.
TEST_F(ReportTest, AFileWithoutChainedChunksHasOnlyTheOverview) {
  const PropertiesReport report = ReadAndReport(
      RiffImage({{"fmt ", FmtContent(2, 44100, 16)}, {"JUNK", ""}, {"data", U32(0)}}));
  EXPECT_EQ(report.overview.caption, "Eigenschaften von  " + drive.path("take.wav"));
  EXPECT_EQ(report.overview.fileName, drive.path("take.wav"));
  EXPECT_EQ(report.overview.summary, "Anzahl der Chunks = \t0\r\n");
  EXPECT_TRUE(report.pages.empty());
  EXPECT_FALSE(report.cuePointCount);
}

TEST_F(ReportTest, GivesEveryChainedChunkAPageInFileOrder) {
  // The second point lies at 10, beyond the six samples of the file, and is counted all the same.
  const std::string cue = CueContent(2, {{1, 0, "data", 0, 0, 0}, {2, 10, "data", 0, 0, 10}});
  const PropertiesReport report =
      ReadAndReport(RiffImage({{"fmt ", FmtContent(2, 44100, 16)},
                               {"bext", BextContent({})},
                               {"fact", U32(3)},
                               {"data", Samples16({1, 2, 3, 4, 5, 6})},
                               {"cue ", cue},
                               {"PAD ", ""},
                               {"LIST", "adtl" + SubChunk("labl", U32(1) + "A\0"s)},
                               {"levl", LevlContent(120, "stamp", {})},
                               {"iXML", "<x/>"}}));
  // Nine chunks go in and six pages come out: "fmt ", "data" and "PAD " get none. "iXML" has no
  // kind of its own here and ends up as Other.
  std::vector<PageKind> kinds;
  for (const auto& page : report.pages) kinds.push_back(page.kind);
  EXPECT_EQ(kinds, (std::vector<PageKind>{PageKind::Bext, PageKind::Fact, PageKind::Cue,
                                          PageKind::List, PageKind::Levl, PageKind::Other}));
  // The sizes are content lengths without the 8-byte chunk header. The cue chunk has 4 bytes of
  // count and 2 points of 24 bytes, which makes 52. The list has 4 bytes of type, 8 of sub-chunk
  // header, 4 of identifier and 2 of text, which makes 18.
  EXPECT_EQ(report.overview.summary,
            "Anzahl der Chunks = \t6\r\n"
            "\r\nChunk 1\tChunkType = \tbext\t\tSize\t602"
            "\r\nChunk 2\tChunkType = \tfact\t\tSize\t4"
            "\r\nChunk 3\tChunkType = \tcue \t\tSize\t52"
            "\r\nChunk 4\tChunkType = \tLIST\t\tSize\t18"
            "\r\nChunk 5\tChunkType = \tlevl\t\tSize\t120"
            "\r\nChunk 6\tChunkType = \tiXML\t\tSize\t4");
  EXPECT_EQ(report.cuePointCount, 2u);
  // The "fact" page shows the reader's line for the second chunk.
  EXPECT_EQ(report.pages[1].memo, lines.at(1));
  // The content is the four bytes 3, 0, 0, 0, and each shows as a blank.
  EXPECT_EQ(report.pages[1].memo, "fact\t    \r"s);
}

// Six INFO entries of odd and even length, each with its pad byte.
std::string SixInfoEntries() {
  std::string list = "INFO";
  for (const auto& [id, text] :
       std::vector<std::pair<std::string, std::string>>{{"INAM", "Take 7\0"s},
                                                        {"IART", "Ann\0"s},
                                                        {"ICOP", "(C) nobody\0"s},
                                                        {"ICRD", "2024-05-06\0"s},
                                                        {"ISFT", "Lavf60.3.100\0"s},
                                                        {"ICMT", "Probe\0"s}}) {
    list += SubChunk(id, text);
    // The pad byte follows the content but is not part of the stated sub-chunk length. "Take 7"
    // with its NUL is 7 bytes and gets one, "Ann" with its NUL is 4 and gets none.
    if (text.size() % 2 == 1) list += '\0';
  }
  return list;
}

TEST_F(ReportTest, ShowsAChunkCutOffAtTheEndWithWhatIsThereAndSaysItIsCut) {
  const std::string list = SixInfoEntries();
  // The list holds 108 bytes: 4 of type, 6 headers of 8, 52 of text and 4 pad bytes. The header
  // therefore announces 148, which is 40 more than the file has.
  const auto announced = static_cast<std::uint32_t>(list.size() + 40);
  const std::string hint = "  (abgeschnitten: " + std::to_string(list.size()) + " von " +
                           std::to_string(announced) + " Bytes vorhanden)";
  struct Case {
    std::string what;
    // A third value in a chunk is the length written to its header in place of the content's real
    // size.
    std::vector<Chunk> chunks;
    std::string summary;
  };
  const Case cases[] = {
      {"only the cut chunk",
       {{"fmt ", FmtContent(2, 44100, 16)},
        {"data", Samples16({1, 2, 3, 4})},
        {"LIST", list, announced}},
       "Anzahl der Chunks = \t1\r\n\r\nChunk 1\tChunkType = \tLIST\t\tSize\t" +
           std::to_string(announced) + hint},
      {"after a chained chunk",
       {{"fmt ", FmtContent(2, 44100, 16)},
        {"fact", U32(2)},
        {"data", Samples16({1, 2, 3, 4})},
        {"LIST", list, announced}},
       "Anzahl der Chunks = \t2\r\n\r\nChunk 1\tChunkType = \tfact\t\tSize\t4"
       "\r\nChunk 2\tChunkType = \tLIST\t\tSize\t" +
           std::to_string(announced) + hint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PropertiesReport report = ReadAndReport(RiffImage(c.chunks));
    // Edits write the chain: the cut chunk stays out of it.
    EXPECT_EQ(W.ChunkCount, c.chunks.size() - 3);
    EXPECT_EQ(report.overview.summary, c.summary);
    // Only "fmt " and "data" go without a page, so the cut chunk has one although the chain does
    // not count it: 3 chunks give 1 page, 4 give 2. The check must be fatal because back() on an
    // empty vector is undefined.
    ASSERT_EQ(report.pages.size(), c.chunks.size() - 2);
    const properties::ChunkPage& cut = report.pages.back();
    EXPECT_EQ(cut.caption, "LIST");
    EXPECT_EQ(cut.header, "LIST-Chunk    Länge = " + std::to_string(announced) + " Bytes" + hint);
    // All six entries lie within the bytes that are there, so none is lost to the cut. The texts
    // appear without their NUL and pad bytes, and only the first entry's ID carries the column
    // note.
    EXPECT_EQ(Cells(*cut.grid), (Rows{{"INFO", "",
                                       "adtl = associated data list,  info = text "
                                       "information about copyright, authorship, etc."},
                                      {"INAM  (sub-chunk ID)", "", "Take 7"},
                                      {"IART", "", "Ann"},
                                      {"ICOP", "", "(C) nobody"},
                                      {"ICRD", "", "2024-05-06"},
                                      {"ISFT", "", "Lavf60.3.100"},
                                      {"ICMT", "", "Probe"}}));
  }

  // The next file read has no cut chunk, and its report none either.
  EXPECT_TRUE(ReadAndReport(PcmFile(1, {1, 2})).pages.empty());
}

// "ds64" stands first in the file and on the pages; the sizes it gives run past 32 bits.
TEST_F(ReportTest, AnRf64FileShowsDs64FirstWithItsSizes) {
  // Above 4294967295, the largest value a 32-bit length field can hold.
  const std::uint64_t riff = 5000000000ULL;
  // In RF64 files this value in a 32-bit length field means that the real size is found in "ds64".
  const std::uint32_t unset = 0xFFFFFFFF;
  const std::string fmt = FmtContent(2, 44100, 16);
  const std::string samples = Samples16({1, 2, 3, 4});
  struct Case {
    std::string what;
    std::string image;
    std::string summary;
    std::string ds64Header;
    Rows ds64Cells;
    std::vector<std::string> captions;  // of every page
  };
  // The ds64 content is 28 bytes of fixed fields plus 12 for a table entry, hence 40. In the first
  // case the stated file length is the RIFF size plus its 8-byte header, 5000000008, against 12 +
  // 48 + 24 + 12 + 16 = 112 bytes present. In the last case 12 bytes hold riffSize whole and half
  // of dataSize, yet all four cells stay blank, and "data" runs to the end of the file.
  const std::vector<Case> cases = {
      {"a table entry",
       Rf64Image({{"ds64", Ds64Content(riff, 8, 2, {{"LIST", 4}})},
                  {"fmt ", fmt},
                  {"LIST", "INFO", unset},
                  {"data", samples, unset}}),
       "Anzahl der Chunks = \t2\r\n\r\nChunk 1\tChunkType = \tds64\t\tSize\t40"
       "\r\nChunk 2\tChunkType = \tLIST\t\tSize\t4"
       // What the reader read past comes below the chunks.
       "\r\n\r\nLaut RIFF-Kopf ist die Datei 5000000008 Bytes lang, sie hat aber nur 112 Bytes.",
       "ds64-Chunk    Länge = 40 Bytes",
       {{"riffSize", "5000000000"},
        {"dataSize", "8"},
        {"sampleCount", "2"},
        {"tableLength", "1"},
        {"chunkSize LIST", "4"}},
       {"ds64", "LIST"}},
      {"BW64 with a chunk past the end of the file",
       Rf64Image({{"ds64", Ds64Content(riff, 8, 2, {{"LIST", 6000000000ULL}})},
                  {"fmt ", fmt},
                  {"data", samples, unset},
                  {"LIST", "INFO", unset}},
                 "BW64"),
       "Anzahl der Chunks = \t2\r\n\r\nChunk 1\tChunkType = \tds64\t\tSize\t40"
       "\r\nChunk 2\tChunkType = \tLIST\t\tSize\t6000000000"
       "  (abgeschnitten: 4 von 6000000000 Bytes vorhanden)",
       "ds64-Chunk    Länge = 40 Bytes",
       {{"riffSize", "5000000000"},
        {"dataSize", "8"},
        {"sampleCount", "2"},
        {"tableLength", "1"},
        {"chunkSize LIST", "6000000000"}},
       {"ds64", "LIST"}},
      {"ds64 cut before its sizes",
       Rf64Image({{"ds64", Ds64Content(riff, 8, 2).substr(0, 12)},
                  {"fmt ", fmt},
                  {"data", samples, unset}}),
       "Anzahl der Chunks = \t1\r\n\r\nChunk 1\tChunkType = \tds64\t\tSize\t12\r\n\r\n"
       "Der \"data\"-Chunk nennt keine Länge; als Samples gilt alles bis zum Dateiende: 8 Bytes.",
       "ds64-Chunk    Länge = 12 Bytes",
       {{"riffSize", ""}, {"dataSize", ""}, {"sampleCount", ""}, {"tableLength", ""}},
       {"ds64"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PropertiesReport report = ReadAndReport(c.image);
    EXPECT_EQ(report.overview.summary, c.summary);
    std::vector<std::string> captions;
    for (const properties::ChunkPage& page : report.pages) captions.push_back(page.caption);
    EXPECT_EQ(captions, c.captions);
    // Fatal, because front() needs at least one page.
    ASSERT_FALSE(report.pages.empty());
    const properties::ChunkPage& ds64 = report.pages.front();
    EXPECT_EQ(ds64.kind, PageKind::Ds64);
    EXPECT_EQ(ds64.header, c.ds64Header);
    EXPECT_EQ(ds64.labels, std::vector<std::string>{"ds64"});
    ASSERT_TRUE(ds64.grid);
    EXPECT_EQ(Cells(*ds64.grid), c.ds64Cells);
  }
  EXPECT_TRUE(ReadAndReport(PcmFile(1, {1, 2})).pages.empty()) << "no ds64 of the file before";
}

TEST_F(ReportTest, ACutChunkShowsTheBytesThatAreThereOnItsPage) {
  // The header announces 12 bytes, but only 6 follow: the value 7 in four bytes and two more.
  const PropertiesReport report = ReadAndReport(RiffImage(
      {{"fmt ", FmtContent(1, 8000, 16)}, {"data", ""}, {"fact", U32(7) + "\x01\x02"s, 12}}));
  ASSERT_EQ(report.pages.size(), 1u);
  EXPECT_EQ(report.pages[0].header,
            "fact-Chunk    Länge = 12 Bytes  (abgeschnitten: 6 von 12 "
            "Bytes vorhanden)");
  // Only whole 4-byte values make a row, so the two bytes left over show up in the memo alone.
  EXPECT_EQ(Cells(*report.pages[0].grid), (Rows{{"Nr", "data"}, {"1", "7"}}));
  EXPECT_EQ(report.pages[0].memo, "fact\t      \r"s);
}

// Cut before their first byte, the pages whose rows are made when shown have none to make
// (the fuzz target found the cue page reading before its content).
TEST_F(ReportTest, CueAndListCutBeforeTheirFirstByteHaveNoRowsToMake) {
  // Builds a file whose last chunk announces 100 bytes and has none, and returns that chunk's
  // page. The report is gone by the time the caller asks the grid for its rows.
  const auto cutPage = [this](const char* id) {
    const PropertiesReport report =
        ReadAndReport(RiffImage({{"fmt ", FmtContent(1, 8000, 16)}, {"data", ""}, {id, "", 100}}));
    EXPECT_EQ(report.pages.size(), 1u);
    // ASSERT macros cannot be used in a function that returns a value, so a wrong page count falls
    // back to an empty page here, and the caller's check of the grid then ends the test.
    return report.pages.empty() ? properties::ChunkPage() : report.pages[0];
  };
  const properties::ChunkPage cue = cutPage("cue ");
  ASSERT_TRUE(cue.grid);
  EXPECT_EQ(cue.grid->RowCount(), 1u) << "the title row alone";
  const properties::ChunkPage list = cutPage("LIST");
  ASSERT_TRUE(list.grid);
  EXPECT_EQ(Cells(*list.grid).size(), 2u) << "the type row and the empty first entry";
  EXPECT_EQ(list.grid->Cell(0, 1), "");
}

TEST_F(ReportTest, CountsTheCuePointsThatAreThere) {
  // The count claims 1000 points, but the content ends after one, at 4 + 24 = 28 bytes.
  const std::string lying = CueContent(1000, {{1, 0, "data", 0, 0, 0}});
  const PropertiesReport report =
      ReadAndReport(RiffImage({{"fmt ", FmtContent(1, 8000, 16)}, {"cue ", lying}, {"data", ""}}));
  EXPECT_EQ(report.cuePointCount, 1u);
  // The title row and the one point that is present.
  EXPECT_EQ(report.pages.at(0).grid->RowCount(), 2u);
}

TEST_F(ReportTest, WalksOnlyAsManyChunksAsTheRecordCounts) {
  // Read for its effect on the record; the report of both chunks is dropped.
  ReadAndReport(
      RiffImage({{"fmt ", FmtContent(1, 8000, 16)}, {"abcd", "1"}, {"efgh", "2"}, {"data", ""}}));
  // Lowered from 2 by hand, so the walk must stop after "abcd" although "efgh" was read as well.
  W.ChunkCount = 1;
  lines.clear();  // a record without lines still gets its pages
  const PropertiesReport report = BuildPropertiesReport(W);
  ASSERT_EQ(report.pages.size(), 1u);
  EXPECT_EQ(report.pages[0].caption, "abcd");
}

}  // namespace
