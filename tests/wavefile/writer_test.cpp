// The writer: exact bytes of written files, the length fix-up, and what peers read of them.
#include <regex>

#include "platform/bin_file.h"
#include "platform/io_status.h"
#include "wavefile/chunk_chain.h"
#include "wavefile/reader.h"
#include "wavefile/wave_builder.h"
#include "wavefile/wave_fixture.h"
#include "wavefile/writer.h"

using namespace testing_support;

namespace {

class WriterTest : public WaveTest {
 protected:
  // Writes header, the record's chain, an empty data header and `samples`, then closes.
  int WriteFrom(const RWave& source, const std::string& name, const std::string& samples) {
    platform::BinFile out;
    out.Assign(drive.path(name));
    out.Rewrite();
    EXPECT_EQ(WFwriteHeader(out, source.Hdr, source.FmtExtension), 0);
    if (source.ChunkChain) {
      EXPECT_EQ(WFwriteCHUNKchain(out, source.ChunkChain), 0);
    }
    EXPECT_EQ(WFwriteDataCHUNKempty(out), 0);
    out.Write(samples.data(), samples.size());
    return WFcloseFile(out, static_cast<std::uint32_t>(samples.size()));
  }
  std::string Native(const std::string& name) const { return drive.nativePath(name); }
};

std::uint32_t U32At(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8) |
         (static_cast<unsigned char>(bytes[at + 2]) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24);
}

TEST_F(WriterTest, HeaderOnlyFileIs44BytesWithComputedByteRate) {
  WAVEFORMATEX hdr;
  hdr.wFormatTag = 1;
  hdr.nChannels = 2;
  hdr.nSamplesPerSec = 44100;
  hdr.nAvgBytesPerSec = 12345;  // wrong on purpose: the writer computes its own
  hdr.nBlockAlign = 4;
  hdr.wBitsPerSample = 16;
  for (std::uint16_t cbSize : {0, 22}) {
    hdr.cbSize = cbSize;
    RWave source;
    source.Hdr = hdr;
    EXPECT_EQ(WriteFrom(source, "h.wav", ""), 0);
    EXPECT_EQ(Get("h.wav"), RiffImage({{"fmt ", FmtContent(2, 44100, 16)}, {"data", ""}}));
  }
  EXPECT_TRUE(sink.Boxes().empty());
}

