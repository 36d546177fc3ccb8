// RF64 and streamed files as ffmpeg writes them: the reader finds the format and the frame
// count that ffprobe (and, where it reads the file, libsndfile) finds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "wavefile/bext_description.h"
#include "wavefile/reader.h"
#include "wavefile/wave_fixture.h"

using namespace testing_support;

namespace {

class Rf64PeerTest : public WaveTest {};

std::string Field(const std::string& text, const std::string& pattern) {
  std::smatch match;
  return std::regex_search(text, match, std::regex(pattern)) ? match[1].str() : "";
}

TEST_F(Rf64PeerTest, ReaderAgreesWithFfprobeAndSndfile) {
  if (std::system("(command -v ffmpeg && command -v ffprobe && command -v sndfile-info) "
                  ">/dev/null") != 0)
    GTEST_SKIP() << "ffmpeg, ffprobe or sndfile-info is not installed";
  struct Case {
    const char* name;
    std::string options;  // ffmpeg's, for the output
    bool piped;           // written to a pipe: the writer never comes back to the header
    bool sndfileReadsIt;
  };
  const std::vector<Case> cases = {
      {"RF64, 16 bits stereo", "-ac 2 -c:a pcm_s16le -rf64 always", false, true},
      {"RF64, 24 bits, three channels", "-ac 3 -c:a pcm_s24le -rf64 always", false, true},
      {"RF64, 32-bit float mono", "-ac 1 -c:a pcm_f32le -rf64 always", false, true},
      // libsndfile takes the zero in "ds64" for the truth; ffprobe reads the samples.
      {"RF64 written to a pipe", "-ac 2 -c:a pcm_s16le -rf64 always", true, false},
      {"plain RIFF written to a pipe", "-ac 2 -c:a pcm_s24le", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink.Clear();
    const std::string native = drive.nativePath("peer.wav");
    const std::string command =
        "ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=8000:duration=0.5 " +
        c.options + (c.piped ? " -f wav - > '" + native + "'" : " '" + native + "'");
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    W.FileName = drive.path("peer.wav");
    ASSERT_EQ(ReadWaveFile(W), 0);
    EXPECT_TRUE(sink.Texts().empty());
    const std::string probe = RunCommand(
        "ffprobe -v error -show_entries stream=channels,sample_rate,duration_ts -of "
        "default=nw=1 '" +
        native + "'");
    const std::string frames = std::to_string(W.DataBlockSize / W.Hdr.nBlockAlign);
    EXPECT_EQ(Field(probe, "duration_ts=(\\d+)"), frames) << probe;
    EXPECT_EQ(Field(probe, "channels=(\\d+)"), std::to_string(W.Hdr.nChannels)) << probe;
    EXPECT_EQ(Field(probe, "sample_rate=(\\d+)"), std::to_string(W.Hdr.nSamplesPerSec)) << probe;
    EXPECT_EQ(frames, "4000");
    if (c.sndfileReadsIt) {
      const std::string info = RunCommand("sndfile-info '" + native + "'");
      EXPECT_EQ(Field(info, "\nFrames +: (\\d+)"), frames) << info;
    }
  }
}

// ffmpeg's RF64 file, and its BW64 twin (ffmpeg writes no BW64: the form ID is all that
// differs), take a new description, and ffprobe and libsndfile read it back.
TEST_F(Rf64PeerTest, DescriptionSavedInRf64AndBw64ReadsBackInFfprobeAndSndfile) {
  if (std::system("(command -v ffmpeg && command -v ffprobe && command -v sndfile-info) "
                  ">/dev/null") != 0)
    GTEST_SKIP() << "ffmpeg, ffprobe or sndfile-info is not installed";
  const std::string native = drive.nativePath("bwf.wav");
  for (const bool bw64 : {false, true}) {
    SCOPED_TRACE(bw64 ? "BW64" : "RF64");
    const std::string command =
        "ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=8000:duration=0.5 "
        "-rf64 always -write_bext 1 -metadata description=Alt '" +
        native + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    if (bw64) WriteNative(native, "BW64" + ReadNative(native).substr(4));
    W.FileName = drive.path("bwf.wav");
    ASSERT_EQ(ReadWaveFile(W), 0);
    ASSERT_EQ(wavefile::WriteBextDescription(W, "Neue Beschreibung").result,
              wavefile::BextWriteResult::Written);
    const std::string probe = RunCommand(
        "ffprobe -v error -show_entries format_tags=comment -of default=nw=1 '" + native + "'");
    EXPECT_EQ(Field(probe, "TAG:comment=(.*)"), "Neue Beschreibung") << probe;
    // This libsndfile knows no BW64 form; of that file it reads the RF64 twin.
    const std::string forSndfile = drive.nativePath("rf64.wav");
    WriteNative(forSndfile, "RF64" + ReadNative(native).substr(4));
    const std::string info = RunCommand("sndfile-info --broadcast '" + forSndfile + "'");
    EXPECT_EQ(Field(info, "Description +: (.*)"), "Neue Beschreibung") << info;
  }
}

}  // namespace
