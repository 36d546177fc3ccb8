// The reader: what a record holds after reading files good and bad, and every box shown.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/io_status.h"
#include "platform/recording_sink.h"
#include "wavefile/chunk_chain.h"
#include "wavefile/extract.h"
#include "wavefile/reader.h"
#include "wavefile/split.h"
#include "wavefile/strip_silence.h"
#include "wavefile/wave_builder.h"
#include "wavefile/wave_fixture.h"
#include "wavefile/wave_text.h"

using namespace testing_support;
using platform::BoxKind;
using platform::RecordedBox;

namespace {

std::string Bext(const std::string& description, const std::string& history = "") {
  std::string content = description;
  content.resize(602, '\0');
  return content + history;
}

const std::string kFmt = FmtContent(2, 44100, 16);

class ReaderTest : public WaveTest {};

TEST_F(ReaderTest, MinimalFileHasNoSamplesAndNoChain) {
  Put("min.wav", RiffImage({{"fmt ", kFmt}, {"data", ""}}));
  EXPECT_EQ(ReadWaveFile(W), 0);
  EXPECT_EQ(W.FileSize, 44u);
  EXPECT_EQ(W.DataBlockSize, 0u);
  EXPECT_EQ(W.DataOffset, 44u);
  EXPECT_EQ(W.ChunkChain, nullptr);
  EXPECT_EQ(W.ChunkCount, 0u);
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(sink.Boxes().empty());
  EXPECT_FALSE(W.f.IsOpen());
}

TEST_F(ReaderTest, ChainsEveryChunkButFmtAndDataInFileOrder) {
  const std::string samples = Samples16({1, -2, 3, -4});
  Put("take7.wav", RiffImage({{"fmt ", kFmt},
                              {"bext", Bext("Interview\x01")},
                              {"fact", ""},
                              {"data", samples},
                              {"LIST", "INFOISFT" + U32(5) + std::string("Sonv\0", 5)}}));
  EXPECT_EQ(ReadWaveFile(W), 0);
  EXPECT_EQ(W.Hdr.wFormatTag, 1);
  EXPECT_EQ(W.Hdr.nChannels, 2);
  EXPECT_EQ(W.Hdr.nSamplesPerSec, 44100u);
  EXPECT_EQ(W.Hdr.nBlockAlign, 4);
  EXPECT_EQ(W.Hdr.wBitsPerSample, 16);
  EXPECT_TRUE(W.IsPCM);
  EXPECT_EQ(W.DataBlockSize, 8u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data()), 8), samples);
  EXPECT_EQ(buffer[8], 0xEE) << "bytes past the sample data stay as they were";

  ASSERT_EQ(W.ChunkCount, 2u);
  pChunk first = FirstpChunk(W.ChunkChain);
  EXPECT_EQ(ChunkIdToText(first->ID), "bext");
  EXPECT_EQ(first->Size, 602u);
  EXPECT_EQ(first->Next, W.ChunkChain);
  EXPECT_EQ(ChunkIdToText(W.ChunkChain->ID), "LIST");
  EXPECT_EQ(W.ChunkChain->Prev, first);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(GetBextChunk(W.ChunkChain)), 9), "Interview");

  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 16), "bext\tInterview  ");
  EXPECT_EQ(lines[0].back(), '\r');
  EXPECT_EQ(lines[0].size(), 4 + 1 + 602 + 1u);
  EXPECT_EQ(lines[1], "LIST\tINFOISFT    Sonv \r");
  EXPECT_TRUE(sink.Boxes().empty());
}

