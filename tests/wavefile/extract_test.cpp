// WFextractClosedMultichannelFileToMono: the exact bytes of every mono file, the block
// boundaries, refused formats, extensible channel masks, and channels whose writing fails.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/io_status.h"
#include "support/small_tmpfs.h"
#include "wavefile/extract.h"
#include "wavefile/peer_check.h"
#include "wavefile/reader.h"
#include "wavefile/wave_builder.h"
#include "wavefile/wave_fixture.h"

using namespace testing_support;
using platform::BoxKind;
using platform::RecordedBox;

namespace {

const char* const kWhere = "function WFextractClosedMultichannelFileToMono";

std::vector<std::int16_t> Frames(std::size_t frames, std::size_t channels) {
  return DistinctSamples(frames * channels);
}

// Channel `channel` (from 1) of interleaved samples, as the bytes of a mono file.
std::string Channel(const std::vector<std::int16_t>& samples, std::size_t channels,
                    std::size_t channel) {
  std::vector<std::int16_t> mono;
  for (std::size_t k = channel - 1; k < samples.size(); k += channels) mono.push_back(samples[k]);
  return Samples16(mono);
}

class ExtractTest : public WaveTest {
 protected:
  std::string Native(const std::string& name) const { return drive.nativePath(name); }
};

TEST_F(ExtractTest, SixChannelsIntoSixMonoFilesWithTheChain) {
  const auto samples = Frames(48000, 6);
  std::string bext = "Orchester";
  bext.resize(602, '\0');
  const std::string list = "INFOICMT" + U32(15) + "ungerade Laenge";
  // "LIST" after the samples: each pass must stop at the end of the "data" chunk.
  Put("take.wav", RiffImage({{"fmt ", FmtContent(6, 48000, 16)},
                             {"bext", bext},
                             {"data", Samples16(samples)},
                             {"LIST", list}}));
  WriteNative(Native("take3.wav"), std::string(300000, 'x'));  // replaced without asking
  const std::string source = Get("take.wav");
  ASSERT_EQ(ReadWaveFile(W), 0);
  W.FileSize = 0;

  EXPECT_EQ(WFextractClosedMultichannelFileToMono(W), 0);
  EXPECT_TRUE(sink.Boxes().empty());
  EXPECT_EQ(W.FileSize, source.size());
  EXPECT_FALSE(W.f.IsOpen());
  for (std::size_t channel = 1; channel <= 6; ++channel) {
    SCOPED_TRACE(channel);
    const std::string name = "take" + std::to_string(channel) + ".wav";
    const std::string mono = Channel(samples, 6, channel);
    ASSERT_EQ(mono.size(), 96000u);
    EXPECT_EQ(Get(name),
              WrittenImage(FmtContent(1, 48000, 16), {{"bext", bext}, {"LIST", list}}, mono));
    ExpectPeersRead(Native(name), {1, 48000, 48000});
  }
  EXPECT_EQ(Get("take.wav"), source);
}

// A stereo input block is 8192 bytes (2048 frames); the last block, full or not, goes
// through the rest step.
TEST_F(ExtractTest, SampleDataAroundTheInputBlock) {
  struct Case {
    const char* what;
    std::size_t frames;
    std::size_t extraBytes;  // a partial frame after the whole ones
  };
  const std::vector<Case> cases = {
      {"no samples", 0, 0},
      {"one frame", 1, 0},
      {"exactly one block", 2048, 0},
      {"exact multiple of the block", 3 * 2048, 0},
      {"one frame past three blocks", 3 * 2048 + 1, 0},
      {"partial frame at the end", 2048 + 5, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto samples = Frames(c.frames, 2);
    Put("st.wav", RiffImage({{"fmt ", FmtContent(2, 44100, 16)},
                             {"data", Samples16(samples) + std::string(c.extraBytes, '\x7F')}}));
    ASSERT_EQ(ReadWaveFile(W), 0);
    EXPECT_EQ(WFextractClosedMultichannelFileToMono(W), 0);
    for (std::size_t channel = 1; channel <= 2; ++channel) {
      const std::string name = "st" + std::to_string(channel) + ".wav";
      EXPECT_EQ(Get(name), WrittenImage(FmtContent(1, 44100, 16), {}, Channel(samples, 2, channel)))
          << name;
      ExpectPeersRead(Native(name), {1, 44100, static_cast<std::uint32_t>(c.frames)});
    }
  }
  EXPECT_TRUE(sink.Boxes().empty());
}

TEST_F(ExtractTest, FormatsItCannotSplitAreRefused) {
  struct Case {
    std::string fmt;
    std::string message;
  };
  const std::vector<Case> cases = {
      {FmtContent(2, 44100, 24),
       "WFextractMultichannelFileMono:\rW.Hdr.wBitsPerSample = \t24\r"
       "I'm sorry but wave files <> 16 bit are not supported as BWF-files."},
      {FmtContent(4, 44100, 8),
       "WFextractMultichannelFileMono:\rW.Hdr.wBitsPerSample = \t8\r"
       "I'm sorry but wave files <> 16 bit are not supported as BWF-files."},
      {FmtContent(1, 44100, 16), "WFextractMultichannelFileMono:\rW.Hdr.nChannels = \t1"},
      // Frames that are not one 16-bit sample per channel.
      {U16(1) + U16(2) + U32(44100) + U32(0) + U16(0) + U16(16),
       "WFextractMultichannelFileMono:\rW.Hdr.nBlockAlign = \t0"},
      {U16(1) + U16(2) + U32(44100) + U32(0) + U16(6) + U16(16),
       "WFextractMultichannelFileMono:\rW.Hdr.nBlockAlign = \t6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    sink.Clear();
    Put("take.wav", RiffImage({{"fmt ", c.fmt}, {"data", std::string(48, '\x01')}}));
    ASSERT_EQ(ReadWaveFile(W), 0);
    EXPECT_EQ(WFextractClosedMultichannelFileToMono(W), -1);
    EXPECT_EQ(sink.Boxes(), (std::vector<RecordedBox>{{BoxKind::Message, c.message, ""}}));
    EXPECT_EQ(FolderContent(drive.native()), (std::vector<std::string>{"take.wav"}));
  }
}

TEST_F(ExtractTest, ExtensibleMonoFilesNameTheirOwnSpeaker) {
  struct Case {
    std::uint16_t channels;
    std::uint32_t mask;
    std::vector<std::uint32_t> monoMasks;
  };
  const std::vector<Case> cases = {
      {4, 0x33, {0x1, 0x2, 0x10, 0x20}},  // front left/right, back left/right
      {3, 0x600, {0x200, 0x400, 0}},      // the mask names only two of the three
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    const auto samples = Frames(100, c.channels);
    Put("ext.wav", RiffImage({{"fmt ", ExtensibleFmtContent(c.channels, 48000, 16, c.mask)},
                              {"data", Samples16(samples)}}));
    ASSERT_EQ(ReadWaveFile(W), 0);
    EXPECT_EQ(WFextractClosedMultichannelFileToMono(W), 0);
    for (std::size_t channel = 1; channel <= c.channels; ++channel) {
      const std::string name = "ext" + std::to_string(channel) + ".wav";
      const std::uint32_t mask = c.monoMasks[channel - 1];
      EXPECT_EQ(Get(name), WrittenImage(ExtensibleFmtContent(1, 48000, 16, mask), {},
                                        Channel(samples, c.channels, channel)))
          << name;
      // libsndfile asks for a "fact" chunk in every extensible file, PCM or not.
      ExpectPeersRead(Native(name), {1, 48000, 100, /*expectNoComplaint=*/false});
    }
  }
  EXPECT_TRUE(sink.Boxes().empty());
}

TEST_F(ExtractTest, OutputNameLinkedToTheSourceLeavesTheSourceAlone) {
  const auto samples = Frames(10, 2);
  Put("take.wav", PcmFile(2, samples));
  const std::string source = Get("take.wav");
  ASSERT_EQ(link(Native("take.wav").c_str(), Native("take1.wav").c_str()), 0);
  ASSERT_EQ(ReadWaveFile(W), 0);

  EXPECT_EQ(WFextractClosedMultichannelFileToMono(W), 0);
  EXPECT_EQ(Get("take.wav"), source);
  EXPECT_EQ(Get("take1.wav"), WrittenImage(FmtContent(1, 44100, 16), {}, Channel(samples, 2, 1)));
  EXPECT_TRUE(sink.Boxes().empty());
}

TEST_F(ExtractTest, SourceThatCannotBeOpenedIsReported) {
  Put("take.wav", PcmFile(2, Frames(10, 2)));
  ASSERT_EQ(ReadWaveFile(W), 0);
  ASSERT_EQ(unlink(Native("take.wav").c_str()), 0);

  EXPECT_EQ(WFextractClosedMultichannelFileToMono(W), platform::kErrFileNotFound);
  EXPECT_EQ(sink.Texts(), (std::vector<std::string>{IoBox(kWhere, "WaveFile IOerror 101 Reset",
                                                          platform::kErrFileNotFound)}));
  EXPECT_TRUE(FolderContent(drive.native()).empty());
}

// Another program cut the source after it was read: the first channel's read comes up
// short, in a full block or in the rest, and nothing half-written is left.
TEST_F(ExtractTest, ShortenedSourceStopsAtTheFirstChannel) {
  struct Case {
    std::size_t keptSampleBytes;
    const char* step;
  };
  const std::vector<Case> cases = {
      {4000, "WaveFile IOerror 104 BlockRead"},
      {8192 + 2000, "WaveFile IOerror 106 BlockRead\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    sink.Clear();
    Put("take.wav", PcmFile(2, Frames(3000, 2)));  // 12,000 bytes: one full block and a rest
    ASSERT_EQ(ReadWaveFile(W), 0);
    Put("take.wav", PcmFile(2, Frames(3000, 2)).substr(0, 44 + c.keptSampleBytes));
    const std::string source = Get("take.wav");

    EXPECT_EQ(WFextractClosedMultichannelFileToMono(W), platform::kIoShortRead);
    EXPECT_EQ(sink.Texts(),
              (std::vector<std::string>{IoBox(kWhere, c.step, platform::kIoShortRead)}));
    EXPECT_EQ(FolderContent(drive.native()), (std::vector<std::string>{"take.wav"}));
    EXPECT_EQ(Get("take.wav"), source);
  }
}

TEST_F(ExtractTest, ChannelThatCannotBeCreatedStopsTheExtraction) {
  const auto samples = Frames(10, 3);
  Put("take.wav", PcmFile(3, samples));
  ASSERT_EQ(ReadWaveFile(W), 0);
  ASSERT_EQ(mkdir(Native("take2.wav").c_str(), 0755), 0);

  EXPECT_EQ(WFextractClosedMultichannelFileToMono(W), platform::kErrAccessDenied);
  EXPECT_EQ(sink.Texts(), (std::vector<std::string>{IoBox(kWhere, "WaveFile IOerror 101 Rewrite",
                                                          platform::kErrAccessDenied)}));
  EXPECT_EQ(Get("take1.wav"), WrittenImage(FmtContent(1, 44100, 16), {}, Channel(samples, 3, 1)));
  EXPECT_EQ(FolderContent(drive.native()),
            (std::vector<std::string>{"take.wav", "take1.wav", "take2.wav"}));
  struct stat st;
  ASSERT_EQ(stat(Native("take2.wav").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode)) << "what stood there is not ours to delete";
}

// A real full disk, on the second of two channels: once the free-space test stops it,
// once the writing fails. Either way the first channel is whole, the second gone, and the
// source as it was.
TEST_F(ExtractTest, SecondChannelThatDoesNotFitIsDeleted) {
  constexpr std::size_t kPage = 4096;
  const auto samples = Frames(5000, 2);  // a mono share of 10,000 bytes
  // The chain goes into every mono file, so that the free-space test can pass while the
  // file still does not fit.
  const std::vector<Chunk> chain = {{"junk", std::string(40000, '\0')}};
  const std::string sourceImage =
      RiffImage({{"fmt ", FmtContent(2, 44100, 16)}, chain[0], {"data", Samples16(samples)}});
  const std::string first = WrittenImage(FmtContent(1, 44100, 16), chain, Channel(samples, 2, 1));
  const auto pagesOf = [](std::size_t bytes) { return (bytes + kPage - 1) / kPage; };

  struct Case {
    const char* what;
    std::size_t sparePages;  // free after the first mono file
    int result;
  };
  const std::vector<Case> cases = {
      {"free-space test", 2, 0},  // 8,192 free bytes, less than the share
      {"write fails", 5, platform::kErrDiskFull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sink.Clear();
    SmallTmpfs fs((pagesOf(sourceImage.size()) + pagesOf(first.size()) + c.sparePages) * kPage);
    REQUIRE_TMPFS(fs);
    WriteNative(fs.nativePath("take.wav"), sourceImage);
    W.FileName = fs.path("take.wav");
    ASSERT_EQ(ReadWaveFile(W), 0);

    EXPECT_EQ(WFextractClosedMultichannelFileToMono(W), c.result);
    const std::string expectedBox =
        c.result == 0 ? "Warning:\rThere's not enough FreeBytes on the actual drive!\r"
                        "Free Bytes = " +
                            std::to_string(c.sparePages * kPage)
                      : IoBox("function WFcloseFile", "seek Data 1", c.result);
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{expectedBox}));
    EXPECT_EQ(FolderContent(fs.nativePath("")),
              (std::vector<std::string>{"take.wav", "take1.wav"}));
    EXPECT_EQ(ReadNative(fs.nativePath("take1.wav")), first);
    EXPECT_EQ(ReadNative(fs.nativePath("take.wav")), sourceImage);
    ExpectPeersRead(fs.nativePath("take1.wav"), {1, 44100, 5000});
  }
}

}  // namespace
