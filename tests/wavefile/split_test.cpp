// SplitWaveFile: the exact bytes of both parts, refused positions, and parts whose writing
// fails (missing or shortened source, uncreatable part, full disk).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <gmock/gmock.h>

#include "platform/io_status.h"
#include "support/immutable_flag.h"
#include "support/small_tmpfs.h"
#include "wavefile/peer_check.h"
#include "wavefile/reader.h"
#include "wavefile/sample_widths.h"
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
  const std::string bext = BextWithTimeReference("Interview", 0);
  const std::string list = "INFOICMT" + U32(15) + "ungerade Laenge";  // odd: padded on writing
  const std::string samples = Samples(2 * 10000);
  Put("take.wav", RiffImage({{"fmt ", kStereo},
                             {"bext", bext},
                             {"cue ", CueChunkContent({CueRecord(1, 2500)})},
                             {"fact", U32(10000)},
                             {"data", samples},
                             {"LIST", list}}));
  const std::string source = Get("take.wav");
  ASSERT_EQ(ReadWaveFile(W), 0);

  EXPECT_EQ(SplitWaveFile(W, 2500), 0);
  EXPECT_TRUE(sink.Boxes().empty());
  // The cue point at the split is the second part's first frame.
  EXPECT_EQ(Get("take_1.wav"),
            WrittenImage(kStereo, {{"bext", bext}, {"fact", U32(2500)}, {"LIST", list}},
                         samples.substr(0, 10000), W.DataOffset));
  EXPECT_EQ(Get("take_2.wav"), WrittenImage(kStereo,
                                            {{"bext", BextWithTimeReference("Interview", 2500)},
                                             {"cue ", CueChunkContent({CueRecord(1, 0)})},
                                             {"fact", U32(7500)},
                                             {"LIST", list}},
                                            samples.substr(10000), W.DataOffset + 10000));
  EXPECT_EQ(Get("take.wav"), source);
  EXPECT_FALSE(W.f.IsOpen());
  ExpectPeersRead(Native("take_1.wav"), {2, 44100, 2500});
  ExpectPeersRead(Native("take_2.wav"), {2, 44100, 7500});
}

// Parts of an RF64 source that fit are plain RIFF files, with their own room for "ds64";
// the source's "ds64" is not carried into them.
TEST_F(SplitTest, PartsOfAnRf64SourceThatFitArePlainWave) {
  const std::string samples = Samples(2 * 3000);
  const std::string bext = BextWithTimeReference("Lang", 7);
  Put("long.wav", Rf64Image({{"ds64", Ds64Content(4 + 36 + 24 + 610 + 8 + samples.size(),
                                                  samples.size(), 3000)},
                             {"fmt ", kStereo},
                             {"bext", bext},
                             {"data", samples, 0xFFFFFFFF}}));
  ASSERT_EQ(ReadWaveFile(W), 0) << testing::PrintToString(sink.Texts());
  ASSERT_EQ(W.DataBlockSize, samples.size());

  EXPECT_EQ(SplitWaveFile(W, 1000), 0);
  EXPECT_TRUE(sink.Boxes().empty());
  EXPECT_EQ(Get("long_1.wav"),
            WrittenImage(kStereo, {{"bext", bext}}, samples.substr(0, 4000), W.DataOffset));
  EXPECT_EQ(Get("long_2.wav"),
            WrittenImage(kStereo, {{"bext", BextWithTimeReference("Lang", 1007)}},
                         samples.substr(4000), W.DataOffset + 4000));
  ExpectPeersRead(Native("long_1.wav"), {2, 44100, 1000});
  ExpectPeersRead(Native("long_2.wav"), {2, 44100, 2000});
}

