// The writer: exact bytes of written files, the length fix-up, and what peers read of them.
#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/bin_file.h"
#include "platform/io_status.h"
#include "wavefile/chunk_chain.h"
#include "wavefile/peer_check.h"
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

TEST_F(WriterTest, HeaderOnlyFileHasRoomForDs64AndComputedByteRate) {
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
    EXPECT_EQ(Get("h.wav"), WrittenImage(FmtContent(2, 44100, 16), {}, ""));
    EXPECT_EQ(Get("h.wav").size(), 80u);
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
    EXPECT_EQ(WFheaderBytes(source.Hdr, source.FmtExtension), 12 + 36 + 8 + c.fmt.size());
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
  EXPECT_EQ(out, WrittenImage(FmtContent(2, 44100, 16), {{"bext", bext}, {"LIST", list}}, samples));
  EXPECT_EQ(out.size(), 72u + 610 + 35 + 1 + 8 + 1000);
  EXPECT_EQ(U32At(out, 4), out.size() - 8);
  EXPECT_EQ(U32At(out, 72 + 610 + 36 + 4), 1000u);
}

TEST_F(WriterTest, OddSampleDataGetsAPadByte) {
  Put("src.wav", RiffImage({{"fmt ", FmtContent(1, 8000, 8)}, {"data", "abc"}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  ASSERT_EQ(WriteFrom(W, "odd.wav", "abc"), 0);
  EXPECT_EQ(Get("odd.wav"), WrittenImage(FmtContent(1, 8000, 8), {}, "abc"));
}

TEST_F(WriterTest, ExtensibleFormatIsWrittenWithItsExtension) {
  const std::string fmt = ExtensibleFmtContent(6, 48000, 16, 0x3F);
  const std::string samples(6 * 2 * 10, '\x11');
  Put("src.wav", RiffImage({{"fmt ", fmt}, {"data", samples}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  ASSERT_EQ(WriteFrom(W, "ext.wav", samples), 0);
  EXPECT_EQ(Get("ext.wav"), WrittenImage(fmt, {}, samples));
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

// The first `count` bytes of a native file, without reading a large file whole.
std::string HeadOf(const std::string& nativePath, std::size_t count) {
  std::ifstream in(nativePath, std::ios::binary);
  std::string head(count, '\0');
  in.read(head.data(), static_cast<std::streamsize>(count));
  head.resize(static_cast<std::size_t>(in.gcount()));
  return head;
}

std::uint64_t U64At(const std::string& bytes, std::size_t at) {
  return U32At(bytes, at) | std::uint64_t{U32At(bytes, at + 4)} << 32;
}

std::uint64_t NativeSize(const std::string& nativePath) {
  return std::filesystem::file_size(nativePath);
}

// A file begun by the writer whose sample data is `dataBytes` long but sparse: the first
// and the last sample byte are written, the rest is a hole, so that sizes past 4 GiB cost
// no disk. Left open for the close under test.
void BeginSparse(platform::BinFile& f, const std::string& path, const WAVEFORMATEX& hdr,
                 std::uint64_t dataBytes) {
  f.Assign(path);
  f.Rewrite();
  ASSERT_EQ(WFwriteHeader(f, hdr), 0);
  ASSERT_EQ(WFwriteDataCHUNKempty(f), 0);
  const std::uint64_t dataAt = f.Position();
  const unsigned char first = 0x5A, last = 0xA5;
  f.Write(&first, 1);
  f.Seek(dataAt + dataBytes - 1);
  f.Write(&last, 1);
  ASSERT_EQ(platform::IOResult(), 0);
}

const WAVEFORMATEX kMono16{1, 1, 48000, 96000, 2, 16, 0};
// Mono 16-bit behind our header: the data starts at 80, the RIFF length is data + 72.
constexpr std::uint64_t kLargestPlainData = 0xFFFF'FFFEull - 72;

struct SizeCase {
  const char* what;
  std::uint64_t dataBytes;
  bool rf64;
};
const std::vector<SizeCase> kSizeCases = {
    {"small", 1000, false},
    {"largest plain RIFF", kLargestPlainData, false},
    {"two bytes more", kLargestPlainData + 2, true},
    {"5 GiB", 5ull << 30, true},
};

// What a closed file of these sizes says of itself: RIFF with its JUNK left as it was while
// the lengths fit, RF64 with "ds64" in the JUNK's place once they do not. The file is not
// moved or copied: the samples stand where they stood.
void ExpectClosedAs(const std::string& native, const SizeCase& c) {
  const std::string head = HeadOf(native, 81);
  const std::uint64_t size = NativeSize(native);
  ASSERT_EQ(size, 80 + c.dataBytes);
  EXPECT_EQ(static_cast<unsigned char>(head[80]), 0x5A);
  EXPECT_EQ(head.substr(8, 4), "WAVE");
  EXPECT_EQ(U32At(head, 16), 28u);
  EXPECT_EQ(head.substr(48, 4), "fmt ");
  EXPECT_EQ(head.substr(72, 4), "data");
  if (!c.rf64) {
    EXPECT_EQ(head.substr(0, 4), "RIFF");
    EXPECT_EQ(U32At(head, 4), size - 8);
    EXPECT_EQ(head.substr(12, 4), "JUNK");
    EXPECT_EQ(head.substr(20, 28), std::string(28, '\0'));
    EXPECT_EQ(U32At(head, 76), c.dataBytes);
  } else {
    EXPECT_EQ(head.substr(0, 4), "RF64");
    EXPECT_EQ(U32At(head, 4), 0xFFFFFFFFu);
    EXPECT_EQ(head.substr(12, 4), "ds64");
    EXPECT_EQ(U64At(head, 20), size - 8);
    EXPECT_EQ(U64At(head, 28), c.dataBytes);
    EXPECT_EQ(U64At(head, 36), c.dataBytes / 2);  // frames
    EXPECT_EQ(U32At(head, 44), 0u);               // no table
    EXPECT_EQ(U32At(head, 76), 0xFFFFFFFFu);
  }
}

TEST_F(WriterTest, AFileThatOutgrows32BitLengthsBecomesRf64InPlace) {
  for (const SizeCase& c : kSizeCases) {
    SCOPED_TRACE(c.what);
    const std::string name = "grow.wav";
    platform::BinFile f;
    BeginSparse(f, drive.path(name), kMono16, c.dataBytes);
    ASSERT_EQ(WFcloseFile(f, c.dataBytes), 0);
    EXPECT_FALSE(f.IsOpen());
    ExpectClosedAs(Native(name), c);
    ExpectLargeFilePeersRead(Native(name), c.rf64, 1, c.dataBytes / 2);
    std::filesystem::remove(Native(name));
  }
  EXPECT_TRUE(sink.Boxes().empty());
}

// A recording closes without reading its file back: the same header by its fixed layout.
TEST_F(WriterTest, ARecordingClosedByItsLayoutBecomesRf64Alike) {
  for (const SizeCase& c : kSizeCases) {
    SCOPED_TRACE(c.what);
    const std::string name = "take.wav";
    platform::BinFile f;
    BeginSparse(f, drive.path(name), kMono16, c.dataBytes);
    EXPECT_TRUE(WFcloseFileOld(f, c.dataBytes, kMono16.nBlockAlign));
    EXPECT_FALSE(f.IsOpen());
    ExpectClosedAs(Native(name), c);
    ExpectLargeFilePeersRead(Native(name), c.rf64, 1, c.dataBytes / 2);
    std::filesystem::remove(Native(name));
  }
  EXPECT_TRUE(sink.Boxes().empty());
}

// A file begun without room for "ds64" cannot take 64-bit lengths: it is not closed with
// lengths that lie, and the user reads why.
TEST_F(WriterTest, AFileWithoutRoomForDs64IsNotClosedPast4GiB) {
  const std::string name = "foreign.wav";
  WriteNative(Native(name), RiffImage({{"fmt ", FmtContent(1, 48000, 16)}, {"data", ""}}));
  platform::BinFile f;
  f.Assign(drive.path(name));
  f.ResetReadWrite();
  const std::uint64_t dataBytes = 5ull << 30;
  f.Seek(44 + dataBytes - 1);
  const unsigned char last = 1;
  f.Write(&last, 1);
  ASSERT_EQ(platform::IOResult(), 0);
  EXPECT_EQ(WFcloseFile(f, dataBytes), -1);
  ASSERT_EQ(sink.Texts().size(), 1u);
  EXPECT_NE(sink.Texts()[0].find("keinen Platz für die 64-Bit-Längen"), std::string::npos)
      << sink.Texts()[0];
  EXPECT_EQ(HeadOf(Native(name), 44),
            RiffImage({{"fmt ", FmtContent(1, 48000, 16)}, {"data", ""}}));
  f.Close();
  platform::IOResult();
}

// Room that a source set aside, or its "ds64", is not carried into a file written from it:
// each file gets its own, once.
TEST_F(WriterTest, ASourcesJunkAndDs64AreNotCarriedOn) {
  const std::string samples = Samples16({1, 2, 3, 4});
  Put("src.wav", RiffImage({{"JUNK", std::string(28, '\0')},
                            {"fmt ", FmtContent(1, 48000, 16)},
                            {"LIST", "INFO"},
                            {"JUNK", std::string(100, 'j')},
                            {"data", samples}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  ASSERT_EQ(WriteFrom(W, "out.wav", samples), 0);
  EXPECT_EQ(Get("out.wav"), WrittenImage(FmtContent(1, 48000, 16), {{"LIST", "INFO"}}, samples));
  EXPECT_EQ(WFchainBytes(W.ChunkChain), 12u);
}

// The room is sized so that the first sample stands where the source's first copied byte
// stands within a page (figures as measured: a copy from 1,920,044 went to 44 before), and
// for a copy of 64 MiB or more within 64 KiB; where only an odd length could do it, the
// room stays as small as it can be.
TEST_F(WriterTest, RoomForDs64AlignsTheSamplesWithTheSourcesPage) {
  struct Case {
    const char* what;
    std::vector<Chunk> chain;
    std::uint64_t sourceOffset;
    bool aligned;
    std::uint64_t copyBytes = 0;
    std::uint32_t run = 4096;  // within which the samples stand where the source's do
  };
  const std::string bext = BextWithTimeReference("Szene", 0);
  const std::vector<Case> cases = {
      {"page start", {}, 8192, true},
      {"just behind ours", {}, 80, true},
      {"a plain source's data", {}, 44, true},
      {"a cut deep in a file", {}, 1'920'044, true},
      {"with a chain", {{"bext", bext}, {"LIST", "INFO"}}, 1'920'044, true},
      {"one byte before our data", {}, 4096 + 78, true},
      {"odd distance", {}, 1001, false},
      {"a copy just short of 64 MiB", {}, 1'920'044, true, (64u << 20) - 1},
      {"a copy of 64 MiB", {}, 1'920'044, true, 64u << 20, 65536},
      {"a large copy with a chain", {{"bext", bext}}, 5'000'000'000, true, 1u << 30, 65536},
      {"a large copy, one byte before our data", {}, 65536 + 78, true, 1u << 30, 65536},
      {"a large copy, odd distance", {}, 1001, false, 1u << 30, 65536},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put("src.wav", RiffImage([&] {
          std::vector<Chunk> chunks = {{"fmt ", FmtContent(2, 44100, 16)}};
          chunks.insert(chunks.end(), c.chain.begin(), c.chain.end());
          chunks.push_back({"data", Samples16({1, 2})});
          return chunks;
        }()));
    ASSERT_EQ(ReadWaveFile(W), 0);
    const WAVEFORMATEX hdr = W.Hdr;
    const std::uint32_t junk =
        WFalignedJunkBytes(hdr, {}, W.ChunkChain, c.sourceOffset, c.copyBytes);
    platform::BinFile out;
    out.Assign(drive.path("out.wav"));
    out.Rewrite();
    ASSERT_EQ(WFwriteHeader(out, hdr, {}, junk), 0);
    if (W.ChunkChain) {
      ASSERT_EQ(WFwriteCHUNKchain(out, W.ChunkChain), 0);
    }
    ASSERT_EQ(WFwriteDataCHUNKempty(out), 0);
    out.Write("abcd", 4);
    ASSERT_EQ(WFcloseFile(out, 4), 0);
    const std::string written = Get("out.wav");
    const std::size_t dataAt = DataOffsetOf(written);
    ASSERT_NE(dataAt, std::string::npos);
    EXPECT_EQ(written.substr(12, 4), "JUNK");
    EXPECT_EQ(U32At(written, 16), junk);
    EXPECT_GE(junk, 28u);
    EXPECT_LT(junk, 28u + c.run);
    EXPECT_EQ(junk % 2, 0u);
    if (c.aligned)
      EXPECT_EQ(dataAt % c.run, c.sourceOffset % c.run);
    else
      EXPECT_EQ(junk, 28u);
    EXPECT_EQ(DataChunkOf(written), "abcd");
    ExpectPeersRead(Native("out.wav"), {2, 44100, 1});
  }
  EXPECT_TRUE(sink.Boxes().empty());
}

}  // namespace
