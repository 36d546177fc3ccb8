// Edits work on the file as it is on disk: one that another program overwrote after it was
// read, one with two "data" chunks, one whose backup name would be too long.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/io_status.h"
#include "wavefile/extract.h"
#include "wavefile/peer_check.h"
#include "wavefile/reader.h"
#include "wavefile/split.h"
#include "wavefile/strip_silence.h"
#include "wavefile/wave_builder.h"
#include "wavefile/wave_fixture.h"

using namespace testing_support;

namespace {

// Samples far above the silence threshold everywhere, so that stripping keeps them all.
std::vector<std::int16_t> Loud(std::size_t count, std::int16_t base) {
  std::vector<std::int16_t> samples(count);
  for (std::size_t k = 0; k < count; ++k)
    samples[k] = static_cast<std::int16_t>((k % 2 ? -1 : 1) * (base + static_cast<int>(k % 97)));
  return samples;
}

// `samples` of `channels` behind `quiet` silent frames. Two of them before loud samples
// give strip a frame to cut: the walk back keeps the one next to the sound.
std::vector<std::int16_t> AfterQuiet(std::vector<std::int16_t> samples, std::size_t channels,
                                     std::size_t quiet) {
  samples.insert(samples.begin(), quiet * channels, 0);
  return samples;
}

std::string Bext(const std::string& description) {
  std::string bext = description;
  bext.resize(602, '\0');
  return bext;
}

class EditSafetyTest : public WaveTest {
 protected:
  std::string Native(const std::string& name) const { return drive.nativePath(name); }
};

// Ctrl+M after another program overwrote the file: the edit reads it again and strips the
// file as it is now; the backup holds that content, not a mix of old header and new samples.
TEST_F(EditSafetyTest, StripReadsAFileChangedSinceItWasReadAgain) {
  const auto stereo = Loud(2 * 3000, 3000);
  const std::string before = RiffImage(
      {{"fmt ", FmtContent(2, 44100, 16)}, {"bext", Bext("Alt")}, {"data", Samples16(stereo)}});
  struct Case {
    const char* what;
    std::string fmt;
    std::vector<Chunk> chain;
    std::vector<std::int16_t> samples;
    PeerView peers;
  };
  const auto mono = Loud(9000, 5000);
  const std::vector<Case> cases = {
      {"other format, longer", FmtContent(1, 8000, 16), {}, mono, {1, 8000, 9000}},
      {"same size, other description and samples",
       FmtContent(2, 44100, 16),
       {{"bext", Bext("Neu")}},
       Loud(2 * 3000, 7000),
       {2, 44100, 3000}},
      {"shorter", FmtContent(2, 44100, 16), {}, Loud(2 * 500, 4000), {2, 44100, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sink.Clear();
    std::filesystem::remove(Native("take7_OLD.wav"));
    Put("take7.wav", before);
    ASSERT_EQ(ReadWaveFile(W), 0);
    std::vector<Chunk> chunks = {{"fmt ", c.fmt}};
    chunks.insert(chunks.end(), c.chain.begin(), c.chain.end());
    const std::size_t channels = c.peers.channels;
    chunks.push_back({"data", Samples16(AfterQuiet(c.samples, channels, 2))});
    const std::string now = RiffImage(chunks);
    ChangeBehindTheProgramsBack(Native("take7.wav"), now);

    EXPECT_EQ(StripSilence(W, 24), 0);
    EXPECT_TRUE(sink.Texts().empty());
    // The cut frame moves the time of the first sample on by one.
    std::vector<Chunk> kept = c.chain;
    for (Chunk& chunk : kept)
      if (chunk.id == "bext") chunk.content[338] = 1;
    EXPECT_TRUE(SameBytes(Get("take7.wav"),
                          WrittenImage(c.fmt, kept, Samples16(AfterQuiet(c.samples, channels, 1)),
                                       DataOffsetOf(now) + 2 * channels)));
    EXPECT_EQ(Get("take7_OLD.wav"), now) << "the backup is the file as it was before the edit";
    ExpectPeersRead(Native("take7.wav"), {c.peers.channels, c.peers.rate, c.peers.frames + 1});
  }
}

// The stamp tells a file that did not change: it is not read again for every edit.
TEST_F(EditSafetyTest, AnUnchangedFileIsNotReadAgain) {
  Put("take7.wav", RiffImage({{"fmt ", FmtContent(2, 44100, 16)},
                              {"data", Samples16(AfterQuiet(Loud(200, 900), 2, 2))}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  W.DataBuffer[0] = 0x5A;  // a reading would overwrite it
  EXPECT_EQ(StripSilence(W, 24), 0);
  EXPECT_EQ(W.DataBuffer[0], 0x5A);
}

// A file with a main "data" chunk of 4,000 frames and a stray one of 1,000 behind it: sox
// reads the first, and so do the edits, which keep the main chunk's frames.
TEST_F(EditSafetyTest, EditsTakeTheFirstOfTwoDataChunks) {
  const auto main = AfterQuiet(Loud(2 * 3998, 3000), 2, 2);
  const auto tail = Loud(2 * 1000, 9000);
  const std::string image = RiffImage(
      {{"fmt ", FmtContent(2, 44100, 16)}, {"data", Samples16(main)}, {"data", Samples16(tail)}});
  const std::string mainBytes = Samples16(main);
  Put("take.wav", image);
  const std::string soxi = RunCommand("soxi -s '" + Native("take.wav") + "'");
  ASSERT_EQ(soxi, "4000\n") << "sox reads the first data chunk";

  ASSERT_EQ(ReadWaveFile(W), 0);
  EXPECT_EQ(SplitWaveFile(W, 1000), 0);
  EXPECT_EQ(Get("take_1.wav"),
            WrittenImage(FmtContent(2, 44100, 16), {}, mainBytes.substr(0, 4000), W.DataOffset));
  EXPECT_EQ(Get("take_2.wav"), WrittenImage(FmtContent(2, 44100, 16), {}, mainBytes.substr(4000),
                                            W.DataOffset + 4000));
  ExpectPeersRead(Native("take_1.wav"), {2, 44100, 1000});
  ExpectPeersRead(Native("take_2.wav"), {2, 44100, 3000});

  EXPECT_EQ(StripSilence(W, 24), 0);
  // The first of the two quiet frames is cut.
  EXPECT_EQ(Get("take.wav"), WrittenImage(FmtContent(2, 44100, 16), {}, mainBytes.substr(4),
                                          DataOffsetOf(image) + 4));
  EXPECT_EQ(Get("take_OLD.wav"), image);
  ExpectPeersRead(Native("take.wav"), {2, 44100, 3999});
  EXPECT_TRUE(sink.Texts().empty());
}

// A name so long that "_OLD" or "_1" no longer fits: Ctrl+M and split both say that the
// name is too long, and leave the file alone.
TEST_F(EditSafetyTest, NamesTooLongForTheDerivedFilesAreReportedAsSuch) {
  const std::string name = std::string(250, 'n') + ".wav";  // 254 bytes: the longest is 255
  const std::string image = RiffImage(
      {{"fmt ", FmtContent(2, 44100, 16)}, {"data", Samples16(AfterQuiet(Loud(400, 900), 2, 2))}});
  const std::string tooLong = "Der Name oder die Endung der Datei ist zu lang.";
  struct Case {
    const char* what;
    int (*edit)(RWave&);
    int result;
    std::vector<std::string> boxes;
  };
  const std::vector<Case> cases = {
      {"Ctrl+M",
       [](RWave& W) { return StripSilence(W, 24); },
       platform::kErrFilenameTooLong,
       {IoBox("function BeforeEditing", "CreateEmptyWaveFileSUB", platform::kErrFilenameTooLong)}},
      {"split",
       [](RWave& W) { return SplitWaveFile(W, 50); },
       -1,
       {IoBox("function SplitWaveFile", "Rewrite pW^.f", platform::kErrFilenameTooLong),
        IoBox("function SplitWaveFile", "Rewrite pW^.f", platform::kErrFilenameTooLong)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sink.Clear();
    Put(name, image);
    ASSERT_EQ(ReadWaveFile(W), 0);
    EXPECT_EQ(c.edit(W), c.result);
    EXPECT_EQ(sink.Texts(), c.boxes);
    for (const std::string& box : sink.Texts()) EXPECT_TRUE(box.ends_with(tooLong)) << box;
    EXPECT_EQ(FolderContent(drive.native()), (std::vector<std::string>{name}));
    EXPECT_EQ(Get(name), image);
    EXPECT_EQ(W.FileName, drive.path(name));
  }
}

}  // namespace