TEST_F(ReaderTest, SecondReadReplacesChainAndLines) {
  Put("a.wav", RiffImage({{"fmt ", kFmt}, {"LIST", "INFO"}, {"cue ", U32(0)}, {"data", ""}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  ASSERT_EQ(W.ChunkCount, 2u);
  Put("b.wav", RiffImage({{"fmt ", kFmt}, {"data", ""}, {"junk", "xy"}}));
  EXPECT_EQ(ReadWaveFile(W), 0);
  EXPECT_EQ(W.ChunkCount, 1u);
  EXPECT_EQ(FirstpChunk(W.ChunkChain), W.ChunkChain);
  EXPECT_EQ(lines, (ChunkLineList{"junk\txy\r"}));
}

TEST_F(ReaderTest, DataLongerThanFileIsCutAtTheEnd) {
  Put("cut.wav", RiffImage({{"fmt ", kFmt}, {"data", std::string(5000, '\x01'), 1000000}}));
  EXPECT_EQ(ReadWaveFile(W), 0);
  EXPECT_EQ(W.DataBlockSize, 5000u);
  EXPECT_TRUE(sink.Boxes().empty());
}

// A chunk cut off at the end, as an interrupted program leaves it: the samples and the
// chunks before it are read, the cut chunk is left out.
TEST_F(ReaderTest, OtherChunkCutAtTheEndIsLeftOut) {
  const std::string samples = Samples16({5, 6, 7, 8});
  Put("cut.wav", RiffImage({{"fmt ", kFmt},
                            {"bext", Bext("x")},
                            {"data", samples},
                            {"LIST", "INFOISFT", 0xFFFFFFF0}}));
  EXPECT_EQ(ReadWaveFile(W), 0);
  EXPECT_EQ(W.ChunkCount, 1u);
  EXPECT_EQ(ChunkIdToText(W.ChunkChain->ID), "bext");
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(W.DataBlockSize, 8u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data()), 8), samples);
  EXPECT_TRUE(sink.Boxes().empty());

  DebugMode = true;
  EXPECT_EQ(ReadWaveFile(W), 0);
  EXPECT_EQ(sink.Texts().back(),
            "File is possibly corrupted:\r\"LIST\" runs past the end of the file: 4294967280 > 8");
}

TEST_F(ReaderTest, FormatChunkVariants) {
  struct Case {
    const char* name;
    std::string fmt;
    int result;
    std::uint16_t cbSize;
    std::vector<std::string> debugTexts;
  };
  const std::vector<Case> cases = {
      {"16 bytes", FmtContent(1, 8000, 16), 0, 0, {}},
      {"18 bytes, cbSize 22",
       FmtContent(1, 8000, 16) + U16(22),
       0,
       22,
       {"File is possibly corrupted:\rTemporary Offset <> 18"}},
      {"18 bytes, cbSize 0", FmtContent(1, 8000, 16) + U16(0), 0, 0, {}},
      {"12 bytes",
       FmtContent(1, 8000, 16).substr(0, 12),
       -1,
       0,
       {"File is possibly corrupted:\rFMT-Blocksize too small = 12",
        "function ReadWaveFile\r\rSorry, this File is corrupted !\r"
        "Please choose other files for loading !"}},
      {"tag 3",
       FmtContent(1, 8000, 32, 3),
       0,
       0,
       {"File is possibly corrupted:\rW.Hdr.wFormatTag <> 1 or 2 = 3"}},
  };
  DebugMode = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sink.Clear();
    Put("f.wav", RiffImage({{"fmt ", c.fmt}, {"data", std::string(4, '\0')}}));
    EXPECT_EQ(ReadWaveFile(W), c.result);
    if (c.result == 0) {
      EXPECT_EQ(W.Hdr.cbSize, c.cbSize);
    }
    EXPECT_EQ(sink.Texts(), c.debugTexts);
  }
}

