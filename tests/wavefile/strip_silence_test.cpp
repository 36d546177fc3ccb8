// Silence stripping: where the kept range starts and ends, and what the files hold after.
#include "wavefile/strip_silence.h"
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "wavefile/peer_check.h"
#include "wavefile/reader.h"
#include "wavefile/sample_widths.h"
#include "wavefile/wave_builder.h"
#include "wavefile/wave_fixture.h"

using namespace testing_support;

namespace {

class StripSilenceTest : public WaveTest {
 protected:
  // Strips a file of the given samples; returns the result.
  int Strip(std::uint16_t channels, const std::vector<std::int16_t>& samples,
            std::vector<Chunk> extra = {}) {
    std::vector<Chunk> chunks = {{"fmt ", FmtContent(channels, 44100, 16)}};
    chunks.insert(chunks.end(), extra.begin(), extra.end());
    chunks.push_back({"data", Samples16(samples)});
    original = RiffImage(chunks);
    Put("take7.wav", original);
    EXPECT_EQ(ReadWaveFile(W), 0);
    return StripSilence(W, 24);
  }
  // The sample data of the stripped file, read back with the reader.
  std::string StrippedData() {
    RWave R;
    std::vector<unsigned char> big(1 << 20);
    R.DataBuffer = big.data();
    R.DataBufferSize = static_cast<std::uint32_t>(big.size());
    R.FileName = drive.path("take7.wav");
    EXPECT_EQ(ReadWaveFile(R), 0);
    return std::string(reinterpret_cast<char*>(big.data()), R.DataBlockSize);
  }
  std::string original;
};

std::vector<std::int16_t> Slice(const std::vector<std::int16_t>& v, std::size_t from,
                                std::size_t to) {
  return {v.begin() + static_cast<std::ptrdiff_t>(from),
          v.begin() + static_cast<std::ptrdiff_t>(to)};
}

TEST_F(StripSilenceTest, MonoStartsAtTheQuietSampleBeforeTheSound) {
  std::vector<std::int16_t> samples(100000, 0);
  for (int i = 30000; i < 60000; ++i) samples[i] = (i % 2) ? 1000 : -1000;
  EXPECT_EQ(Strip(1, samples), 0);
  // Kept: sample 29,999 (the quiet one before the trigger) to sample 59,999.
  EXPECT_EQ(W.DataBlockSize, 2u * 30001);
  EXPECT_EQ(StrippedData(), Samples16(Slice(samples, 29999, 60000)));
  EXPECT_EQ(Get("take7_OLD.wav"), original);
  EXPECT_TRUE(sink.Boxes().empty());
}

// The stripped file describes itself: its sample count, the time of its first sample and
// the cue points it still holds, with their labels; the backup keeps the source's.
TEST_F(StripSilenceTest, StrippedFileCarriesItsOwnFrameCountTimeAndCuePoints) {
  std::vector<std::int16_t> samples(100000, 0);
  for (int i = 30000; i < 60000; ++i) samples[i] = (i % 2) ? 1000 : -1000;
  const auto label = [](std::uint32_t id, const std::string& text) {
    return Chunk{"labl", U32(id) + text};
  };
  // Kept: samples 29,999 to 59,999. Points 1 and 4 lie outside, 4 on the first cut sample.
  const std::vector<Chunk> source = {
      {"bext", BextWithTimeReference("Strand", 5000)},
      {"fact", U32(100000)},
      {"cue ", CueChunkContent({CueRecord(1, 100), CueRecord(2, 40000), CueRecord(3, 59999),
                                CueRecord(4, 60000)})},
      {"LIST", AdtlListContent({label(1, "a"), label(2, "bb"), label(3, "c"), label(4, "dd")})}};
  EXPECT_EQ(Strip(1, samples, source), 0);
  EXPECT_EQ(
      Get("take7.wav"),
      WrittenImage(FmtContent(1, 44100, 16),
                   {{"bext", BextWithTimeReference("Strand", 5000 + 29999)},
                    {"fact", U32(30001)},
                    {"cue ", CueChunkContent({CueRecord(2, 10001), CueRecord(3, 30000)})},
                    {"LIST", AdtlListContent({label(2, "bb"), label(3, "c")})}},
                   Samples16(Slice(samples, 29999, 60000)), DataOffsetOf(original) + 2 * 29999));
  EXPECT_EQ(Get("take7_OLD.wav"), original);
  // The points that went with the cut ends are named.
  EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"Nicht übernommen: 1 Marker im abgeschnittenen "
                                                    "Anfang, 1 Marker im abgeschnittenen Ende"}));
}

