// WFextractClosedMultichannelFileToMono: the exact bytes of every mono file, the block
// boundaries, refused formats, extensible channel masks, and channels whose writing fails.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include <gmock/gmock.h>

#include "platform/io_status.h"
#include "support/small_tmpfs.h"
#include "wavefile/extract.h"
#include "wavefile/peer_check.h"
#include "wavefile/reader.h"
#include "wavefile/sample_widths.h"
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

// What /proc says this process has read so far.
struct IoCounters {
  std::uint64_t bytesRead = 0;
  std::uint64_t readCalls = 0;
};

IoCounters ReadCounters() {
  std::ifstream io("/proc/self/io");
  IoCounters counters;
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") counters.bytesRead = value;
    if (key == "syscr:") counters.readCalls = value;
  }
  return counters;
}

class ExtractTest : public WaveTest {
 protected:
  std::string Native(const std::string& name) const { return drive.nativePath(name); }
  void RemoveAllBut(const std::string& name) const {
    for (const std::string& other : FolderContent(drive.native()))
      if (other != name) std::filesystem::remove(Native(other));
  }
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
  // Channel 3 of an earlier extraction, before the chain was there: replaced after a Yes.
  const std::string earlier =
      RiffImage({{"fmt ", FmtContent(1, 48000, 16)}, {"data", Channel(samples, 6, 3)}});
  WriteNative(Native("take3.wav"), earlier);
  const std::string source = Get("take.wav");
  ASSERT_EQ(ReadWaveFile(W), 0);
  W.FileSize = 0;

  sink.QueueAnswer(true);
  EXPECT_EQ(WFextractClosedMultichannelFileToMono(W), 0);
  EXPECT_EQ(sink.Boxes(),
            (std::vector<RecordedBox>{
                {BoxKind::Question,
                 "Diese Datei gibt es schon:\r\rC:\\take3.wav\r\rSoll sie ersetzt werden?",
                 "Dateien ersetzen"}}));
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
  EXPECT_EQ(ReadNative(dataHome.Trashed("take3.wav")), earlier)
      << "the replaced file waits in the trash";
}

