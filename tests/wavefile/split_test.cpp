// SplitWaveFile: the exact bytes of both parts, refused positions, and parts whose writing
// fails (missing or shortened source, uncreatable part, full disk).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/io_status.h"
#include "support/small_tmpfs.h"
#include "wavefile/peer_check.h"
#include "wavefile/reader.h"
#include "wavefile/split.h"
#include "wavefile/wave_builder.h"
#include "wavefile/wave_fixture.h"

using namespace testing_support;
using platform::BoxKind;
using platform::RecordedBox;

namespace {

const std::string kStereo = FmtContent(2, 44100, 16);

std::string Samples(std::size_t count) {
  return Samples16(DistinctSamples(count));
}

class SplitTest : public WaveTest {
 protected:
  std::string Native(const std::string& name) const { return drive.nativePath(name); }
};

TEST_F(SplitTest, StereoFileSplitsIntoPartsThatBothCarryTheChain) {
  std::string bext = "Interview";
  bext.resize(602, '\0');
  // A cue point and a sample count that refer to the whole source; both parts keep them.
  const std::string cue = U32(1) + U32(1) + U32(2500) + "data" + U32(0) + U32(0) + U32(2500);
  const std::string fact = U32(20000);
  const std::string list = "INFOICMT" + U32(15) + "ungerade Laenge";  // odd: padded on writing
  const std::string samples = Samples(2 * 10000);
  Put("take.wav", RiffImage({{"fmt ", kStereo},
                             {"bext", bext},
                             {"cue ", cue},
                             {"fact", fact},
                             {"data", samples},
                             {"LIST", list}}));
  WriteNative(Native("take_1.wav"), std::string(70000, 'x'));  // replaced without asking
  const std::string source = Get("take.wav");
  ASSERT_EQ(ReadWaveFile(W), 0);

  EXPECT_EQ(SplitWaveFile(W, 2500), 0);
  EXPECT_TRUE(sink.Boxes().empty());
  const std::vector<Chunk> chain = {{"bext", bext}, {"cue ", cue}, {"fact", fact}, {"LIST", list}};
  EXPECT_EQ(Get("take_1.wav"), WrittenImage(kStereo, chain, samples.substr(0, 10000)));
  EXPECT_EQ(Get("take_2.wav"), WrittenImage(kStereo, chain, samples.substr(10000)));
  EXPECT_EQ(Get("take.wav"), source);
  EXPECT_FALSE(W.f.IsOpen());
  ExpectPeersRead(Native("take_1.wav"), {2, 44100, 2500});
  ExpectPeersRead(Native("take_2.wav"), {2, 44100, 7500});
}

TEST_F(SplitTest, PositionsAtTheEdgesOfTheData) {
  const std::string samples = Samples(2 * 10);
  Put("edge.wav", RiffImage({{"fmt ", kStereo}, {"data", samples}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  // SplitPos 0: the first part has an empty "data" chunk; Frames - 1: the second holds one frame.
  for (const std::uint32_t splitPos : {0u, 1u, 9u}) {
    SCOPED_TRACE(splitPos);
    EXPECT_EQ(SplitWaveFile(W, splitPos), 0);
    EXPECT_EQ(Get("edge_1.wav"), WrittenImage(kStereo, {}, samples.substr(0, 4 * splitPos)));
    EXPECT_EQ(Get("edge_2.wav"), WrittenImage(kStereo, {}, samples.substr(4 * splitPos)));
    ExpectPeersRead(Native("edge_1.wav"), {2, 44100, splitPos});
    ExpectPeersRead(Native("edge_2.wav"), {2, 44100, 10 - splitPos});
  }
  EXPECT_TRUE(sink.Boxes().empty());
}

TEST_F(SplitTest, PositionOutsideTheFramesIsRefused) {
  // A format without a frame size has no frames to split between.
  const std::string noFrameSize = U16(1) + U16(2) + U32(44100) + U32(0) + U16(0) + U16(16);
  struct Case {
    const char* what;
    std::string fmt;
    std::size_t sampleCount;
    std::uint32_t splitPos;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"SplitPos = Frames", kStereo, 20, 10, "SplitPos > W.DataBlockSize\r\t10\rSplitPos\t10"},
      {"far past the end", kStereo, 20, 0xFFFFFFFF,
       "SplitPos > W.DataBlockSize\r\t10\rSplitPos\t4294967295"},
      {"no samples", kStereo, 0, 0, "SplitPos > W.DataBlockSize\r\t0\rSplitPos\t0"},
      {"frame size 0", noFrameSize, 20, 0, "SplitPos > W.DataBlockSize\r\t0\rSplitPos\t0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sink.Clear();
    Put("take.wav", RiffImage({{"fmt ", c.fmt}, {"data", Samples(c.sampleCount)}}));
    ASSERT_EQ(ReadWaveFile(W), 0);
    EXPECT_EQ(SplitWaveFile(W, c.splitPos), -1);
    EXPECT_EQ(sink.Boxes(), (std::vector<RecordedBox>{{BoxKind::Message, c.message, ""}}));
    EXPECT_EQ(FolderContent(drive.native()), (std::vector<std::string>{"take.wav"}));
  }
}

TEST_F(SplitTest, ExtensiblePartsKeepTheirFormatExtension) {
  const std::string fmt = ExtensibleFmtContent(4, 48000, 16, 0x33);
  const std::string samples = Samples(4 * 100);
  Put("surround.wav", RiffImage({{"fmt ", fmt}, {"data", samples}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  EXPECT_EQ(SplitWaveFile(W, 30), 0);
  EXPECT_EQ(Get("surround_1.wav"), WrittenImage(fmt, {}, samples.substr(0, 8 * 30)));
  EXPECT_EQ(Get("surround_2.wav"), WrittenImage(fmt, {}, samples.substr(8 * 30)));
  // libsndfile asks for a "fact" chunk in every extensible file, PCM or not.
  ExpectPeersRead(Native("surround_1.wav"), {4, 48000, 30, /*expectNoComplaint=*/false});
  ExpectPeersRead(Native("surround_2.wav"), {4, 48000, 70, /*expectNoComplaint=*/false});
  EXPECT_TRUE(sink.Boxes().empty());
}

TEST_F(SplitTest, PartNamesLinkedToTheSourceLeaveTheSourceAlone) {
  const std::string samples = Samples(2 * 10);
  Put("take.wav", RiffImage({{"fmt ", kStereo}, {"data", samples}}));
  const std::string source = Get("take.wav");
  ASSERT_EQ(link(Native("take.wav").c_str(), Native("take_1.wav").c_str()), 0);
  ASSERT_EQ(symlink(Native("take.wav").c_str(), Native("take_2.wav").c_str()), 0);
  ASSERT_EQ(ReadWaveFile(W), 0);

  EXPECT_EQ(SplitWaveFile(W, 4), 0);
  EXPECT_EQ(Get("take.wav"), source);
  EXPECT_EQ(Get("take_1.wav"), WrittenImage(kStereo, {}, samples.substr(0, 16)));
  EXPECT_EQ(Get("take_2.wav"), WrittenImage(kStereo, {}, samples.substr(16)));
  struct stat st;
  ASSERT_EQ(lstat(Native("take_2.wav").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link was replaced by a file of its own";
  EXPECT_TRUE(sink.Boxes().empty());
}

TEST_F(SplitTest, SourceGoneAfterReadingLeavesNoParts) {
  Put("take.wav", RiffImage({{"fmt ", kStereo}, {"data", Samples(2 * 10)}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  ASSERT_EQ(unlink(Native("take.wav").c_str()), 0);

  EXPECT_EQ(SplitWaveFile(W, 3), 0);
  EXPECT_EQ(sink.Texts(),
            (std::vector<std::string>{IoBox("function SplitWaveFile", "Reset W.f", 2),
                                      IoBox("function SplitWaveFile", "Seek W.f", 103),
                                      IoBox("function WFcloseFile", "seek Data 1", 103),
                                      IoBox("function WFcloseFile", "seek Data 1", 103)}));
  EXPECT_TRUE(FolderContent(drive.native()).empty());
  EXPECT_EQ(platform::IOResult(), 0) << "no status is left pending";
}

TEST_F(SplitTest, PartReadingPastAShortenedSourceIsDeleted) {
  const std::string samples = Samples(2 * 1000);
  Put("take.wav", RiffImage({{"fmt ", kStereo}, {"data", samples}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  ASSERT_EQ(truncate(Native("take.wav").c_str(), 44 + 3000), 0);  // another program cut it
  const std::string source = Get("take.wav");

  EXPECT_EQ(SplitWaveFile(W, 400), 0);
  EXPECT_EQ(sink.Texts(), (std::vector<std::string>{IoBox("function WFcloseFile", "seek Data 1",
                                                          platform::kIoShortRead)}));
  EXPECT_EQ(Get("take_1.wav"), WrittenImage(kStereo, {}, samples.substr(0, 1600)));
  EXPECT_FALSE(Exists("take_2.wav"));
  EXPECT_EQ(Get("take.wav"), source);
  ExpectPeersRead(Native("take_1.wav"), {2, 44100, 400});
}

TEST_F(SplitTest, PartThatCannotBeCreatedIsReportedAndTheOtherWritten) {
  const std::string samples = Samples(2 * 10);
  Put("take.wav", RiffImage({{"fmt ", kStereo}, {"data", samples}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  ASSERT_EQ(mkdir(Native("take_1.wav").c_str(), 0755), 0);

  EXPECT_EQ(SplitWaveFile(W, 4), 0);
  EXPECT_EQ(sink.Boxes(),
            (std::vector<RecordedBox>{
                {BoxKind::Warning,
                 IoBox("function SplitWaveFile", "Rewrite pW^.f", platform::kErrAccessDenied), ""},
                {BoxKind::Warning,
                 IoBox("function WFwriteHeader", "BlockWrite", platform::kIoNotOpen), ""},
                {BoxKind::Message, "function SplitWaveFile\rError in WFwriteHeader", ""}}));
  struct stat st;
  ASSERT_EQ(stat(Native("take_1.wav").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode)) << "what stood there is not ours to delete";
  EXPECT_EQ(Get("take_2.wav"), WrittenImage(kStereo, {}, samples.substr(16)));
}

// A real full disk: the part that does not fit is gone, the other one is whole, and the
// source is as it was.
TEST_F(SplitTest, PartThatFillsTheDiskIsDeleted) {
  constexpr std::size_t kPage = 4096;
  const std::string samples = Samples(2 * 150000);  // 600,000 bytes, 147 pages with header
  const std::string sourceImage = RiffImage({{"fmt ", kStereo}, {"data", samples}});
  // Room for a part of 200,000 sample bytes (49 pages) but not for one of 400,000, nor
  // for the first flush of the file's 256 KiB write buffer.
  const std::size_t pages = (sourceImage.size() + kPage - 1) / kPage + 56;
  struct Case {
    std::uint32_t splitPos;
    const char* whole;  // the part that fits
    std::string wholeSamples;
  };
  const std::vector<Case> cases = {
      // The first part fails in the middle of its copy; the second must still get its own samples.
      {100000, "take_2.wav", samples.substr(400000)},
      {50000, "take_1.wav", samples.substr(0, 200000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.whole);
    sink.Clear();
    SmallTmpfs fs(pages * kPage);
    REQUIRE_TMPFS(fs);
    WriteNative(fs.nativePath("take.wav"), sourceImage);
    W.FileName = fs.path("take.wav");
    ASSERT_EQ(ReadWaveFile(W), 0);

    EXPECT_EQ(SplitWaveFile(W, c.splitPos), 0);
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{IoBox("function WFcloseFile", "seek Data 1",
                                                            platform::kErrDiskFull)}));
    EXPECT_EQ(FolderContent(fs.nativePath("")), (std::vector<std::string>{"take.wav", c.whole}));
    EXPECT_EQ(ReadNative(fs.nativePath(c.whole)), WrittenImage(kStereo, {}, c.wholeSamples));
    EXPECT_EQ(ReadNative(fs.nativePath("take.wav")), sourceImage);
    ExpectPeersRead(fs.nativePath(c.whole),
                    {2, 44100, static_cast<std::uint32_t>(c.wholeSamples.size() / 4)});
  }
}

}  // namespace