TEST_F(StripSilenceTest, WalkBackFollowsEverQuieterSamples) {
  std::vector<std::int16_t> samples(3000, 0);
  const std::int16_t ramp[] = {50, 40, 30, 20, 10, 5, 8, 30, 60, 500};
  for (int i = 0; i < 10; ++i) samples[1200 + i] = ramp[i];
  for (int i = 1210; i < 3000; ++i) samples[i] = 500;
  EXPECT_EQ(Strip(1, samples), 0);
  EXPECT_EQ(StrippedData(), Samples16(Slice(samples, 1205, 3000)));  // byte 2,410 on
}

TEST_F(StripSilenceTest, StereoWalksBackThroughBothChannels) {
  std::vector<std::int16_t> samples(2 * 3000, 0);
  samples[2 * 499] = 60;       // first channel of frame 499: not quieter than 50
  samples[2 * 499 + 1] = 50;   // second channel of frame 499
  samples[2 * 500] = 100;      // first channel of frame 500
  samples[2 * 500 + 1] = 900;  // the trigger: second channel of frame 500
  for (std::size_t i = 2 * 501; i < samples.size(); ++i) samples[i] = 900;
  EXPECT_EQ(Strip(2, samples), 0);
  EXPECT_EQ(StrippedData(), Samples16(Slice(samples, 2 * 499, samples.size())));
}

TEST_F(StripSilenceTest, QuietStartLoudTailEnd) {
  // Nothing above 240: nothing is cut at the start. The last sample above 24 ends it.
  std::vector<std::int16_t> samples(10000, 10);
  for (int i = 0; i < 8000; ++i) samples[i] = 100;
  samples[8000] = -25;
  EXPECT_EQ(Strip(1, samples), 0);
  EXPECT_EQ(StrippedData(), Samples16(Slice(samples, 0, 8001)));
}

TEST_F(StripSilenceTest, EndScanLeavesTheFirstSamplesOfEachBlockUnseen) {
  // The end scan reads 4096-byte blocks aligned to the end of the data and skips the
  // first sample (mono) or the first three frames (stereo) of each block, and the first
  // 4096 bytes altogether: a last loud sample standing there does not end the sound.
  struct Case {
    std::uint16_t channels;
    std::size_t lastLoudSample;
  };
  for (const Case c : {Case{1, 4096}, Case{2, 2 * 2048 + 5}, Case{1, 100}}) {
    SCOPED_TRACE(c.lastLoudSample);
    std::vector<std::int16_t> samples(6144, 0);
    for (std::size_t i = 0; i < 100; ++i) samples[i] = 300;  // the sound starts at once
    samples[c.lastLoudSample] = 300;
    sink.Clear();
    // Seen, the loud sample would end the kept range and the tail would be cut.
    EXPECT_EQ(Strip(c.channels, samples), kStripNothingToCut) << "nothing is cut at the end";
    EXPECT_EQ(Get("take7.wav"), original);
  }
}