// Every part describes itself: its sample count, its time of day and its own cue points
// with their labels, notes and texts.
TEST_F(SplitTest, PartsCarryTheirOwnFrameCountTimeAndCuePoints) {
  const std::string fmt = FmtContent(1, 48000, 16);
  const std::string samples = Samples(10000);
  // Seconds since midnight at 48 kHz, past 32 bits, so that adding frames must carry.
  const std::uint64_t reference = 0x1FFFFF000ull;
  const std::string cue =
      CueChunkContent({CueRecord(1, 1000), CueRecord(2, 7000, 0), CueRecord(3, 4000)});
  const Chunk label1{"labl", U32(1) + "Anfang"};
  const Chunk note2{"note", U32(2) + "Mitte"};  // odd: its pad byte goes with it
  const Chunk orphan{"labl", U32(9) + "ohne Punkt"};
  Put("take.wav",
      RiffImage(
          {{"fmt ", fmt},
           {"bext", BextWithTimeReference("Probe", reference)},
           {"fact", U32(10000) + U32(77)},
           {"cue ", cue},
           {"LIST", AdtlListContent(
                        {label1, note2, {"ltxt", LtxtEntryContent(3, 8000, "Refrain")}, orphan})},
           {"data", samples}}));
  ASSERT_EQ(ReadWaveFile(W), 0);

  EXPECT_EQ(SplitWaveFile(W, 4000), 0);
  EXPECT_TRUE(sink.Boxes().empty());
  EXPECT_EQ(Get("take_1.wav"), WrittenImage(fmt,
                                            {{"bext", BextWithTimeReference("Probe", reference)},
                                             {"fact", U32(4000) + U32(77)},
                                             {"cue ", CueChunkContent({CueRecord(1, 1000)})},
                                             {"LIST", AdtlListContent({label1, orphan})}},
                                            samples.substr(0, 8000), W.DataOffset));
  // Point 2's position said 0, outside this part: it takes its sample offset. The region
  // of point 3 is cut at the end of the part.
  EXPECT_EQ(
      Get("take_2.wav"),
      WrittenImage(fmt,
                   {{"bext", BextWithTimeReference("Probe", reference + 4000)},
                    {"fact", U32(6000) + U32(77)},
                    {"cue ", CueChunkContent({CueRecord(2, 3000), CueRecord(3, 0)})},
                    {"LIST", AdtlListContent(
                                 {note2, {"ltxt", LtxtEntryContent(3, 6000, "Refrain")}, orphan})}},
                   samples.substr(8000), W.DataOffset + 8000));
  ExpectPeersRead(Native("take_1.wav"), {1, 48000, 4000});
  ExpectPeersRead(Native("take_2.wav"), {1, 48000, 6000});

  // A part without any of the points loses "cue " and the "adtl" list that only served them.
  Put("take.wav", RiffImage({{"fmt ", fmt},
                             {"cue ", CueChunkContent({CueRecord(1, 9000)})},
                             {"LIST", AdtlListContent({{"labl", U32(1) + "Ende"}})},
                             {"data", samples}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  sink.QueueAnswer(true);
  EXPECT_EQ(SplitWaveFile(W, 4000), 0);
  EXPECT_EQ(Get("take_1.wav"), WrittenImage(fmt, {}, samples.substr(0, 8000), W.DataOffset));
}

// Parts of an earlier split are never replaced unasked; No writes nothing.
TEST_F(SplitTest, EarlierPartsAreReplacedOnlyAfterYes) {
  const std::string samples = Samples(2 * 10);
  Put("Interview.wav", RiffImage({{"fmt ", kStereo}, {"data", samples}}));
  // The parts of a split at frame 2.
  const std::string first = RiffImage({{"fmt ", kStereo}, {"data", samples.substr(0, 8)}});
  const std::string second = RiffImage({{"fmt ", kStereo}, {"data", samples.substr(8)}});
  WriteNative(Native("Interview_1.wav"), first);
  ASSERT_EQ(ReadWaveFile(W), 0);
  const std::vector<RecordedBox> question = {
      {BoxKind::Question,
       "Diese Datei gibt es schon:\r\rC:\\Interview_1.wav\r\rSoll sie ersetzt werden?",
       "Dateien ersetzen"}};

  EXPECT_EQ(SplitWaveFile(W, 4), -1);
  EXPECT_EQ(sink.Boxes(), question);
  EXPECT_EQ(FolderContent(drive.native()),
            (std::vector<std::string>{"Interview.wav", "Interview_1.wav"}));
  EXPECT_EQ(Get("Interview_1.wav"), first);

  sink.Clear();
  WriteNative(Native("Interview_2.wav"), second);
  sink.QueueAnswer(true);
  EXPECT_EQ(SplitWaveFile(W, 4), 0);
  ASSERT_EQ(sink.Boxes().size(), 1u);
  EXPECT_EQ(sink.Boxes()[0].text,
            "Diese Dateien gibt es schon:\r\rC:\\Interview_1.wav\rC:\\Interview_2.wav\r\r"
            "Sollen sie ersetzt werden?");
  EXPECT_EQ(Get("Interview_1.wav"), WrittenImage(kStereo, {}, samples.substr(0, 16), W.DataOffset));
  EXPECT_EQ(Get("Interview_2.wav"),
            WrittenImage(kStereo, {}, samples.substr(16), W.DataOffset + 16));
  // What they replaced is in the trash, not gone.
  EXPECT_EQ(ReadNative(dataHome.Trashed("Interview_1.wav")), first);
  EXPECT_EQ(ReadNative(dataHome.Trashed("Interview_2.wav")), second);
}

// A file under a part's name that is no part of this file (a take of its own, a part of
// another take, a half-written part, the file itself under another name) is never
// replaced: the split stops with a message naming both, before any question.
TEST_F(SplitTest, AFileThatIsNoEarlierPartIsNeverReplaced) {
  const std::string samples = Samples(2 * 10);
  const std::string source = RiffImage({{"fmt ", kStereo}, {"data", samples}});
  const std::string other = Samples(2 * 12).substr(8);
  struct Case {
    const char* what;
    const char* name;
    std::string content;
  };
  const std::vector<Case> cases = {
      {"a take of its own", "Interview_1.wav", "mine"},
      {"another take's first part", "Interview_1.wav",
       RiffImage({{"fmt ", kStereo}, {"data", other.substr(0, 8)}})},
      {"the first frames under the second part's name", "Interview_2.wav",
       RiffImage({{"fmt ", kStereo}, {"data", samples.substr(0, 8)}})},
      {"the frames in another format", "Interview_1.wav",
       RiffImage({{"fmt ", FmtContent(1, 44100, 16)}, {"data", samples.substr(0, 8)}})},
      {"a part whose writing was cut short", "Interview_1.wav",
       RiffImage({{"fmt ", kStereo}, {"data", samples.substr(0, 8)}}).substr(0, 50)},
      {"the whole file", "Interview_2.wav", source},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sink.Clear();
    for (const std::string& name : FolderContent(drive.native()))
      std::filesystem::remove(Native(name));
    Put("Interview.wav", source);
    WriteNative(Native(c.name), c.content);
    ASSERT_EQ(ReadWaveFile(W), 0);
    sink.QueueAnswer(true);  // a question would be answered Yes
    EXPECT_EQ(SplitWaveFile(W, 4), -1);
    ASSERT_EQ(sink.Boxes().size(), 1u);
    EXPECT_EQ(sink.Boxes()[0].kind, BoxKind::Message);
    EXPECT_TRUE(sink.Boxes()[0].text.starts_with("Die Datei  \"C:\\" + std::string(c.name) +
                                                 "\"  ist keine frühere Ausgabe (Teil "))
        << sink.Boxes()[0].text;
    EXPECT_NE(sink.Boxes()[0].text.find("von  \"C:\\Interview.wav\""), std::string::npos);
    EXPECT_EQ(Get(c.name), c.content);
    EXPECT_EQ(FolderContent(drive.native()).size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(dataHome.trash() + "/files"));
  }
}

// The first part's old file goes to the trash, the second's name is a folder, which cannot
// go there. Nothing is written, and the first is back in its place.
TEST_F(SplitTest, WhenOneReplacedFileCannotGoToTheTrashTheOthersComeBack) {
  // The parts of an earlier split at frame 4; the second cannot leave its place.
  const std::string samples = Samples(2 * 10);
  const std::string first = RiffImage({{"fmt ", kStereo}, {"data", samples.substr(0, 16)}});
  const std::string second = RiffImage({{"fmt ", kStereo}, {"data", samples.substr(16)}});
  Put("Interview.wav", RiffImage({{"fmt ", kStereo}, {"data", samples}}));
  WriteNative(Native("Interview_1.wav"), first);
  WriteNative(Native("Interview_2.wav"), second);
  if (!testing_support::SetImmutable(Native("Interview_2.wav"), true))
    GTEST_SKIP() << "no immutable flag on this file system";
  ASSERT_EQ(ReadWaveFile(W), 0);
  sink.QueueAnswer(true);

  EXPECT_EQ(SplitWaveFile(W, 4), -1);
  ASSERT_EQ(sink.Boxes().size(), 2u);
  EXPECT_TRUE(sink.Boxes()[1].text.starts_with(
      "Die Datei  \"C:\\Interview_2.wav\"  kann nicht in den Papierkorb verschoben werden:\r"))
      << sink.Boxes()[1].text;
  testing_support::SetImmutable(Native("Interview_2.wav"), false);
  EXPECT_EQ(Get("Interview_1.wav"), first);
  EXPECT_EQ(Get("Interview_2.wav"), second);
  EXPECT_TRUE(NamesIn(dataHome.trash() + "/files").empty());
  EXPECT_TRUE(NamesIn(dataHome.trash() + "/info").empty());
}

TEST_F(SplitTest, PositionsAtTheEdgesOfTheData) {
  const std::string samples = Samples(2 * 10);
  Put("edge.wav", RiffImage({{"fmt ", kStereo}, {"data", samples}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  // SplitPos 1: the first part holds one frame; Frames - 1: the second does.
  for (const std::uint32_t splitPos : {1u, 9u}) {
    SCOPED_TRACE(splitPos);
    if (splitPos != 1) sink.QueueAnswer(true);  // the parts of the split before are there
    EXPECT_EQ(SplitWaveFile(W, splitPos), 0);
    EXPECT_EQ(Get("edge_1.wav"),
              WrittenImage(kStereo, {}, samples.substr(0, 4 * splitPos), W.DataOffset));
    EXPECT_EQ(Get("edge_2.wav"),
              WrittenImage(kStereo, {}, samples.substr(4 * splitPos), W.DataOffset + 4 * splitPos));
    ExpectPeersRead(Native("edge_1.wav"), {2, 44100, splitPos});
    ExpectPeersRead(Native("edge_2.wav"), {2, 44100, 10 - splitPos});
  }
  EXPECT_EQ(sink.Boxes().size(), 1u) << "the question";
}

TEST_F(SplitTest, PositionOutsideTheFramesIsRefused) {
  struct Case {
    const char* what;
    std::string fmt;
    std::size_t sampleCount;
    std::uint32_t splitPos;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"SplitPos = 0", kStereo, 20, 0,
       "Die Datei  \"C:\\take.wav\"  wird nicht geteilt: an ihrem Anfang (Stelle 0) bliebe der "
       "erste Teil leer."},
      {"SplitPos = Frames", kStereo, 20, 10, "SplitPos > W.DataBlockSize\r\t10\rSplitPos\t10"},
      {"far past the end", kStereo, 20, 0xFFFFFFFF,
       "SplitPos > W.DataBlockSize\r\t10\rSplitPos\t4294967295"},
      {"no samples", kStereo, 0, 0, "SplitPos > W.DataBlockSize\r\t0\rSplitPos\t0"},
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
  EXPECT_EQ(Get("surround_1.wav"), WrittenImage(fmt, {}, samples.substr(0, 8 * 30), W.DataOffset));
  EXPECT_EQ(Get("surround_2.wav"),
            WrittenImage(fmt, {}, samples.substr(8 * 30), W.DataOffset + 8 * 30));
  // libsndfile asks for a "fact" chunk in every extensible file, PCM or not.
  const PeerCoding coding = WidthNamed("ext-s16").peer;
  ExpectPeersRead(Native("surround_1.wav"), {4, 48000, 30, /*expectNoComplaint=*/false, coding});
  ExpectPeersRead(Native("surround_2.wav"), {4, 48000, 70, /*expectNoComplaint=*/false, coding});
  EXPECT_TRUE(sink.Boxes().empty());
}

// Split cuts whole frames whatever their coding: 8-bit mono frames of one byte, 24-bit
// frames of three channels, float and extensible ones; each part describes its frames.
TEST_F(SplitTest, EveryWidthSplitsOnWholeFrames) {
  struct Case {
    std::string width;
    std::uint16_t channels;
  };
  const std::vector<Case> cases = {{"u8", 1},      {"u8", 2},         {"s24", 1}, {"s24", 3},
                                   {"s32", 2},     {"f32", 1},        {"f64", 2}, {"ext-s24", 6},
                                   {"ext-f32", 2}, {"ext-s20in24", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width + ", " + std::to_string(c.channels) + " channels");
    const SampleWidth& width = WidthNamed(c.width);
    const std::size_t frameBytes = std::size_t{width.Bytes()} * c.channels;
    const auto steps = DistinctSamples(1001 * std::size_t{c.channels});
    std::string samples;
    for (std::int16_t s : steps) samples += width.Sample(s);
    const std::string fmt = width.Fmt(c.channels, 48000, c.channels == 6 ? 0x3F : 0x3);
    Put("take.wav", RiffImage({{"fmt ", fmt},
                               {"bext", BextWithTimeReference("Teil", 1000)},
                               {"fact", U32(1001)},
                               {"cue ", CueChunkContent({CueRecord(1, 100), CueRecord(2, 500)})},
                               {"data", samples}}));
    ASSERT_EQ(ReadWaveFile(W), 0);
    sink.Clear();
    // The parts of the case before are of another source.
    std::filesystem::remove(Native("take_1.wav"));
    std::filesystem::remove(Native("take_2.wav"));
    EXPECT_EQ(SplitWaveFile(W, 333), 0);
    EXPECT_TRUE(SameBytes(Get("take_1.wav"),
                          WrittenImage(fmt,
                                       {{"bext", BextWithTimeReference("Teil", 1000)},
                                        {"fact", U32(333)},
                                        {"cue ", CueChunkContent({CueRecord(1, 100)})}},
                                       samples.substr(0, 333 * frameBytes), W.DataOffset)));
    EXPECT_TRUE(
        SameBytes(Get("take_2.wav"),
                  WrittenImage(fmt,
                               {{"bext", BextWithTimeReference("Teil", 1333)},
                                {"fact", U32(668)},
                                {"cue ", CueChunkContent({CueRecord(2, 167)})}},
                               samples.substr(333 * frameBytes), W.DataOffset + 333 * frameBytes)));
    ExpectPeersRead(Native("take_1.wav"), {c.channels, 48000, 333, true, width.peer});
    ExpectPeersRead(Native("take_2.wav"), {c.channels, 48000, 668, true, width.peer});
  }
}

TEST_F(SplitTest, PartNamesLinkedToTheSourceLeaveTheSourceAlone) {
  const std::string samples = Samples(2 * 10);
  Put("take.wav", RiffImage({{"fmt ", kStereo}, {"data", samples}}));
  const std::string source = Get("take.wav");
  ASSERT_EQ(link(Native("take.wav").c_str(), Native("take_1.wav").c_str()), 0);
  ASSERT_EQ(symlink(Native("take.wav").c_str(), Native("take_2.wav").c_str()), 0);
  ASSERT_EQ(ReadWaveFile(W), 0);

  // Each name holds the whole file, which is no part of it: nothing is written.
  sink.QueueAnswer(true);
  EXPECT_EQ(SplitWaveFile(W, 4), -1);
  EXPECT_EQ(Get("take.wav"), source);
  EXPECT_EQ(Get("take_1.wav"), source);
  EXPECT_EQ(Get("take_2.wav"), source);
  EXPECT_EQ(sink.Texts().size(), 1u);
}

TEST_F(SplitTest, SourceGoneAfterReadingLeavesNoParts) {
  Put("take.wav", RiffImage({{"fmt ", kStereo}, {"data", Samples(2 * 10)}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  ASSERT_EQ(unlink(Native("take.wav").c_str()), 0);

  EXPECT_EQ(SplitWaveFile(W, 3), -1);
  EXPECT_EQ(sink.Texts(),
            (std::vector<std::string>{IoBox("function SplitWaveFile", "Reset W.f", 2),
                                      IoBox("function SplitWaveFile", "Seek W.f", 103),
                                      IoBox("function WFcloseFile", "seek Data 1", 103),
                                      IoBox("function WFcloseFile", "seek Data 1", 103)}));
  EXPECT_TRUE(FolderContent(drive.native()).empty());
  EXPECT_EQ(platform::IOResult(), 0) << "no status is left pending";
}

// Another program cut the source after it was read: the position the user chose in the
// old picture means nothing now, so nothing is split, and the record shows the file as it
// is; a split chosen anew goes by that.
TEST_F(SplitTest, SourceCutAfterReadingIsReadAgainAndNotSplit) {
  const std::string samples = Samples(2 * 1000);
  Put("take.wav", RiffImage({{"fmt ", kStereo}, {"data", samples}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  const std::string cut = RiffImage({{"fmt ", kStereo}, {"data", samples.substr(0, 3000)}});
  ChangeBehindTheProgramsBack(Native("take.wav"), cut);

  EXPECT_EQ(SplitWaveFile(W, 400), -1);
  EXPECT_EQ(sink.Texts(), (std::vector<std::string>{
                              "Die Datei  \"C:\\take.wav\"  wurde seit dem Lesen von einem "
                              "anderen Programm geändert und ist neu gelesen worden:\rsie wird "
                              "nicht geteilt. Bitte wählen Sie die Stelle noch einmal."}));
  EXPECT_EQ(FolderContent(drive.native()), (std::vector<std::string>{"take.wav"}));
  EXPECT_EQ(W.DataBlockSize, 3000u);

  sink.Clear();
  EXPECT_EQ(SplitWaveFile(W, 400), 0);
  EXPECT_TRUE(sink.Texts().empty());
  EXPECT_EQ(Get("take_1.wav"), WrittenImage(kStereo, {}, samples.substr(0, 1600), W.DataOffset));
  EXPECT_EQ(Get("take_2.wav"),
            WrittenImage(kStereo, {}, samples.substr(1600, 1400), W.DataOffset + 1600));
  EXPECT_EQ(Get("take.wav"), cut);
  ExpectPeersRead(Native("take_1.wav"), {2, 44100, 400});
  ExpectPeersRead(Native("take_2.wav"), {2, 44100, 350});
}

// The second part is still written, and goes again: half a split is not left behind.
TEST_F(SplitTest, PartThatCannotBeCreatedIsReportedAndTheOtherGoesAgain) {
  const std::string samples = Samples(2 * 10);
  SmallTmpfs fs(64 * 1024, /*inodes=*/3);  // the root, the source and one part
  REQUIRE_TMPFS(fs);
  WriteNative(fs.nativePath("take.wav"), RiffImage({{"fmt ", kStereo}, {"data", samples}}));
  W.FileName = fs.path("take.wav");
  ASSERT_EQ(ReadWaveFile(W), 0);

  EXPECT_EQ(SplitWaveFile(W, 4), -1);
  EXPECT_EQ(sink.Boxes(),
            (std::vector<RecordedBox>{
                {BoxKind::Warning,
                 IoBox("function SplitWaveFile", "Rewrite pW^.f", platform::kErrDiskFull), ""}}));
  EXPECT_EQ(FolderContent(fs.nativePath("")), (std::vector<std::string>{"take.wav"}));
}

// Whatever else stands at a part's name, a folder or a link that leads nowhere, is no
// earlier part: the split stops with a message, whatever the answer to replacing would be,
// and nothing is written through a link.
TEST_F(SplitTest, AFolderOrALinkAtAPartsNameStopsTheSplitAndNoLinkIsFollowed) {
  const std::string samples = Samples(2 * 10);
  const std::string elsewhere = Native("elsewhere");
  for (const bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "a folder" : "links that lead nowhere");
    for (const auto& entry : std::filesystem::directory_iterator(drive.native()))
      std::filesystem::remove_all(entry.path());
    std::filesystem::create_directory(elsewhere);
    Put("take.wav", RiffImage({{"fmt ", kStereo}, {"data", samples}}));
    if (folder) {
      ASSERT_EQ(mkdir(Native("take_1.wav").c_str(), 0755), 0);
    } else {
      for (const char* part : {"take_1.wav", "take_2.wav"})
        ASSERT_EQ(symlink((elsewhere + "/" + part).c_str(), Native(part).c_str()), 0);
    }
    const std::vector<std::string> before = FolderContent(drive.native());
    ASSERT_EQ(ReadWaveFile(W), 0);
    sink.Clear();
    sink.QueueAnswer(true);  // a question would be answered Yes

    EXPECT_EQ(SplitWaveFile(W, 4), -1);
    ASSERT_EQ(sink.Boxes().size(), 1u);
    EXPECT_EQ(sink.Boxes()[0].kind, BoxKind::Message);
    EXPECT_THAT(sink.Boxes()[0].text,
                ::testing::HasSubstr("take_1.wav\"  ist keine frühere Ausgabe"));
    EXPECT_TRUE(FolderContent(elsewhere).empty()) << "nothing was written where a link led";
    EXPECT_EQ(FolderContent(drive.native()), before);
  }
}

// Another program cuts the source while the second part is copied: the split fails, the
// first part goes again, and the earlier parts that the user let it replace are back.
TEST_F(SplitTest, ASourceCutDuringTheSplitLeavesTheEarlierPartsAsTheyWere) {
  const std::string samples = Samples(2 * 10);
  Put("take.wav", RiffImage({{"fmt ", kStereo}, {"data", samples}}));
  const std::string first = RiffImage({{"fmt ", kStereo}, {"data", samples.substr(0, 8)}});
  const std::string second = RiffImage({{"fmt ", kStereo}, {"data", samples.substr(8)}});
  WriteNative(Native("take_1.wav"), first);
  WriteNative(Native("take_2.wav"), second);
  ASSERT_EQ(ReadWaveFile(W), 0);
  sink.QueueAnswer(true);  // replace the earlier parts?
  bool cut = false;
  const wavefile::EditProgress cutTheSource = [&](std::uint64_t, std::uint64_t) {
    if (!cut) cut = truncate(Native("take.wav").c_str(), 50) == 0;
    return true;
  };
  EXPECT_EQ(SplitWaveFile(W, 4, cutTheSource), -1);
  EXPECT_TRUE(cut);
  EXPECT_EQ(sink.Boxes().size(), 2u) << "the question, and the failed read";
  EXPECT_EQ(Get("take_1.wav"), first);
  EXPECT_EQ(Get("take_2.wav"), second);
  EXPECT_FALSE(std::filesystem::exists(dataHome.Trashed("take_1.wav")));
  EXPECT_FALSE(std::filesystem::exists(dataHome.Trashed("take_2.wav")));
}

TEST_F(SplitTest, APartThatFillsTheDiskTakesTheOtherWithIt) {
  constexpr std::size_t kPage = 4096;
  const std::string samples = Samples(2 * 150000);  // 600,000 bytes, 147 pages with header
  const std::string sourceImage = RiffImage({{"fmt ", kStereo}, {"data", samples}});
  // Room for a part of 200,000 sample bytes (49 pages) but not for one of 400,000, nor
  // for the first flush of the file's 256 KiB write buffer.
  const std::size_t pages = (sourceImage.size() + kPage - 1) / kPage + 56;
  struct Case {
    std::uint32_t splitPos;
    const char* whole;  // the part that fits, and goes with the other
  };
  const std::vector<Case> cases = {
      // The first part fails in the middle of its copy; the second is still written.
      {100000, "take_2.wav"},
      {50000, "take_1.wav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.whole);
    sink.Clear();
    SmallTmpfs fs(pages * kPage);
    REQUIRE_TMPFS(fs);
    WriteNative(fs.nativePath("take.wav"), sourceImage);
    W.FileName = fs.path("take.wav");
    ASSERT_EQ(ReadWaveFile(W), 0);

    EXPECT_EQ(SplitWaveFile(W, c.splitPos), -1);
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{IoBox("function WFcloseFile", "seek Data 1",
                                                            platform::kErrDiskFull)}));
    EXPECT_EQ(FolderContent(fs.nativePath("")), (std::vector<std::string>{"take.wav"}));
    EXPECT_EQ(ReadNative(fs.nativePath("take.wav")), sourceImage);
  }
}

}  // namespace