// PCM keeps its 16-byte "fmt "; every other plain format carries cbSize 0 after the 16,
// as sox expects of it, and an extension it came with is not written.
TEST_F(WriterTest, FormatsOtherThanPcmCarryCbSize) {
  struct Case {
    const char* what;
    std::uint16_t tag;
    std::uint16_t bits;
    std::string fmt;
  };
  const std::vector<Case> cases = {
      {"PCM", 1, 24, FmtContent(1, 48000, 24)},
      {"float", 3, 32, FmtContent(1, 48000, 32, 3) + U16(0)},
      {"double", 3, 64, FmtContent(1, 48000, 64, 3) + U16(0)},
      {"mu-law", 7, 8, FmtContent(1, 48000, 8, 7) + U16(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RWave source;
    source.Hdr = {c.tag, 1, 48000, 0, static_cast<std::uint16_t>(c.bits / 8), c.bits, 2};
    source.FmtExtension = {0xAB, 0xCD};
    EXPECT_EQ(WriteFrom(source, "h.wav", "abcdefgh"), 0);
    EXPECT_EQ(Get("h.wav"), WrittenImage(c.fmt, {}, "abcdefgh"));
    EXPECT_EQ(WFheaderBytes(source.Hdr, source.FmtExtension), 20 + c.fmt.size());
  }
  EXPECT_TRUE(sink.Boxes().empty());
}

TEST_F(WriterTest, ChainStandsBeforeDataWithPadBytes) {
  std::string bext(602, '\0');
  bext.replace(0, 5, "Szene");
  const std::string list = "INFOICMT" + U32(15) + "ungerade Laenge";  // 27 bytes
  std::string samples(1000, '\0');
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<char>(i * 7);
  Put("src.wav",
      RiffImage(
          {{"fmt ", FmtContent(2, 44100, 16)}, {"bext", bext}, {"data", samples}, {"LIST", list}}));
  ASSERT_EQ(ReadWaveFile(W), 0);

  ASSERT_EQ(WriteFrom(W, "out.wav", samples), 0);
  const std::string out = Get("out.wav");
  EXPECT_EQ(
      out,
      RiffImage(
          {{"fmt ", FmtContent(2, 44100, 16)}, {"bext", bext}, {"LIST", list}, {"data", samples}},
          /*pad=*/true));
  EXPECT_EQ(out.size(), 36u + 610 + 35 + 1 + 8 + 1000);
  EXPECT_EQ(U32At(out, 4), out.size() - 8);
  EXPECT_EQ(U32At(out, 36 + 610 + 36 + 4), 1000u);
}

TEST_F(WriterTest, OddSampleDataGetsAPadByte) {
  Put("src.wav", RiffImage({{"fmt ", FmtContent(1, 8000, 8)}, {"data", "abc"}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  ASSERT_EQ(WriteFrom(W, "odd.wav", "abc"), 0);
  EXPECT_EQ(Get("odd.wav"), RiffImage({{"fmt ", FmtContent(1, 8000, 8)}, {"data", "abc"}},
                                      /*pad=*/true));
}

TEST_F(WriterTest, ExtensibleFormatIsWrittenWithItsExtension) {
  const std::string fmt = ExtensibleFmtContent(6, 48000, 16, 0x3F);
  const std::string samples(6 * 2 * 10, '\x11');
  Put("src.wav", RiffImage({{"fmt ", fmt}, {"data", samples}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  ASSERT_EQ(WriteFrom(W, "ext.wav", samples), 0);
  EXPECT_EQ(Get("ext.wav"), RiffImage({{"fmt ", fmt}, {"data", samples}}));
}

TEST_F(WriterTest, NilChunksAndUnopenedFiles) {
  platform::BinFile f;
  EXPECT_EQ(WFwriteCHUNK(f, nullptr), -1);
  EXPECT_EQ(WFwriteCHUNKchain(f, nullptr), -1);
  EXPECT_TRUE(sink.Boxes().empty());
  EXPECT_EQ(WFwriteHeader(f, WAVEFORMATEX{}), 103);
  EXPECT_EQ(WFcloseFile(f, 0), 103);
  EXPECT_EQ(sink.Texts(),
            (std::vector<std::string>{IoBox("function WFwriteHeader", "BlockWrite", 103),
                                      IoBox("function WFcloseFile", "seek Data 1", 103)}));
}

TEST_F(WriterTest, CloseWithoutDataChunkFailsAndLeavesTheFileOpen) {
  platform::BinFile f;
  f.Assign(drive.path("nodata.wav"));
  f.Rewrite();
  ASSERT_EQ(WFwriteHeader(f, WAVEFORMATEX{1, 1, 8000, 0, 2, 16, 0}), 0);
  EXPECT_EQ(WFcloseFile(f, 0), 100);
  EXPECT_EQ(sink.Texts(),
            (std::vector<std::string>{IoBox("function WFcloseFile", "BlockRead chunk", 100)}));
  EXPECT_TRUE(f.IsOpen());
}

// sox and libsndfile read our files as we meant them: format, sample count, chunk list.
TEST_F(WriterTest, PeersReadWrittenFiles) {
  std::string bext(602 + 29, '\0');  // odd coding history
  const std::string samples = Samples16(std::vector<std::int16_t>(2 * 250, 1000));
  Put("src.wav", RiffImage({{"fmt ", FmtContent(2, 48000, 16)},
                            {"data", samples},
                            {"bext", bext},
                            {"LIST", "INFOICMT" + U32(4) + std::string("abc\0", 4)}},
                           /*pad=*/true));
  ASSERT_EQ(ReadWaveFile(W), 0);
  ASSERT_EQ(W.ChunkCount, 2u);
  ASSERT_EQ(WriteFrom(W, "peer.wav", samples), 0);

  const std::string soxi = RunCommand("soxi '" + Native("peer.wav") + "'");
  EXPECT_NE(soxi.find("Channels       : 2"), std::string::npos) << soxi;
  EXPECT_NE(soxi.find("Sample Rate    : 48000"), std::string::npos) << soxi;
  EXPECT_NE(soxi.find("Precision      : 16-bit"), std::string::npos) << soxi;
  EXPECT_NE(soxi.find("= 250 samples"), std::string::npos) << soxi;

  const std::string info = RunCommand("sndfile-info '" + Native("peer.wav") + "'");
  EXPECT_TRUE(std::regex_search(info, std::regex("bext : 631"))) << info;
  EXPECT_TRUE(std::regex_search(info, std::regex("LIST : 16"))) << info;
  EXPECT_TRUE(std::regex_search(info, std::regex("Frames +: 250"))) << info;
  EXPECT_TRUE(std::regex_search(info, std::regex("Channels +: 2"))) << info;
  EXPECT_EQ(info.find("hould"), std::string::npos) << "no complaint such as 'should be':\n" << info;
}

}  // namespace