// Files of megabytes, read by the scans in many blocks at a time: a trigger on the first
// sample of a block walks back no further, the walk back stays within the trigger's block,
// the end scan still skips the first samples of each block far from the end, and the last
// loud sample counts wherever it lies.
TEST_F(StripSilenceTest, LongFilesAreCutWhereBlockByBlockScansCutThem) {
  struct Case {
    const char* what;
    std::uint16_t channels;
    std::size_t frames;
    std::vector<std::pair<std::size_t, std::int16_t>> set;  // sample index, value
    std::size_t loudFrom, loudTo;                           // samples of 1000
    std::size_t keptFrom, keptTo;                           // frames
  };
  const std::vector<Case> cases = {
      {"mono, trigger on a block's first sample",
       1,
       1250000,
       {{1045200, 30}, {700001, 30}},  // the first is a block's first sample, unseen
       524288,
       600000,
       524288,
       700002},
      {"mono, walk back up to the block's first sample",
       1,
       1250000,
       {{524289, 10}, {524288, 5}, {524287, 1}, {1045200, 30}, {700001, 30}},
       524290,
       600000,
       524288,
       700002},
      {"stereo",
       2,
       700000,
       {{2 * 648802 + 1, 30}, {2 * 430000, 30}},  // the first in a block's third frame, unseen
       2 * 262145 + 1,
       2 * 400000,
       262145,
       430001},
      {"six channels", 6, 250000, {{6 * 160000 + 2, 30}}, 6 * 87306 + 5, 6 * 100000, 87306, 160001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::int16_t> samples(c.frames * c.channels, 0);
    for (std::size_t i = c.loudFrom; i < c.loudTo; i += c.channels == 6 ? 6 : 1) samples[i] = 1000;
    for (const auto& [index, value] : c.set) samples[index] = value;
    std::remove(drive.nativePath("take7_OLD.wav").c_str());
    sink.Clear();
    ASSERT_EQ(Strip(c.channels, samples), 0);
    EXPECT_TRUE(sink.Boxes().empty());
    EXPECT_EQ(W.DataBlockSize, 2u * c.channels * (c.keptTo - c.keptFrom));
    EXPECT_TRUE(
        SameBytes(DataChunkOf(Get("take7.wav")),
                  Samples16(Slice(samples, c.keptFrom * c.channels, c.keptTo * c.channels))));
  }
}

// A take with nothing to cut, or nothing but silence, is left exactly as it is: no backup,
// no new layout, and a message that says why.
TEST_F(StripSilenceTest, NothingToCutOrNothingToKeepLeavesTheFileByteForByte) {
  std::vector<std::int16_t> loud(5000);
  for (std::size_t i = 0; i < loud.size(); ++i)
    loud[i] = static_cast<std::int16_t>(i % 2 ? 900 : -900);
  const std::string kNothing = "nichts abzuschneiden, sie beginnt und endet ohne Stille.";
  const std::string kSilence = "nur Stille, nach dem Abschneiden bliebe nichts übrig.";
  struct Case {
    const char* what;
    std::uint16_t channels;
    std::vector<std::int16_t> samples;
    int result;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"loud from the first to the last sample", 1, loud, kStripNothingToCut, kNothing},
      {"stereo, loud throughout", 2, loud, kStripNothingToCut, kNothing},
      {"six channels, loud throughout", 6,
       std::vector<std::int16_t>(loud.begin(), loud.begin() + 4998), kStripNothingToCut, kNothing},
      {"no samples at all", 1, {}, kStripNothingToCut, kNothing},
      // 24 is not above the threshold.
      {"silent", 1, std::vector<std::int16_t>(5000, 24), kStripOnlySilence, kSilence},
      {"stereo digital silence", 2, std::vector<std::int16_t>(5000, 0), kStripOnlySilence,
       kSilence},
      {"eight channels of silence", 8, std::vector<std::int16_t>(8000, -20), kStripOnlySilence,
       kSilence},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sink.Clear();
    // A chunk behind the data, which a rewrite would move before it.
    const std::string image = RiffImage({{"fmt ", FmtContent(c.channels, 44100, 16)},
                                         {"data", Samples16(c.samples)},
                                         {"LIST", "INFO"}});
    Put("take7.wav", image);
    ASSERT_EQ(ReadWaveFile(W), 0);
    EXPECT_EQ(StripSilence(W, 24), c.result);
    EXPECT_EQ(Get("take7.wav"), image);
    EXPECT_EQ(FolderContent(drive.native()), std::vector<std::string>{"take7.wav"});
    ASSERT_EQ(sink.Texts().size(), 1u);
    EXPECT_EQ(sink.Texts()[0],
              "Die Datei  \"" + drive.path("take7.wav") + "\"  bleibt, wie sie ist: " + c.message);
  }
}

// Another program deletes the new file while the kept samples are copied into it: the edit
// says so and is undone, instead of reporting a stripped file that is not there.
TEST_F(StripSilenceTest, ANewFileDeletedDuringTheEditIsReportedAndTheOriginalPutBack) {
  std::vector<std::int16_t> samples(100000, 0);
  for (int i = 30000; i < 60000; ++i) samples[i] = 1000;
  const std::string image = PcmFile(1, samples);
  Put("take7.wav", image);
  ASSERT_EQ(ReadWaveFile(W), 0);
  bool deleted = false;
  const wavefile::EditProgress deleteTheNewFile = [&](std::uint64_t, std::uint64_t) {
    if (!deleted && Exists("take7_OLD.wav"))
      deleted = unlink(drive.nativePath("take7.wav").c_str()) == 0;
    return true;
  };
  EXPECT_NE(StripSilence(W, 24, deleteTheNewFile), 0);
  EXPECT_TRUE(deleted);
  ASSERT_EQ(sink.Texts().size(), 1u);
  EXPECT_TRUE(sink.Texts()[0].starts_with("Die neue Datei  \"" + drive.path("take7.wav") +
                                          "\"  ist während der Bearbeitung von einem anderen "
                                          "Programm gelöscht worden."))
      << sink.Texts()[0];
  EXPECT_EQ(FolderContent(drive.native()), std::vector<std::string>{"take7.wav"});
  EXPECT_EQ(Get("take7.wav"), image);
}

