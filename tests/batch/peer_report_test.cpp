// The report against the peers: files written by sox, libsndfile and ffmpeg, with and
// without Broadcast Wave metadata, must have the frame count, rate, channels and bext fields
// that soxi and sndfile-info read in them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "support/temp_drive.h"
#include "wavefile/wave_fixture.h"

namespace testing_support {
namespace {

using Json = nlohmann::ordered_json;

// Compares the report on sound files with what other tools, or the samples themselves, say about
// the same files, so that the expected values do not come from the program under test. Each test
// makes its files in a TempFolder through shell commands, runs `report` once over them with
// RunBatch and matches the JSON objects to the files by position. Small helpers reduce the printed
// text of the tools to bare values. The tests need sox, the libsndfile tools, ffmpeg and ffprobe
// to be installed.
struct PeerFile {
  std::string name;
  std::string command;  // run in the test's folder
  bool bext;
};

// sndfile-info's value on a line "Name : value" of its report; "" when it has none.
std::string InfoValue(const std::string& info, const std::string& name) {
  std::smatch match;
  // The name must stand at the very start of a line, so an indented entry is asked for with its
  // blanks, as in "  Block Align". It goes into the pattern unescaped, so characters special to a
  // regex would act as such.
  if (!std::regex_search(info, match, std::regex("(^|\n)" + name + " *: ([^\n]*)"))) return "";
  return match[2];
}

std::string Trimmed(std::string text) {
  // For text of nothing but blanks the search gives npos, and npos + 1 wraps to 0, so the whole
  // text is erased; the next line then has nothing left to do.
  text.erase(text.find_last_not_of(" \r\n") + 1);
  text.erase(0, text.find_first_not_of(" \r\n"));
  return text;
}

// Lines end in CR LF in the file; sndfile-info prints them as they are.
std::string WithoutCr(std::string text) {
  std::erase(text, '\r');
  return text;
}

// Ends after "-i", so the text appended to it must begin with the lavfi source.
const char* const kFfmpeg = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i ";
const char* const kBextFields =
    "--bext-description 'Take 7 Chor' --bext-originator 'Studio B' --bext-orig-ref REF-123 "
    "--bext-orig-date 2024-05-06 --bext-orig-time 10:11:12 --bext-time-ref 96000 "
    "--bext-coding-hist 'A=PCM,F=48000,W=24,M=stereo'";

TEST(PeerReportTest, FramesRatesAndBextFieldsAreWhatSoxiAndSndfileInfoRead) {
  // The rows spread over 8 to 32 bits, integer and float samples, one to six channels and rates
  // from 8000 to 96000. The .au files are only a step on the way, so that libsndfile's tools and
  // not sox write those WAV files.
  const std::vector<PeerFile> files = {
      {"sox24.wav", "sox -n -r 48000 -c 2 -b 24 sox24.wav synth 1.5 sine 440", false},
      {"sox8.wav", "sox -n -r 22050 -c 1 -b 8 sox8.wav synth 0.7 sine 300", false},
      {"soxfloat.wav", "sox -n -r 44100 -c 2 -e float -b 32 soxfloat.wav synth 0.3 sine 440",
       false},
      {"sox16x4.wav", "sox -n -r 32000 -c 4 -b 16 sox16x4.wav synth 0.9 sine 200", false},
      {"snd16.wav",
       "sox -n -r 44100 -c 2 -b 16 src.au synth 1.25 sine 500 && sndfile-convert -pcm16 src.au "
       "snd16.wav",
       false},
      {"snd24bext.wav",
       "sox -n -r 48000 -c 2 -b 24 src24.au synth 2.1 sine 700 && sndfile-metadata-set " +
           std::string(kBextFields) + " src24.au snd24bext.wav",
       true},
      {"ff16bext.wav",
       kFfmpeg + std::string("sine=frequency=440:sample_rate=44100:duration=2 -ac 2 -c:a pcm_s16le "
                             "-write_bext 1 -metadata description='Interview 3' -metadata "
                             "originator=Funkhaus -metadata originator_reference=FH-0042 "
                             "-metadata origination_date=2023-11-30 -metadata "
                             "origination_time=08:15:00 -metadata time_reference=441000 -metadata "
                             "coding_history='A=PCM,F=44100,W=16,M=stereo' ff16bext.wav"),
       true},
      {"ff24x6.wav",
       kFfmpeg + std::string("sine=frequency=440:sample_rate=96000:duration=0.4 -filter_complex "
                             "'[0]aformat=channel_layouts=5.1' -c:a pcm_s24le ff24x6.wav"),
       false},
      {"ff32.wav",
       kFfmpeg + std::string("sine=frequency=1000:sample_rate=8000:duration=3.3 -c:a pcm_s32le "
                             "ff32.wav"),
       false},
  };
  TempFolder folder;
  for (const PeerFile& file : files) {
    // The echo runs only when everything before it succeeded, so output ending in "made" proves
    // that the file was written.
    const std::string out =
        RunCommand("cd '" + folder.path() + "' && " + file.command + " && echo made");
    ASSERT_TRUE(out.ends_with("made\n")) << file.command << "\n" << out;
  }
  std::vector<std::string> arguments = {"report"};
  // The order of the arguments matters: reports[i] is later taken to belong to files[i].
  for (const PeerFile& file : files) arguments.push_back(folder / file.name);
  const BatchResult result = RunBatch(arguments);
  EXPECT_EQ(result.status, 0) << result.err;
  const std::vector<Json> reports = result.JsonLines();
  // This has to stop the test, as the loop below indexes `reports` by the number of files.
  ASSERT_EQ(reports.size(), files.size());

  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string path = folder / files[i].name;
    SCOPED_TRACE(path);
    const Json& report = reports[i];
    EXPECT_EQ(report["path"], path);
    EXPECT_EQ(report["warnings"], Json::array());

    const std::string frames = std::to_string(report["frames"].get<std::uint64_t>());
    const std::string rate = std::to_string(report["format"]["rate"].get<std::uint32_t>());
    const std::string channels = std::to_string(report["format"]["channels"].get<int>());
    // soxi ends its value with a newline, which the expected text therefore carries too.
    EXPECT_EQ(RunCommand("soxi -s '" + path + "'"), frames + "\n");
    EXPECT_EQ(RunCommand("soxi -r '" + path + "'"), rate + "\n");
    EXPECT_EQ(RunCommand("soxi -c '" + path + "'"), channels + "\n");
    const std::string info = RunCommand("sndfile-info '" + path + "'");
    EXPECT_EQ(InfoValue(info, "Frames"), frames) << info;
    EXPECT_EQ(InfoValue(info, "Sample Rate"), rate) << info;
    EXPECT_EQ(InfoValue(info, "Channels"), channels) << info;
    EXPECT_EQ(InfoValue(info, "  Block Align"),
              std::to_string(report["format"]["block_align"].get<int>()));
    EXPECT_EQ(InfoValue(info, "  Bit Width"), std::to_string(report["format"]["bits"].get<int>()));

    // Checked both ways: a file made without Broadcast Wave metadata must have no "bext" key at
    // all.
    ASSERT_EQ(report.contains("bext"), files[i].bext);
    if (!files[i].bext) continue;
    const Json& bext = report["bext"];
    const std::string broadcast = RunCommand("sndfile-info --broadcast '" + path + "'");
    EXPECT_EQ(InfoValue(broadcast, "Description"), bext["description"]) << broadcast;
    EXPECT_EQ(InfoValue(broadcast, "Originator"), bext["originator"]) << broadcast;
    EXPECT_EQ(InfoValue(broadcast, "Origination ref"), bext["originator_reference"]);
    EXPECT_EQ(InfoValue(broadcast, "Origination date"), bext["origination_date"]);
    EXPECT_EQ(InfoValue(broadcast, "Origination time"), bext["origination_time"]);
    EXPECT_EQ(InfoValue(broadcast, "BWF version"), std::to_string(bext["version"].get<int>()));
    // "0x000017700 (2.000000 seconds)"
    const std::string timeRef = InfoValue(broadcast, "Time ref");
    // strtoull in base 16 accepts the "0x" and stops at the blank before the bracket, so
    // "0x000017700 (2.000000 seconds)" gives 96000.
    EXPECT_EQ(std::strtoull(timeRef.c_str(), nullptr, 16),
              bext["time_reference"].get<std::uint64_t>())
        << timeRef;
    const std::size_t history = broadcast.find("Coding history           : ");
    ASSERT_NE(history, std::string::npos) << broadcast;
    // The label searched for is 27 characters long, so the value starts right behind it. The
    // history can run over several lines, so the rest of the output is taken, where InfoValue
    // would stop at the first line end.
    EXPECT_EQ(Trimmed(WithoutCr(broadcast.substr(history + 27))),
              Trimmed(WithoutCr(bext["coding_history"])));
  }
}

// The greatest and the least 16-bit sample of each channel of a file's "data" chunk.
std::vector<std::pair<int, int>> SampleExtremes(const std::string& image, int channels) {
  // Both values start at 0, so a channel that never rises above zero has 0 as its greatest sample,
  // and one that never falls below it has 0 as its least.
  std::vector<std::pair<int, int>> extremes(channels, {0, 0});
  // Little-endian. Each byte goes through uint8_t first, because a signed char such as 0xFF would
  // become negative and set all the higher bits.
  const auto u32 = [&image](std::size_t at) {
    return std::uint32_t(std::uint8_t(image[at])) |
           std::uint32_t(std::uint8_t(image[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(image[at + 2])) << 16 |
           std::uint32_t(std::uint8_t(image[at + 3])) << 24;
  };
  // The chunks begin after the 12 bytes of "RIFF", size and "WAVE"; each has a header of 8 bytes,
  // its name and its length.
  for (std::size_t at = 12; at + 8 <= image.size();) {
    const std::uint32_t length = u32(at + 4);
    if (image.compare(at, 4, "data") == 0) {
      for (std::size_t s = 0; s + 2 <= length; s += 2) {
        // The cast to int16_t restores the sign: the bytes 00 80 make 0x8000, which becomes
        // -32768.
        const int value =
            std::int16_t(std::uint8_t(image[at + 8 + s]) | std::uint8_t(image[at + 9 + s]) << 8);
        // Samples of the channels alternate, and `s` counts bytes: with two channels, s = 6 is
        // sample 3 and belongs to channel 1.
        auto& [high, low] = extremes[s / 2 % channels];
        high = std::max(high, value);
        low = std::min(low, value);
      }
      break;
    }
    // Chunks are padded to an even length: one of 5 bytes moves `at` on by 8 + 5 + 1 = 14.
    at += 8 + length + length % 2;
  }
  return extremes;
}

// ffmpeg's peak envelope counts its offset from the chunk's header; the report gives each
// channel's greatest peaks from it, and they are the samples' own.
TEST(PeerReportTest, ThePeakEnvelopeFfmpegWritesGivesEachChannelsPeaks) {
  TempFolder folder;
  const std::string path = folder / "peaks.wav";
  // The "|" separates the channels: the first swings to 0.5 of full scale, the second to 0.1. At
  // 8000 frames a second, two seconds make 16000 frames.
  const std::string out = RunCommand(
      kFfmpeg + std::string("'aevalsrc=0.5*sin(2*PI*440*t)|0.1*sin(2*PI*300*t):s=8000:d=2' ") +
      "-c:a pcm_s16le -write_bext 1 -write_peak on '" + path + "' && echo made");
  ASSERT_TRUE(out.ends_with("made\n")) << out;
  const BatchResult result = RunBatch({"report", path});
  const std::vector<Json> reports = result.JsonLines();
  ASSERT_EQ(reports.size(), 1u) << result.err;
  const Json& levl = reports[0]["levl"];
  EXPECT_EQ(levl["offset_to_peaks"], 128);
  // One peak frame covers 256 sample frames, and a last partial one counts too: 16000 / 256 is
  // 62.5, so 63 are expected.
  EXPECT_EQ(levl["peak_frames"], (16000 + 255) / 256);
  ASSERT_TRUE(levl.contains("channel_peaks")) << levl.dump();
  const auto extremes = SampleExtremes(ReadNative(path), 2);
  ASSERT_EQ(levl["channel_peaks"].size(), 2u);
  for (int ch = 0; ch < 2; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(levl["channel_peaks"][ch]["positive"], extremes[ch].first);
    // The report gives the negative peak as a magnitude, so a least sample of -16000 must appear
    // as 16000.
    EXPECT_EQ(levl["channel_peaks"][ch]["negative"], -extremes[ch].second);
  }
  // The amplitudes stand at 5 to 1, so a factor of 4 leaves room for rounding. Were the channels
  // alike, a report that swapped them would pass the loop above.
  EXPECT_GT(extremes[0].first, 4 * extremes[1].first);  // the channels are told apart
}

// ADPCM and GSM pack many frames into a block: the count is what "fact" says, as sox and
// ffprobe read it (and libsndfile for ADPCM; for GSM it counts whole blocks of 320 frames).
TEST(PeerReportTest, CodedFilesHaveTheFramesTheirFactChunkAndThePeersGive) {
  struct CodedFile {
    std::string codec;
    bool sndfileAgrees;
  };
  const std::vector<CodedFile> files = {
      {"adpcm_ima_wav", true}, {"adpcm_ms", true}, {"gsm_ms", false}};
  TempFolder folder;
  std::vector<std::string> arguments = {"report"};
  for (const CodedFile& file : files) {
    const std::string path = folder / (file.codec + ".wav");
    // Half a second at 8000 frames a second is 4000 frames. Coding in blocks can shift the exact
    // count, so it is not written into the test but taken from "fact" and the peers.
    const std::string out =
        RunCommand(kFfmpeg + std::string("sine=frequency=440:sample_rate=8000:duration=0.5 -c:a ") +
                   file.codec + " '" + path + "' && echo made");
    ASSERT_TRUE(out.ends_with("made\n")) << out;
    arguments.push_back(path);
  }
  const BatchResult result = RunBatch(arguments);
  EXPECT_EQ(result.status, 0) << result.err;
  const std::vector<Json> reports = result.JsonLines();
  ASSERT_EQ(reports.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    // arguments[0] is the command "report", so the paths start at index 1.
    const std::string& path = arguments[i + 1];
    SCOPED_TRACE(path);
    const Json& report = reports[i];
    EXPECT_EQ(report["warnings"], Json::array());
    ASSERT_TRUE(report.contains("frames")) << report.dump();
    const std::string frames = std::to_string(report["frames"].get<std::uint64_t>());
    EXPECT_EQ(frames, std::to_string(report["fact"]["sample_length"].get<std::uint64_t>()));
    // Far more frames than blocks: the block count is not taken for them.
    EXPECT_GT(report["frames"].get<std::uint64_t>(), 3000u);
    EXPECT_EQ(RunCommand("soxi -s '" + path + "'"), frames + "\n");
    // duration_ts counts in units of the stream's time base; the comparison relies on that unit
    // being one frame in these files.
    EXPECT_EQ(
        RunCommand("ffprobe -v error -show_entries stream=duration_ts -of csv=p=0 '" + path + "'"),
        frames + "\n");
    if (files[i].sndfileAgrees) {
      EXPECT_EQ(InfoValue(RunCommand("sndfile-info '" + path + "'"), "Frames"), frames);
    }
  }
}

}  // namespace
}  // namespace testing_support
