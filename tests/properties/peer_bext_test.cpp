// Broadcast Wave files written by libsndfile's sndfile-metadata-set, read by our reader
// and reported: the report must agree with what another program wrote.
#include <gtest/gtest.h>

#include <string>

#include "properties/report.h"
#include "report_fixtures.h"
#include "wavefile/reader.h"
#include "wavefile/wave_builder.h"
#include "wavefile/wave_fixture.h"

namespace {

using properties::ChunkPage;
using properties::PageKind;
using properties::PropertiesReport;
using namespace testing_support;

// Runs libsndfile's command line tool over a file of our own and reads the result back into W.
// PeerFile takes a test's options through that whole path and returns the finished report, so the
// tests only compare its pages with the values they passed. W stays filled afterwards, and a test
// may still look into its chunk chain.
class PeerBextTest : public WaveTest {
 public:
  // Writes a plain file, lets the peer add its metadata, and reports the peer's file.
  PropertiesReport PeerFile(const std::string& options) {
    Put("plain.wav", PcmFile(2, DistinctSamples(200)));
    const std::string output =
        RunCommand("sndfile-metadata-set " + options + " '" + drive.nativePath("plain.wav") +
                   "' '" + drive.nativePath("peer.wav") + "'");
    // ASSERT macros need a void function, so a failure here is only recorded and the run goes on.
    // The tool's output is attached because it can tell why the file is absent.
    EXPECT_TRUE(Exists("peer.wav")) << output;
    W.FileName = drive.path("peer.wav");
    EXPECT_EQ(ReadWaveFile(W), 0);
    EXPECT_TRUE(sink.Boxes().empty());
    return properties::BuildPropertiesReport(W);
  }
};

TEST_F(PeerBextTest, ShowsTheFieldsTheDescriptionAndTheCodingHistory) {
  // The shell runs printf, which turns the escapes into real CR LF pairs. The UMID comes back as
  // decimal byte values without separators: U is 85, M is 77, 1 is 49, and the 57 zero bytes
  // filling the 64-byte field give one 0 each.
  const PropertiesReport report = PeerFile(
      "--bext-description \"$(printf 'fUBITS=A\\r\\ndRecorder=X\\r\\nsTitle=Take 7')\" "
      "--bext-originator 'Sonivue Test' --bext-orig-ref REF-42 "
      "--bext-orig-date 2026-12-15 --bext-orig-time 10:39:12 --bext-time-ref 5000000000 "
      "--bext-umid UMID123 --bext-coding-hist 'A=PCM,F=44100,W=16,M=stereo'");
  ASSERT_EQ(report.pages.size(), 1u);
  const ChunkPage& page = report.pages[0];
  EXPECT_EQ(page.kind, PageKind::Bext);
  // The size is taken from the reader because the tool adds its own text to the coding history,
  // which changes the chunk's length.
  EXPECT_EQ(page.header,
            "BWF-Chunk  (bext)    Länge = " + std::to_string(W.ChunkChain->Size) + " Bytes");
  // 5000000000 is 1 * 2^32 + 705032704; libsndfile writes version 2 of the layout.
  EXPECT_EQ(page.fields, (std::vector<std::string>{"Sonivue Test", "REF-42", "2026-12-15",
                                                   "10:39:12", "705032704", "1", "2",
                                                   "85777368495051" + std::string(57, '0')}));
  // The value of fUBITS is shown as a character code, so A becomes 65; the other values stay text.
  ASSERT_TRUE(page.grid);
  EXPECT_EQ(Cells(*page.grid),
            (Rows{{"fUBITS=", "65"}, {"dRecorder=", "X"}, {"sTitle=", "Take 7"}}));
  EXPECT_EQ(page.codingHistory.rfind("A=PCM,F=44100,W=16,M=stereo\r\n", 0), 0u)
      << page.codingHistory;
  EXPECT_NE(page.codingHistory.find("libsndfile"), std::string::npos) << page.codingHistory;
  EXPECT_EQ(page.codingHistory.back(), '\n');
}

TEST_F(PeerBextTest, ShowsAOneLineDescriptionAndEveryInfoEntryWhole) {
  const PropertiesReport report = PeerFile(
      "--bext-description 'Morning take' --str-title 'My Take' --str-artist Mia "
      "--str-copyright '(C) nobody' --str-date 2024-05-06");
  ASSERT_EQ(report.pages.size(), 2u);
  // A description without name=value lines goes into the memo, and the page then has no grid.
  EXPECT_EQ(report.pages[0].memo, "Morning take");
  EXPECT_FALSE(report.pages[0].grid);
  const ChunkPage& list = report.pages[1];
  EXPECT_EQ(list.kind, PageKind::List);
  ASSERT_TRUE(list.grid);
  // As sndfile-info lists them.
  EXPECT_EQ(Cells(*list.grid),
            (Rows{{"INFO", "",
                   "adtl = associated data list,  info = text information about copyright, "
                   "authorship, etc."},
                  {"INAM  (sub-chunk ID)", "", "My Take"},
                  {"ICOP", "", "(C) nobody"},
                  {"IART", "", "Mia"},
                  {"ICRD", "", "2024-05-06"}}));
}

}  // namespace