// A recorder appends to the file while the scans read it: the edit stops before the file
// is renamed, so the recorder goes on into the file under its own name.
TEST_F(StripSilenceTest, AFileThatGrowsWhileItIsScannedIsNotRenamed) {
  std::vector<std::int16_t> samples(100000, 0);
  for (int i = 30000; i < 60000; ++i) samples[i] = 1000;
  const std::string image = PcmFile(1, samples);
  Put("take7.wav", image);
  ASSERT_EQ(ReadWaveFile(W), 0);
  const std::string more(4096, '\x20');
  bool grown = false;
  const wavefile::EditProgress record = [&](std::uint64_t, std::uint64_t) {
    if (!grown) {
      std::ofstream file(drive.nativePath("take7.wav"), std::ios::binary | std::ios::app);
      grown = static_cast<bool>(file << more);
    }
    return true;
  };
  EXPECT_EQ(StripSilence(W, 24, record), -1);
  EXPECT_TRUE(grown);
  ASSERT_EQ(sink.Texts().size(), 1u);
  EXPECT_TRUE(sink.Texts()[0].starts_with("Die Datei  \"" + drive.path("take7.wav") +
                                          "\"  hat sich während der Bearbeitung verändert"))
      << sink.Texts()[0];
  EXPECT_EQ(FolderContent(drive.native()), std::vector<std::string>{"take7.wav"});
  EXPECT_EQ(Get("take7.wav"), image + more);
}

