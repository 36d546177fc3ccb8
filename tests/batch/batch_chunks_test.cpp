// sonivue-batch edits of files whose chunks state facts about their samples: the outputs
// say only what is true of them, peers read them cleanly, and a line names what went.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "batch/batch_files.h"
#include "batch/batch_run.h"
#include "wavefile/peer_check.h"
#include "wavefile/wave_fixture.h"

namespace testing_support {
namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The rows "channel position value" of the "PEAK" chunk as sndfile-info prints them.
std::vector<std::string> PeakRows(const std::string& info) {
  std::vector<std::string> rows;
  const std::regex row(R"(\n +(\d+) +(\d+) +([0-9.e+-]+)(?=\n))");
  for (auto it = std::sregex_iterator(info.begin(), info.end(), row); it != std::sregex_iterator();
       ++it)
    rows.push_back((*it)[2].str() + " " + (*it)[3].str());
  return rows;
}

// A float take as libsndfile writes it (with "fact" and "PEAK"), pulled apart: each mono
// file opens in libsndfile and gives its own channel's peak.
TEST(BatchChunksTest, ExtractOfALibsndfileFloatTakeGivesMonoFilesItOpens) {
  SKIP_WITHOUT_PEERS();
  TempFolder folder;
  std::vector<std::int16_t> samples(3 * 2000, 100);
  samples[3 * 300 + 0] = 20000;
  samples[3 * 1500 + 1] = -30000;
  samples[3 * 1999 + 2] = 10000;
  const std::string pcm = folder.Put("pcm.wav", PcmFile(3, samples, 48000));
  const std::string path = folder / "take.wav";
  ASSERT_EQ(RunCommand("sndfile-convert -float32 '" + pcm + "' '" + path + "'"), "");
  const std::vector<std::string> sourceRows = PeakRows(RunCommand("sndfile-info '" + path + "'"));
  // Each channel's peak where it stands (libsndfile scales the values as it converts).
  ASSERT_EQ(sourceRows.size(), 3u);
  EXPECT_TRUE(sourceRows[0].starts_with("300 ") && sourceRows[1].starts_with("1500 ") &&
              sourceRows[2].starts_with("1999 "))
      << testing::PrintToString(sourceRows);

  const BatchResult result = RunBatch({"extract", path});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  for (int channel = 1; channel <= 3; ++channel) {
    const std::string mono = folder / ("take" + std::to_string(channel) + ".wav");
    SCOPED_TRACE(mono);
    const std::string info = RunCommand("sndfile-info '" + mono + "'");
    EXPECT_EQ(PeakRows(info), (std::vector<std::string>{sourceRows[channel - 1]})) << info;
    ExpectPeersRead(mono,
                    {1, 48000, 2000, true, {"25-bit", "32-bit Floating Point PCM", 0x00010006}});
  }
}

// A strip of a file with BWF MetaEdit's checksum and a marker in its quiet tail: the file is
// stripped, and the line says what it lost.
TEST(BatchChunksTest, StripNamesTheChecksumAndTheMarkerItLeftOut) {
  TempFolder folder;
  const std::string quiet = QuietEndsFile(1, 30000);
  const std::string path = folder.Put(
      "take.wav", RiffImage({{"fmt ", FmtContent(1, 8000, 16)},
                             {"MD5 ", "0123456789abcdef"},
                             {"cue ", CueChunkContent({CueRecord(1, 15000), CueRecord(2, 29000)})},
                             {"data", DataChunkOf(quiet)}}));

  const BatchResult result = RunBatch({"strip", path});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(
      result.ErrLines(),
      (std::vector<std::string>{path + ": Meldung: Nicht übernommen: MD5 (Prüfsumme passt nicht "
                                       "mehr), 1 Marker im abgeschnittenen Ende"}));
  const std::string stripped = ReadNative(path);
  EXPECT_EQ(ChunkContentOf(stripped, "MD5 "), std::nullopt);
  EXPECT_LT(DataChunkOf(stripped).size(), DataChunkOf(quiet).size());
}

// Extraction of a file without samples used to write empty mono files and succeed.
TEST(BatchChunksTest, ExtractOfAFileWithoutDataFailsAndWritesNothing) {
  TempFolder folder;
  const std::string path =
      folder.Put("empty.wav", RiffImage({{"fmt ", FmtContent(4, 48000, 24)}, {"LIST", "INFO"}}));
  const BatchResult result = RunBatch({"extract", path});
  EXPECT_EQ(result.status, 1);
  ASSERT_EQ(result.ErrLines().size(), 1u) << result.err;
  EXPECT_TRUE(Contains(result.ErrLines()[0], "sie hat keinen \"data\"-Chunk")) << result.err;
  EXPECT_FALSE(NativeExists(folder / "empty1.wav"));
}

}  // namespace
}  // namespace testing_support