// A read block holds 256 KiB of each channel (131,072 16-bit stereo frames); the last
// block, full or not, is the rest step.
TEST_F(ExtractTest, SampleDataAroundTheInputBlock) {
  struct Case {
    const char* what;
    std::size_t frames;
    std::size_t extraBytes;  // a partial frame after the whole ones
  };
  const std::vector<Case> cases = {
      {"no samples", 0, 0},
      {"one frame", 1, 0},
      {"exactly one block", 131072, 0},
      {"exact multiple of the block", 2 * 131072, 0},
      {"one frame past two blocks", 2 * 131072 + 1, 0},
      {"partial frame at the end", 131072 + 5, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto samples = Frames(c.frames, 2);
    Put("st.wav", RiffImage({{"fmt ", FmtContent(2, 44100, 16)},
                             {"data", Samples16(samples) + std::string(c.extraBytes, '\x7F')}}));
    ASSERT_EQ(ReadWaveFile(W), 0);
    RemoveAllBut("st.wav");  // the files of the case before are of another source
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
  const std::string noNumbers =
      "I'm sorry but wave files <> 16 bit are not supported as BWF-files.";
  const std::vector<Case> cases = {
      {FmtContent(2, 8000, 8, 7),
       "WFextractMultichannelFileMono:\rW.Hdr.wBitsPerSample = \t8\r" + noNumbers},
      {FmtContent(4, 8000, 8, 6),
       "WFextractMultichannelFileMono:\rW.Hdr.wBitsPerSample = \t8\r" + noNumbers},
      {FmtContent(2, 44100, 16, 3),
       "WFextractMultichannelFileMono:\rW.Hdr.wBitsPerSample = \t16\r" + noNumbers},
      {ExtensibleFmtContent(2, 8000, 8, 0x3, 7),
       "WFextractMultichannelFileMono:\rW.Hdr.wBitsPerSample = \t8\r" + noNumbers},
      {FmtContent(1, 44100, 16), "WFextractMultichannelFileMono:\rW.Hdr.nChannels = \t1"},
      {FmtContent(1, 44100, 24), "WFextractMultichannelFileMono:\rW.Hdr.nChannels = \t1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    sink.Clear();
    Put("take.wav", RiffImage({{"fmt ", c.fmt}, {"data", std::string(48, '\x01')}}));
    ASSERT_EQ(ReadWaveFile(W), 0);
    EXPECT_FALSE(ExtractionTakes(W));
    EXPECT_EQ(WFextractClosedMultichannelFileToMono(W), -1);
    EXPECT_EQ(sink.Boxes(), (std::vector<RecordedBox>{{BoxKind::Message, c.message, ""}}));
    EXPECT_EQ(FolderContent(drive.native()), (std::vector<std::string>{"take.wav"}));
  }
}

// Interleaved samples of a width, all different (as far as the width lets them be), as
// sox keeps them.
std::vector<std::string> WidthSamples(const SampleWidth& width, std::size_t count) {
  const auto steps = DistinctSamples(count);
  std::vector<std::string> samples;
  for (std::size_t k = 0; k < count; ++k) samples.push_back(width.Sample(steps[k], k % 3));
  return samples;
}

std::string Joined(const std::vector<std::string>& samples, std::size_t channels = 1,
                   std::size_t channel = 1) {
  std::string bytes;
  for (std::size_t k = channel - 1; k < samples.size(); k += channels) bytes += samples[k];
  return bytes;
}

// Each mono file keeps the source's coding and its chain, and holds what sox's "remix"
// takes out of the source for that channel.
TEST_F(ExtractTest, EveryWidthIntoMonoFilesOfItsCoding) {
  // The usual layouts: stereo, 5.0 and 7.1, speaker by speaker.
  const std::map<std::uint16_t, std::vector<std::uint32_t>> speakers = {
      {2, {0x1, 0x2}},
      {5, {0x1, 0x2, 0x4, 0x10, 0x20}},
      {8, {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x200, 0x400}}};
  struct Case {
    std::string width;
    std::uint16_t channels;
    std::uint32_t frames;
  };
  std::vector<Case> cases;
  for (const SampleWidth& width : AllWidths())
    for (std::uint16_t channels : {2, 5, 8}) cases.push_back({width.name, channels, 1001});
  // A read of 24-bit samples holds 87,382 frames (256 KiB of each channel, rounded up to
  // whole samples); the last read holds the rest.
  cases.push_back({"ext-s24", 8, 2 * 87382 + 5});
  const std::string list = "INFOICMT" + U32(15) + "ungerade Laenge";
  for (const Case& c : cases) {
    const SampleWidth& width = WidthNamed(c.width);
    const SampleWidth& mono = WidthNamed(width.monoAs);
    SCOPED_TRACE(c.width + ", " + std::to_string(c.channels) + " channels");
    const auto samples = WidthSamples(width, std::size_t{c.frames} * c.channels);
    const std::vector<std::uint32_t>& speaker = speakers.at(c.channels);
    std::uint32_t mask = 0;
    for (std::uint32_t s : speaker) mask |= s;
    const std::vector<Chunk> chain = {{"bext", BextWithTimeReference("Feld", 48000)},
                                      {"fact", U32(c.frames)}};
    Put("poly.wav", RiffImage({{"fmt ", width.Fmt(c.channels, 48000, mask)},
                               chain[0],
                               chain[1],
                               {"data", Joined(samples)},
                               {"LIST", list}}));
    ASSERT_EQ(ReadWaveFile(W), 0);
    ASSERT_TRUE(ExtractionTakes(W));
    sink.Clear();
    RemoveAllBut("poly.wav");  // the files of the case before are of another source
    ASSERT_EQ(WFextractClosedMultichannelFileToMono(W), 0);
    for (std::size_t channel = 1; channel <= c.channels; ++channel) {
      SCOPED_TRACE(channel);
      const std::string name = "poly" + std::to_string(channel) + ".wav";
      const std::string bytes = Joined(samples, c.channels, channel);
      EXPECT_TRUE(SameBytes(Get(name), WrittenImage(mono.Fmt(1, 48000, speaker[channel - 1]),
                                                    {chain[0], chain[1], {"LIST", list}}, bytes)));
      // The peers for the first and the last channel: their work takes its time.
      if (channel != 1 && channel != c.channels) continue;
      ExpectPeersRead(Native(name), {1, 48000, c.frames, true, mono.peer});
      if (PeersInstalled() && !width.peer.soxPrecision.empty()) {
        EXPECT_TRUE(
            SameBytes(bytes, SoxSamples(Native("poly.wav"), "remix " + std::to_string(channel),
                                        Native("sox.wav"), width.peer)))
            << "sox takes the same samples out";
      }
    }
    EXPECT_TRUE(sink.Boxes().empty());
  }
}

TEST_F(ExtractTest, ExtensibleMonoFilesNameTheirOwnSpeakerWherePlainOnesCannot) {
  struct Case {
    std::string width;
    std::uint16_t channels;
    std::uint32_t mask;
    std::vector<std::uint32_t> monoMasks;
  };
  const std::vector<Case> cases = {
      {"ext-s24", 4, 0x33, {0x1, 0x2, 0x10, 0x20}},  // front left/right, back left/right
      {"ext-s24", 3, 0x600, {0x200, 0x400, 0}},      // the mask names only two of the three
      {"ext-s20in24", 2, 0x3, {0x1, 0x2}},
      {"ext-s32", 2, 0x3, {0x1, 0x2}},
      // Plain formats say the same, without a speaker.
      {"ext-s16", 4, 0x33, {0, 0, 0, 0}},
      {"ext-u8", 2, 0x3, {0, 0}},
      {"ext-f32", 2, 0x3, {0, 0}},
      {"ext-f64", 2, 0x3, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width + " " + std::to_string(c.mask));
    const SampleWidth& width = WidthNamed(c.width);
    const SampleWidth& mono = WidthNamed(width.monoAs);
    const auto samples = WidthSamples(width, 100 * std::size_t{c.channels});
    Put("ext.wav", RiffImage({{"fmt ", width.Fmt(c.channels, 48000, c.mask)},
                              {"fact", U32(100)},
                              {"data", Joined(samples)}}));
    ASSERT_EQ(ReadWaveFile(W), 0);
    sink.Clear();
    RemoveAllBut("ext.wav");  // the files of the case before are of another source
    EXPECT_EQ(WFextractClosedMultichannelFileToMono(W), 0);
    for (std::size_t channel = 1; channel <= c.channels; ++channel) {
      const std::string name = "ext" + std::to_string(channel) + ".wav";
      EXPECT_TRUE(SameBytes(
          Get(name), WrittenImage(mono.Fmt(1, 48000, c.monoMasks[channel - 1]),
                                  {{"fact", U32(100)}}, Joined(samples, c.channels, channel))))
          << name;
      // libsndfile wants an extensible file to name a speaker; 0 is right where the
      // source names none for the channel.
      const bool noSpeaker = mono.tag == 0xFFFE && c.monoMasks[channel - 1] == 0;
      ExpectPeersRead(Native(name), {1, 48000, 100, !noSpeaker, mono.peer});
    }
  }
}

// The open files a process may hold, lowered for one test and raised again after it.
class OpenFilesLimit {
 public:
  explicit OpenFilesLimit(rlim_t files) {
    getrlimit(RLIMIT_NOFILE, &old_);
    rlimit low = old_;
    low.rlim_cur = std::min(old_.rlim_cur, files);
    setrlimit(RLIMIT_NOFILE, &low);
  }
  ~OpenFilesLimit() { setrlimit(RLIMIT_NOFILE, &old_); }
  OpenFilesLimit(const OpenFilesLimit&) = delete;
  OpenFilesLimit& operator=(const OpenFilesLimit&) = delete;

 private:
  rlimit old_{};
};

// More channels than files may be open at once (a desktop session allows 1,024): the
// channels are written a few hundred at a time, each file whole.
TEST_F(ExtractTest, MoreChannelsThanFilesMayBeOpenAtOnce) {
  const std::uint16_t channels = 700;
  const SampleWidth& width = WidthNamed("u8");
  const auto samples = WidthSamples(width, 7 * std::size_t{channels});
  Put("poly.wav", RiffImage({{"fmt ", width.Fmt(channels, 8000)}, {"data", Joined(samples)}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  ASSERT_TRUE(ExtractionTakes(W));
  {
    OpenFilesLimit limit(300);
    EXPECT_EQ(WFextractClosedMultichannelFileToMono(W), 0);
  }
  EXPECT_TRUE(sink.Boxes().empty());
  EXPECT_EQ(FolderContent(drive.native()).size(), channels + 1u);
  for (std::size_t channel = 1; channel <= channels; ++channel) {
    const std::string name = "poly" + std::to_string(channel) + ".wav";
    ASSERT_TRUE(SameBytes(Get(name),
                          WrittenImage(width.Fmt(1, 8000), {}, Joined(samples, channels, channel))))
        << name;
  }
  ExpectPeersRead(Native("poly700.wav"), {1, 8000, 7, true, width.peer});
}

TEST_F(ExtractTest, OutputNameLinkedToTheSourceLeavesTheSourceAlone) {
  const auto samples = Frames(10, 2);
  Put("take.wav", PcmFile(2, samples));
  const std::string source = Get("take.wav");
  ASSERT_EQ(link(Native("take.wav").c_str(), Native("take1.wav").c_str()), 0);
  ASSERT_EQ(ReadWaveFile(W), 0);

  // The stereo file under a channel's name is no channel of it: nothing is written.
  EXPECT_EQ(WFextractClosedMultichannelFileToMono(W), -1);
  EXPECT_EQ(Get("take.wav"), source);
  EXPECT_EQ(Get("take1.wav"), source);
  EXPECT_FALSE(Exists("take2.wav"));
  EXPECT_EQ(sink.Texts().size(), 1u);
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

// Another program cut the source after it was read: the extraction reads it again and
// writes what the file holds now, not mono files that run past its end.
TEST_F(ExtractTest, SourceCutAfterReadingIsReadAgain) {
  const auto samples = Frames(400000, 3);
  const std::string whole = PcmFile(3, samples);  // 2,400,000 bytes: two input blocks
  Put("take.wav", whole);
  ASSERT_EQ(ReadWaveFile(W), 0);
  const std::size_t keptFrames = 2 * 1024 * 1024 / 6 + 1000;
  std::string cut = whole.substr(0, 44 + keptFrames * 6);
  cut.replace(40, 4, U32(static_cast<std::uint32_t>(keptFrames * 6)));
  cut.replace(4, 4, U32(static_cast<std::uint32_t>(cut.size() - 8)));
  ChangeBehindTheProgramsBack(Native("take.wav"), cut);

  EXPECT_EQ(WFextractClosedMultichannelFileToMono(W), 0);
  EXPECT_TRUE(sink.Texts().empty());
  EXPECT_EQ(W.DataBlockSize, keptFrames * 6);
  const std::vector<std::int16_t> kept(samples.begin(),
                                       samples.begin() + static_cast<long>(keptFrames * 3));
  for (std::size_t channel = 1; channel <= 3; ++channel) {
    SCOPED_TRACE(channel);
    const std::string name = "take" + std::to_string(channel) + ".wav";
    EXPECT_EQ(Get(name), WrittenImage(FmtContent(1, 44100, 16), {}, Channel(kept, 3, channel)));
    ExpectPeersRead(Native(name), {1, 44100, static_cast<std::uint32_t>(keptFrames)});
  }
  EXPECT_EQ(Get("take.wav"), cut);
}

// All mono files are written in one pass over the source, in reads of megabytes.
TEST_F(ExtractTest, SourceIsReadOnceInLargeBlocks) {
  const std::size_t frames = 6 * 1024 * 1024 / 12;  // 6 MiB of six channels
  Put("take.wav", PcmFile(6, Frames(frames, 6)));
  ASSERT_EQ(ReadWaveFile(W), 0);
  const IoCounters before = ReadCounters();
  EXPECT_EQ(WFextractClosedMultichannelFileToMono(W), 0);
  const IoCounters after = ReadCounters();
  const std::uint64_t sampleBytes = frames * 12;
  EXPECT_LT(after.bytesRead - before.bytesRead, sampleBytes + sampleBytes / 10);
  EXPECT_LE(after.readCalls - before.readCalls, 40u) << "four reads of the samples, and headers";
  EXPECT_EQ(FolderContent(drive.native()).size(), 7u);
}

TEST_F(ExtractTest, ChannelThatCannotBeCreatedStopsTheExtraction) {
  const auto samples = Frames(10, 3);
  SmallTmpfs fs(64 * 1024, /*inodes=*/3);  // the root, the source and one mono file
  REQUIRE_TMPFS(fs);
  WriteNative(fs.nativePath("take.wav"), PcmFile(3, samples));
  W.FileName = fs.path("take.wav");
  ASSERT_EQ(ReadWaveFile(W), 0);

  EXPECT_EQ(WFextractClosedMultichannelFileToMono(W), platform::kErrDiskFull);
  EXPECT_EQ(sink.Texts(), (std::vector<std::string>{IoBox(kWhere, "WaveFile IOerror 101 Rewrite",
                                                          platform::kErrDiskFull)}));
  // Nothing was written yet: the first channel's file goes as well.
  EXPECT_EQ(FolderContent(fs.nativePath("")), (std::vector<std::string>{"take.wav"}));
}

// A link at a channel's name that leads nowhere takes the name and is no earlier channel:
// the extraction stops with a message, whatever the answer to replacing would be, and
// nothing is written where the link led.
TEST_F(ExtractTest, ALinkAtAChannelsNameStopsTheExtractionAndIsNeverFollowed) {
  const auto samples = Frames(10, 2);
  const std::string elsewhere = Native("elsewhere");
  std::filesystem::create_directory(elsewhere);
  Put("take.wav", PcmFile(2, samples));
  ASSERT_EQ(symlink((elsewhere + "/take1.wav").c_str(), Native("take1.wav").c_str()), 0);
  ASSERT_EQ(ReadWaveFile(W), 0);
  sink.Clear();
  sink.QueueAnswer(true);  // a question would be answered Yes

  EXPECT_EQ(WFextractClosedMultichannelFileToMono(W), -1);
  ASSERT_EQ(sink.Boxes().size(), 1u);
  EXPECT_EQ(sink.Boxes()[0].kind, platform::BoxKind::Message);
  EXPECT_THAT(sink.Boxes()[0].text, ::testing::HasSubstr("take1.wav\"  ist keine frühere Ausgabe"));
  EXPECT_TRUE(FolderContent(elsewhere).empty()) << "nothing was written where the link led";
  struct stat st;
  ASSERT_EQ(lstat(Native("take1.wav").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_FALSE(NativeExists(Native("take2.wav")));
}

// A real full disk, on the second of two channels: the first channel would fit, the second
// does not, and nothing is left behind; the source is as it was. A channel fits when its
// whole file does, chain included, not only its share of the samples.
TEST_F(ExtractTest, AnExtractionThatDoesNotFitLeavesNoChannelBehind) {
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
      {"less than the share of samples", 2, -1},  // 8,192 free bytes
      {"the share but not the chain", 5, -1},     // 20,480 free, the file needs 50,052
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
        "Warning:\rThere's not enough FreeBytes on the actual drive!\rFree Bytes = " +
        std::to_string(c.sparePages * kPage);
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{expectedBox}));
    EXPECT_EQ(FolderContent(fs.nativePath("")), (std::vector<std::string>{"take.wav"}));
    EXPECT_EQ(ReadNative(fs.nativePath("take.wav")), sourceImage);
  }
}

}  // namespace