TEST_F(StripSilenceTest, CodingsThatAreNoNumbersAreRefused) {
  struct Case {
    const char* what;
    std::string fmt;
  };
  const std::vector<Case> cases = {
      {"A-law", FmtContent(1, 8000, 8, 6)},
      {"mu-law", FmtContent(2, 8000, 8, 7)},
      {"ADPCM", FmtContent(1, 44100, 4, 2)},
      {"16-bit float", FmtContent(1, 44100, 16, 3)},
      {"33-bit PCM", FmtContent(1, 44100, 33)},
      {"extensible mu-law", ExtensibleFmtContent(1, 8000, 8, 0x4, 7)},
      {"extensible 20 bits in 16", ExtensibleFmtContent(1, 44100, 16, 0x4, 1, 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sink.Clear();
    const std::string image = RiffImage({{"fmt ", c.fmt}, {"data", "abcdefgh"}});
    Put("law.wav", image);
    ASSERT_EQ(ReadWaveFile(W), 0);
    EXPECT_EQ(StripSilence(W, 24), -1);
    EXPECT_FALSE(Exists("law_OLD.wav"));
    EXPECT_EQ(Get("law.wav"), image);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{
                                "This function does only work with 16-Bit-Files (at the moment)."});
  }
}

// The threshold is the same share of full scale at every width: a sample exactly at a
// threshold (240 or 24 of 32,768) does not count, one a step above it does, where a step
// is the coding's own smallest one. The walk back also tells samples one such step apart.
// At 8 bits the smallest step (256 of 32,768) is above both thresholds.
TEST_F(StripSilenceTest, EveryWidthCutsAtTheSameShareOfFullScale) {
  constexpr std::uint32_t kFrames = 8192;
  const auto label = [](std::uint32_t id, const std::string& text) {
    return Chunk{"labl", U32(id) + text};
  };
  struct Layout {
    std::uint16_t channels;
    std::uint32_t mask;
  };
  for (const SampleWidth& width : AllWidths()) {
    for (const Layout layout : {Layout{1, 0x4}, Layout{2, 0x3}, Layout{6, 0x3F}}) {
      SCOPED_TRACE(width.name + ", " + std::to_string(layout.channels) + " channels");
      // The first channel carries the pattern, the others sit exactly at the end threshold.
      const auto first = [&](std::uint32_t f) {
        const int sign = f % 2 ? -1 : 1;
        if (f < 2000) return width.Sample(sign * 240);  // at the start threshold
        if (f == 2000) return width.Sample(24);         // quieter than the next by a step
        if (f == 2001) return width.Sample(24, 1);
        if (f == 2002) return width.Sample(240, 1);  // the trigger
        if (f < 7000) return width.Sample(sign * 16384);
        if (f == 7000) return width.Sample(-24, 1);  // the last one above the end threshold
        return width.Sample(sign * 24);
      };
      std::string samples;
      for (std::uint32_t f = 0; f < kFrames; ++f) {
        samples += first(f);
        for (int c = 1; c < layout.channels; ++c) samples += width.Sample(c % 2 ? 24 : -24);
      }
      // One channel walks back to frame 2000. With more, the walk back meets the next
      // channel's sample of frame 2001 first, at the end threshold, and stops on the
      // first channel's after it; at 8 bits frame 2001 is already the trigger.
      const std::uint32_t keptFrom = layout.channels == 1 || width.bits == 8 ? 2000 : 2001;
      const std::uint32_t keptTo = 7001;
      const std::size_t frameBytes = std::size_t{width.Bytes()} * layout.channels;
      const std::string fmt = width.Fmt(layout.channels, 48000, layout.mask);
      original = RiffImage(
          {{"fmt ", fmt},
           {"bext", BextWithTimeReference("Feld", 5000)},
           {"fact", U32(kFrames)},
           {"cue ", CueChunkContent({CueRecord(1, 100), CueRecord(2, 3000), CueRecord(3, keptTo)})},
           {"LIST", AdtlListContent({label(1, "a"), label(2, "bb"), label(3, "c")})},
           {"data", samples}});
      Put("take7.wav", original);
      std::remove(drive.nativePath("take7_OLD.wav").c_str());
      sink.Clear();
      ASSERT_EQ(ReadWaveFile(W), 0);

      ASSERT_EQ(StripSilence(W, 24), 0);
      EXPECT_EQ(sink.Texts(),
                (std::vector<std::string>{"Nicht übernommen: 1 Marker im abgeschnittenen Anfang, "
                                          "1 Marker im abgeschnittenen Ende"}));
      const std::uint32_t kept = keptTo - keptFrom;
      EXPECT_EQ(W.DataBlockSize, kept * frameBytes);
      EXPECT_TRUE(
          SameBytes(Get("take7.wav"),
                    WrittenImage(fmt,
                                 {{"bext", BextWithTimeReference("Feld", 5000 + keptFrom)},
                                  {"fact", U32(kept)},
                                  {"cue ", CueChunkContent({CueRecord(2, 3000 - keptFrom)})},
                                  {"LIST", AdtlListContent({label(2, "bb")})}},
                                 samples.substr(keptFrom * frameBytes, kept * frameBytes),
                                 DataOffsetOf(original) + keptFrom * frameBytes)));
      EXPECT_TRUE(SameBytes(Get("take7_OLD.wav"), original));
      ExpectPeersRead(drive.nativePath("take7.wav"),
                      {layout.channels, 48000, kept, true, width.peer});
      if (PeersInstalled() && !width.peer.soxPrecision.empty()) {
        EXPECT_TRUE(SameBytes(
            DataChunkOf(Get("take7.wav")),
            SoxSamples(drive.nativePath("take7_OLD.wav"),
                       "trim " + std::to_string(keptFrom) + "s =" + std::to_string(keptTo) + "s",
                       drive.nativePath("sox.wav"), width.peer)))
            << "sox trims the same samples";
      }
    }
  }
}

TEST_F(StripSilenceTest, MultichannelCutsOnFrameBoundaries) {
  // Six channels; the sound starts in channel 4 of frame 1000 and ends in channel 2 of
  // frame 2999 (the rest of the frames is quiet).
  const int channels = 6;
  std::vector<std::int16_t> samples(channels * 4000, 0);
  for (int frame = 1000; frame < 3000; ++frame) samples[frame * channels + 3] = 700;
  samples[2999 * channels + 1] = 30;
  EXPECT_EQ(Strip(channels, samples), 0);
  // The walk back takes the quiet channel 3 of frame 1000, whose frame is frame 1000.
  EXPECT_EQ(StrippedData(), Samples16(Slice(samples, 1000 * channels, 3000 * channels)));
}

TEST_F(StripSilenceTest, PeersReadTheStrippedFile) {
  std::vector<std::int16_t> samples(2 * 20000, 0);
  for (std::size_t i = 2 * 5000; i < 2 * 15000; ++i) samples[i] = 4000;
  ASSERT_EQ(Strip(2, samples, {{"bext", std::string(603, 'b')}}), 0);
  const std::string native = drive.nativePath("take7.wav");
  const std::string frames = std::to_string(W.DataBlockSize / 4);
  const std::string soxi = RunCommand("soxi '" + native + "'");
  EXPECT_NE(soxi.find("= " + frames + " samples"), std::string::npos) << soxi;
  EXPECT_NE(soxi.find("Channels       : 2"), std::string::npos) << soxi;
  const std::string info = RunCommand("sndfile-info '" + native + "'");
  EXPECT_NE(info.find("Frames      : " + frames), std::string::npos) << info;
  EXPECT_NE(info.find("bext : 603"), std::string::npos) << info;
}

}  // namespace