TEST_F(ReaderTest, ExtensibleFormatKeepsItsExtension) {
  Put("ext.wav", RiffImage({{"fmt ", ExtensibleFmtContent(6, 48000, 16, 0x3F)},
                            {"data", std::string(12, '\0')}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  EXPECT_EQ(W.Hdr.wFormatTag, 0xFFFE);
  EXPECT_EQ(W.Hdr.cbSize, 22);
  ASSERT_EQ(W.FmtExtension.size(), 22u);
  EXPECT_EQ(W.FmtExtension[2], 0x3F) << "channel mask";
  EXPECT_TRUE(W.IsPCM) << "integer PCM sub-format";

  Put("float.wav", RiffImage({{"fmt ", ExtensibleFmtContent(2, 48000, 32, 3, 3)},
                              {"data", std::string(8, '\0')}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  EXPECT_FALSE(W.IsPCM) << "float sub-format";

  Put("plain.wav", RiffImage({{"fmt ", FmtContent(1, 8000, 16)}, {"data", ""}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  EXPECT_TRUE(W.FmtExtension.empty()) << "a new file does not inherit an old extension";
}

// Of two "data" chunks the first holds the samples, as sox reads it; the second is
// skipped, and DebugMode says so.
TEST_F(ReaderTest, EmptyChunksTwoDataChunksAndTrailingGarbage) {
  Put("odd.wav", RiffImage({{"fmt ", kFmt},
                            {"fact", ""},
                            {"data", std::string(8, '\x01')},
                            {"LIST", "INFO"},
                            {"data", std::string(4, '\x02')}}) +
                     "xyz");
  for (const bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "DebugMode" : "no DebugMode");
    sink.Clear();
    DebugMode = debug;
    EXPECT_EQ(ReadWaveFile(W), 0);
    EXPECT_EQ(W.ChunkCount, 1u) << "only the LIST chunk is chained";
    EXPECT_EQ(lines, (ChunkLineList{"LIST\tINFO\r"}));
    EXPECT_EQ(W.DataBlockSize, 8u);
    EXPECT_EQ(W.DataOffset, 12u + 24 + 8 + 8);
    EXPECT_EQ(buffer[0], 0x01);
    EXPECT_EQ(buffer[7], 0x01);
    EXPECT_EQ(buffer[8], 0xEE) << "nothing of the second chunk";
    const std::string skipped =
        "File is possibly corrupted:\rsecond \"data\" chunk skipped: 4 Bytes at offset 80\r"
        "the samples are those of the first one (8 Bytes at offset 52)";
    // DebugMode also notes the garbage behind the RIFF length.
    const std::vector<std::string> texts = sink.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), skipped), debug ? 1 : 0);
    if (!debug) {
      EXPECT_TRUE(texts.empty());
    }
  }
}

TEST_F(ReaderTest, ReadsFilesWithRiffPadBytes) {
  // An odd coding history, padded as most writers do, followed by more chunks.
  const std::string history = "A=PCM,F=48000,W=24,M=stereo\r\n";  // 29 bytes
  Put("padded.wav", RiffImage({{"fmt ", kFmt},
                               {"bext", Bext("pad", history)},
                               {"LIST", "INFOx"},
                               {"data", Samples16({7, 8})},
                               {"junk", "abc"}},
                              /*pad=*/true));
  EXPECT_EQ(ReadWaveFile(W), 0);
  EXPECT_EQ(W.ChunkCount, 3u);
  EXPECT_EQ(ChunkIdToText(FirstpChunk(W.ChunkChain)->Next->ID), "LIST");
  EXPECT_EQ(FirstpChunk(W.ChunkChain)->Next->Size, 5u);
  EXPECT_EQ(ChunkIdToText(W.ChunkChain->ID), "junk");
  EXPECT_EQ(W.DataBlockSize, 4u);
  EXPECT_EQ(buffer[0], 7);

  // The same chunks without pad bytes still read as before.
  Put("unpadded.wav", RiffImage({{"fmt ", kFmt},
                                 {"bext", Bext("pad", history)},
                                 {"LIST", "INFOx"},
                                 {"data", Samples16({7, 8})}}));
  EXPECT_EQ(ReadWaveFile(W), 0);
  EXPECT_EQ(W.ChunkCount, 2u);
  EXPECT_EQ(W.DataBlockSize, 4u);
}

// A file too short for the RIFF header is a failure, and nothing of the file read before
// stays in the record.
TEST_F(ReaderTest, ShortOrForeignHeaderIsReportedAndReadOn) {
  for (const std::string& image : {std::string(), std::string("RIFF\x04"), std::string(11, 'R')}) {
    SCOPED_TRACE(image.size());
    Put("good.wav", RiffImage({{"fmt ", kFmt}, {"LIST", "INFO"}, {"data", std::string(8, 1)}}));
    ASSERT_EQ(ReadWaveFile(W), 0);
    sink.Clear();
    Put("short.wav", image);
    EXPECT_EQ(ReadWaveFile(W), platform::kIoShortRead);
    EXPECT_EQ(sink.Boxes(),
              (std::vector<RecordedBox>{
                  {BoxKind::Warning, IoBox("function ReadWaveFile", "102 BlockRead", 100), ""}}));
    EXPECT_EQ(W.ChunkChain, nullptr);
    EXPECT_EQ(W.ChunkCount, 0u);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(W.DataBlockSize, 0u);
    EXPECT_EQ(W.Hdr.nChannels, 0);
    EXPECT_FALSE(W.IsPCM);
    EXPECT_EQ(W.FileSize, image.size());
    EXPECT_FALSE(W.f.IsOpen());
  }

  sink.Clear();
  DebugMode = true;
  std::string image = RiffImage({{"fmt ", kFmt}, {"data", ""}});
  image.replace(0, 4, "RIFX");
  image.replace(8, 4, "AVI ");
  image[4] = 0;
  Put("foreign.wav", image);
  EXPECT_EQ(ReadWaveFile(W), 0);
  EXPECT_EQ(sink.Texts(),
            (std::vector<std::string>{
                "File is possibly corrupted:\r\"RIFF\" missing",
                "File is possibly corrupted:\rWrong Offset to EOF: \r\r FileSize: 44\r Offset+8: 8",
                "File is possibly corrupted:\r\"WAVE\" missing"}));
  EXPECT_EQ(W.DataOffset, 44u) << "the chunk scan still runs from offset 12";
}

// Without "fmt " a file has no format: nothing of the file read before may stand in for
// it, and no edit writes files from it.
TEST_F(ReaderTest, FileWithoutFormatChunkHasNoFormat) {
  Put("ext.wav", RiffImage({{"fmt ", ExtensibleFmtContent(4, 48000, 16, 0x33)},
                            {"data", std::string(16, '\0')}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  Put("nofmt.wav", RiffImage({{"data", Samples16(DistinctSamples(400))}}));
  EXPECT_EQ(ReadWaveFile(W), 0);
  EXPECT_TRUE(sink.Boxes().empty());
  EXPECT_FALSE(W.IsPCM);
  EXPECT_EQ(W.Hdr.wFormatTag, 0);
  EXPECT_EQ(W.Hdr.nChannels, 0);
  EXPECT_EQ(W.Hdr.nBlockAlign, 0);
  EXPECT_EQ(W.Hdr.wBitsPerSample, 0);
  EXPECT_TRUE(W.FmtExtension.empty());
  EXPECT_EQ(W.DataBlockSize, 800u);

  const std::string refusal =
      "Das Format der Datei  \"C:\\nofmt.wav\"  ist unbekannt (kein gültiger \"fmt \"-Chunk):\r"
      "sie wird nicht bearbeitet.";
  const std::string source = Get("nofmt.wav");
  EXPECT_EQ(SplitWaveFile(W, 10), -1);
  EXPECT_EQ(StripSilence(W, 24), -1);
  EXPECT_EQ(WFextractClosedMultichannelFileToMono(W), -1);
  EXPECT_EQ(sink.Texts(), (std::vector<std::string>{refusal, refusal, refusal}));
  EXPECT_EQ(FolderContent(drive.native()), (std::vector<std::string>{"ext.wav", "nofmt.wav"}));
  EXPECT_EQ(Get("nofmt.wav"), source);
}

// Pad bytes are guessed from the headers around them; a cut "data" chunk, whose length
// runs past the end, must not spoil the guess either way.
TEST_F(ReaderTest, PadByteGuessBeforeACutDataChunk) {
  // 1,000,000 is 40 42 0F 00: a byte later, "ata@" with a short length looks like a header.
  const std::string samples(6000, '\0');
  for (const bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "padded" : "unpadded");
    Put("cut.wav", RiffImage({{"fmt ", kFmt}, {"note", "odd"}, {"data", samples, 1000000}}, pad));
    EXPECT_EQ(ReadWaveFile(W), 0);
    EXPECT_EQ(W.ChunkCount, 1u);
    EXPECT_EQ(lines, (ChunkLineList{"note\todd\r"}));
    EXPECT_EQ(W.DataOffset, 12u + 24 + 11 + (pad ? 1 : 0) + 8);
    EXPECT_EQ(W.DataBlockSize, samples.size());
    EXPECT_TRUE(sink.Boxes().empty());
  }
}

TEST_F(ReaderTest, UnknownChunkDiagnosticInDebugMode) {
  DebugMode = true;
  Put("u.wav", RiffImage({{"fmt ", kFmt}, {"ixml", "<a/>"}, {"LIST", "INFO"}, {"data", ""}}));
  EXPECT_EQ(ReadWaveFile(W), 0);
  EXPECT_EQ(sink.Texts(), (std::vector<std::string>{
                              "unknown chunk found:\r\r4\t\t= dTempOffset \r$6C6D7869\t = ixml\r"
                              "$00000004\t = Länge des Chunks"}));
}

TEST_F(ReaderTest, OpenFailureKeepsThePreviousFile) {
  Put("good.wav", RiffImage({{"fmt ", kFmt}, {"LIST", "INFO"}, {"data", std::string(8, 1)}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  W.FileName = drive.path("missing.wav");
  EXPECT_EQ(ReadWaveFile(W), 2);
  EXPECT_EQ(
      sink.Boxes(),
      (std::vector<RecordedBox>{
          {BoxKind::Warning, IoBox("function ReadWaveFile", "WaveFile IOerror 101 Reset", 2), ""},
          {BoxKind::Warning, "Error on OPEN (Code 2)", ""}}));
  EXPECT_EQ(W.ChunkCount, 1u);
  EXPECT_EQ(W.DataBlockSize, 8u);
  EXPECT_EQ(W.Hdr.nChannels, 2);

  sink.Clear();
  W.FileName = "C:\\no folder\\x.wav";
  EXPECT_EQ(ReadWaveFile(W), 3);
  EXPECT_EQ(sink.Texts().back(), "Error on OPEN (Code 3)");
}

TEST_F(ReaderTest, RefusesFilesOfFourGibibytesAndMore) {
  Put("good.wav", RiffImage({{"fmt ", kFmt}, {"data", std::string(8, 1)}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  Put("huge.wav", RiffImage({{"fmt ", kFmt}, {"data", ""}}));
  ASSERT_EQ(truncate(drive.nativePath("huge.wav").c_str(), 0x100000000LL), 0);
  EXPECT_EQ(ReadWaveFile(W), 223);
  EXPECT_EQ(sink.Texts(), (std::vector<std::string>{
                              "Die Datei \"C:\\huge.wav\" ist 4294967296 Bytes groß.\r"
                              "Sonivue liest nur WAVE-Dateien unter 4 GiB (4294967296 Bytes)."}));
  EXPECT_EQ(W.FileSize, 52u);
  EXPECT_EQ(W.DataBlockSize, 8u);
  EXPECT_FALSE(W.f.IsOpen());
}

TEST_F(ReaderTest, MissingSampleBufferIsAnInternalError) {
  W.DataBuffer = nullptr;
  Put("a.wav", RiffImage({{"fmt ", kFmt}, {"data", "abcd"}}));
  EXPECT_EQ(ReadWaveFile(W), -1);
  EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"Internal Error:\rPointer is NIL"}));
}

class ReloadTest : public WaveTest {
 protected:
  void SetUp() override {
    std::vector<std::int16_t> samples(3000);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i);
    Put("r.wav", PcmFile(2, samples));  // 1500 frames of 4 bytes
    ASSERT_EQ(ReadWaveFile(W), 0);
  }
  std::int16_t SampleAt(std::size_t index) const {
    return static_cast<std::int16_t>(buffer[2 * index] | (buffer[2 * index + 1] << 8));
  }
};

TEST_F(ReloadTest, LastPageIsReadToTheEndAndZeroFilled) {
  // Page 2 of a 500-frame-wide view starts at frame 1000: 500 frames, 2000 bytes left.
  EXPECT_EQ(ReloadWaveData(W, 2, 500), 0);
  EXPECT_EQ(SampleAt(0), 2000);
  EXPECT_EQ(SampleAt(999), 2999);
  EXPECT_EQ(SampleAt(1000), 0);
  EXPECT_EQ(buffer[4095], 0);
  EXPECT_TRUE(sink.Boxes().empty());
  EXPECT_FALSE(W.f.IsOpen());
}

TEST_F(ReloadTest, ChangedOrMissingFileIsReported) {
  WriteNative(drive.nativePath("r.wav"), Get("r.wav") + "more");
  buffer[0] = 0x55;
  EXPECT_EQ(ReloadWaveData(W, 0, 500), -1);
  EXPECT_EQ(buffer[0], 0x55) << "buffer untouched";
  EXPECT_EQ(sink.Boxes(),
            (std::vector<RecordedBox>{
                {BoxKind::Warning,
                 "Error on RELOAD FILESIZE:\ranother application has changed this file", ""}}));

  sink.Clear();
  unlink(drive.nativePath("r.wav").c_str());
  EXPECT_EQ(ReloadWaveData(W, 0, 500), 2);
  EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"Error on RELOAD OPEN (Code 2)"}));

  W.FileName.clear();
  EXPECT_EQ(ReloadWaveData(W, 0, 500), -1);
}

}  // namespace
