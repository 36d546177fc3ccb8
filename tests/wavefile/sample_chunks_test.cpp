// What split, strip and extraction write of the chunks that state facts about the samples
// ("PEAK", "smpl", "fact", "MD5 ", "levl"), and how they name what they left out.
#include <bit>
#include <cstdio>
#include <optional>

#include "wavefile/extract.h"
#include "wavefile/peer_check.h"
#include "wavefile/reader.h"
#include "wavefile/split.h"
#include "wavefile/strip_silence.h"
#include "wavefile/wave_builder.h"
#include "wavefile/wave_fixture.h"

using namespace testing_support;

namespace {

const PeerCoding kFloat32{"25-bit", "32-bit Floating Point PCM", 0x00010006};
constexpr std::uint32_t kFrames = 9600;

std::string F32(float v) {
  return U32(std::bit_cast<std::uint32_t>(v));
}

struct Peak {
  float value;
  std::uint32_t frame;
};
// As libsndfile writes it: version 1, a time stamp, then each channel's peak.
std::string PeakContent(const std::vector<Peak>& peaks) {
  std::string content = U32(1) + U32(1798902776);
  for (const Peak& peak : peaks) content += F32(peak.value) + U32(peak.frame);
  return content;
}

struct Loop {
  std::uint32_t id;
  std::uint32_t start;
  std::uint32_t end;  // its last frame
};
// "smpl" with its 36-byte head, the loops, and 4 bytes of the sampler's own data.
std::string SmplContent(const std::vector<Loop>& loops) {
  std::string content = U32(0) + U32(0) + U32(20833) + U32(60) + U32(0) + U32(0) + U32(0) +
                        U32(static_cast<std::uint32_t>(loops.size())) + U32(4);
  for (const Loop& loop : loops)
    content += U32(loop.id) + U32(0) + U32(loop.start) + U32(loop.end) + U32(0) + U32(0);
  return content + "smpl";
}

// A 120-byte "levl" head (16-bit values, one point per value, 256 frames each) and its peaks.
std::string LevlContent(std::uint32_t channels, std::uint32_t frames) {
  const std::uint32_t points = (frames + 255) / 256;
  std::string content = U32(1) + U32(2) + U32(1) + U32(256) + U32(channels) + U32(points) + U32(0) +
                        U32(128) + std::string(28, '0') + std::string(60, '\0');
  return content + std::string(8, '\0') + std::string(2 * channels * points, '\x10');
}

const std::string kMd5 = "0123456789abcdef";

// Float samples of `channels` channels, quiet (0.01) but for the given peaks and a quiet
// lead-in and tail of `silent` frames at either end.
std::string FloatSamples(unsigned channels, const std::vector<Peak>& peaks,
                         std::uint32_t silent = 0) {
  std::string samples;
  for (std::uint32_t f = 0; f < kFrames; ++f)
    for (unsigned c = 0; c < channels; ++c) {
      float v = f < silent || f >= kFrames - silent ? 0.0f : 0.01f;
      if (peaks[c].frame == f) v = (c % 2 ? -1 : 1) * peaks[c].value;
      samples += F32(v);
    }
  return samples;
}

class SampleChunksTest : public WaveTest {
 protected:
  std::string Native(const std::string& name) const { return drive.nativePath(name); }
  std::optional<std::string> ChunkIn(const std::string& name, const std::string& id) const {
    return ChunkContentOf(Get(name), id);
  }
};

// A float take as libsndfile and BWF MetaEdit leave it, split in two: each part keeps only
// what is true of it, and the user is told what went.
TEST_F(SampleChunksTest, SplitPartsKeepWhatIsTrueOfThemAndNameTheRest) {
  const std::vector<Peak> peaks = {{0.5f, 1000}, {0.75f, 2000}};
  // The first loop runs past the end, as in the file that showed it; the second is the
  // first part's.
  Put("dry.wav", RiffImage({{"fmt ", FmtContent(2, 48000, 32, 3)},
                            {"PEAK", PeakContent(peaks)},
                            {"MD5 ", kMd5},
                            {"levl", LevlContent(2, kFrames)},
                            {"smpl", SmplContent({{1, 6000, 14000}, {2, 100, 200}})},
                            {"data", FloatSamples(2, peaks)}}));
  ASSERT_EQ(ReadWaveFile(W), 0);

  ASSERT_EQ(SplitWaveFile(W, 4800), 0);
  EXPECT_EQ(sink.Texts(),
            (std::vector<std::string>{
                "Nicht übernommen in dry_1.wav: MD5 (Prüfsumme passt nicht mehr), levl "
                "(Hüllkurve der Quelldatei)\r"
                "in dry_2.wav: PEAK (Spitzenwerte dieser Datei unbekannt), MD5 (Prüfsumme passt "
                "nicht mehr), levl (Hüllkurve der Quelldatei), 1 smpl-Schleife nur zum Teil "
                "(gekürzt)"}));
  for (const char* part : {"dry_1.wav", "dry_2.wav"}) {
    SCOPED_TRACE(part);
    EXPECT_EQ(ChunkIn(part, "fact"), U32(4800)) << "a float file counts its frames";
    EXPECT_EQ(ChunkIn(part, "MD5 "), std::nullopt);
    EXPECT_EQ(ChunkIn(part, "levl"), std::nullopt);
    ExpectPeersRead(Native(part), {2, 48000, 4800, true, kFloat32});
  }
  EXPECT_EQ(ChunkIn("dry_1.wav", "PEAK"), PeakContent(peaks));
  EXPECT_EQ(ChunkIn("dry_2.wav", "PEAK"), std::nullopt);
  EXPECT_EQ(ChunkIn("dry_1.wav", "smpl"), SmplContent({{2, 100, 200}}));
  EXPECT_EQ(ChunkIn("dry_2.wav", "smpl"), SmplContent({{1, 6000 - 4800, 4799}}));
}

// Each mono file of a float take carries its own channel's peak, as libsndfile needs to
// open it at all.
TEST_F(SampleChunksTest, ExtractedChannelsCarryTheirOwnPeak) {
  const std::vector<Peak> peaks = {{0.5f, 1000}, {0.75f, 2000}, {0.25f, 9599}};
  const std::string smpl = SmplContent({{1, 100, 200}});
  Put("three.wav", RiffImage({{"fmt ", FmtContent(3, 48000, 32, 3)},
                              {"PEAK", PeakContent(peaks)},
                              {"MD5 ", kMd5},
                              {"smpl", smpl},
                              {"data", FloatSamples(3, peaks)}}));
  ASSERT_EQ(ReadWaveFile(W), 0);

  ASSERT_EQ(WFextractClosedMultichannelFileToMono(W), 0);
  EXPECT_EQ(sink.Texts(),
            (std::vector<std::string>{"Nicht übernommen: MD5 (Prüfsumme passt nicht mehr)"}));
  for (unsigned channel = 1; channel <= 3; ++channel) {
    const std::string name = "three" + std::to_string(channel) + ".wav";
    SCOPED_TRACE(name);
    EXPECT_EQ(ChunkIn(name, "PEAK"), PeakContent({peaks[channel - 1]}));
    EXPECT_EQ(ChunkIn(name, "fact"), U32(kFrames));
    EXPECT_EQ(ChunkIn(name, "smpl"), smpl) << "the same frames, the same loops";
    EXPECT_EQ(ChunkIn(name, "MD5 "), std::nullopt);
    ExpectPeersRead(Native(name), {1, 48000, kFrames, true, kFloat32});
  }
}

// Strip cuts quiet ends only: the peak stays in the file, moved with its frames, and the
// cue points and loops of the cut ends are named.
TEST_F(SampleChunksTest, StrippedFileKeepsItsPeakAndNamesWhatWentWithTheEnds) {
  const std::vector<Peak> peaks = {{0.5f, 3000}};
  Put("quiet.wav",
      RiffImage(
          {{"fmt ", FmtContent(1, 48000, 32, 3)},
           {"PEAK", PeakContent(peaks)},
           {"MD5 ", kMd5},
           {"smpl", SmplContent({{1, 10, 20}, {2, 500, 9400}})},
           {"cue ", CueChunkContent({CueRecord(1, 50), CueRecord(2, 9500), CueRecord(3, 9550)})},
           {"data", FloatSamples(1, peaks, 400)}}));
  ASSERT_EQ(ReadWaveFile(W), 0);

  ASSERT_EQ(StripSilence(W, 24), 0);
  // Kept: the quiet sample before the first loud one to the last loud one.
  const std::uint32_t first = 399;
  const std::uint32_t kept = kFrames - 400 - first;
  EXPECT_EQ(W.DataBlockSize, 4u * kept);
  EXPECT_EQ(sink.Texts(), (std::vector<std::string>{
                              "Nicht übernommen: MD5 (Prüfsumme passt nicht mehr), 1 Marker im "
                              "abgeschnittenen Anfang, 2 Marker im abgeschnittenen Ende, 1 "
                              "smpl-Schleife im abgeschnittenen Teil, 1 smpl-Schleife nur zum "
                              "Teil (gekürzt)"}));
  EXPECT_EQ(ChunkIn("quiet.wav", "PEAK"), PeakContent({{0.5f, 3000 - first}}));
  EXPECT_EQ(ChunkIn("quiet.wav", "fact"), U32(kept));
  EXPECT_EQ(ChunkIn("quiet.wav", "smpl"), SmplContent({{2, 500 - first, kept - 1}}));
  ExpectPeersRead(Native("quiet.wav"), {1, 48000, kept, true, kFloat32});
}

// A file of integer PCM needs no "fact"; one whose coding is not, gets one.
TEST_F(SampleChunksTest, FactIsAddedOnlyWhereTheCodingNeedsIt) {
  struct Case {
    const char* what;
    std::string fmt;
    bool fact;
  };
  const std::vector<Case> cases = {
      {"16-bit PCM", FmtContent(2, 8000, 16), false},
      {"extensible 24-bit PCM", ExtensibleFmtContent(2, 8000, 24, 0x3), false},
      {"float", FmtContent(2, 8000, 32, 3), true},
      {"extensible float", ExtensibleFmtContent(2, 8000, 32, 0x3, 3), true},
      {"A-law", FmtContent(2, 8000, 8, 6), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sink.Clear();
    Put("any.wav", RiffImage({{"fmt ", c.fmt}, {"data", std::string(4 * 4 * 10, '\x01')}}));
    ASSERT_EQ(ReadWaveFile(W), 0);
    const std::uint32_t frames = 160 / W.Hdr.nBlockAlign;
    for (const char* part : {"any_1.wav", "any_2.wav"}) std::remove(Native(part).c_str());
    ASSERT_EQ(SplitWaveFile(W, 3), 0);
    EXPECT_EQ(ChunkIn("any_2.wav", "fact"), c.fact ? std::optional(U32(frames - 3)) : std::nullopt);
  }
}

}  // namespace
