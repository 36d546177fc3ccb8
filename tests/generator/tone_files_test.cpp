// The test-tone files: exact header bytes, the sample sequences a user hears, the files'
// names on drive C:, playing before saving, and what peers read of the files.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "generator/test_tone_files.h"
#include "generator/tone_image.h"
#include "support/in_memory_sound_service.h"
#include "support/recording_sink.h"
#include "support/small_tmpfs.h"
#include "support/temp_drive.h"
#include "wavefile/peer_check.h"

using namespace testing_support;

namespace {

using Kind = sound::InMemorySoundService::CallKind;

// Low byte first, as RIFF stores numbers: 44100 (0xAC44) becomes 44 AC. The braces build a string
// of exactly two characters, so a zero byte is kept and does not end it.
std::string U16(std::uint16_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
// Low half first, then the high half: 44100 gives 44 AC 00 00.
std::string U32(std::uint32_t v) {
  return U16(v & 0xFFFF) + U16(static_cast<std::uint16_t>(v >> 16));
}

// The 46 header bytes of a 16-bit mono file, written out field by field.
std::string MonoHeader(std::uint32_t rate, std::uint32_t dataBytes) {
  // The RIFF size leaves out the 8 bytes of "RIFF" and of the size itself: 46 - 8 = 38, plus the
  // data. The "fmt " chunk is 18 bytes long because it ends with a 16-bit extension size, here 0.
  return "RIFF" + U32(dataBytes + 38) + "WAVE" + "fmt " + U32(18) + U16(1) + U16(1) + U32(rate) +
         U32(rate * 2) + U16(2) + U16(16) + U16(0) + "data" + U32(dataBytes);
}

// Decodes what follows the 46-byte header. A file no longer than the header gives an empty list.
std::vector<std::int16_t> SamplesOf(const std::string& file) {
  std::vector<std::int16_t> samples;
  // `at + 1` keeps a single byte left at the end from being read as half a sample. Both bytes go
  // through unsigned char, since a negative char would be sign-extended and spoil the high byte in
  // the OR.
  for (std::size_t at = 46; at + 1 < file.size(); at += 2)
    samples.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(file[at]) |
                                                (static_cast<unsigned char>(file[at + 1]) << 8)));
  return samples;
}

// A stretch of equal neighbouring samples. Long sequences are compared as a few runs, so a failure
// shows which stretch has the wrong value or length.
struct SampleRun {
  int value;
  std::size_t length;
  bool operator==(const SampleRun&) const = default;
};
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of SampleRun;
// without it a failure would print raw bytes.
void PrintTo(const SampleRun& run, std::ostream* os) {
  *os << run.value << " x" << run.length;
}

// Run-length encoding: 0, 0, 5 becomes {0, 2}, {5, 1}. Neighbouring runs differ in value, the
// lengths add up to the number of samples, and no samples give no runs.
std::vector<SampleRun> RunsOf(const std::vector<std::int16_t>& samples) {
  std::vector<SampleRun> runs;
  for (const std::int16_t s : samples) {
    if (!runs.empty() && runs.back().value == s)
      ++runs.back().length;
    else
      runs.push_back({s, 1});
  }
  return runs;
}

// Counts stretches, not samples: a pulse counts once however wide it is.
std::size_t CountRuns(const std::vector<SampleRun>& runs, int value) {
  std::size_t n = 0;
  for (const SampleRun& run : runs) n += run.value == value;
  return n;
}

// Calls the tone functions directly, without the window, with a private drive, recorded boxes and
// an in-memory sound service. What a test looks at is the return value, the bytes on the drive,
// the boxes and the calls the service recorded.
class ToneFilesTest : public ::testing::Test {
 protected:
  ToneFilesTest() {
    sound.UseManualClock();  // waiting plays return at once
    sound::InstallSoundService(&sound);
  }
  ~ToneFilesTest() override { sound::InstallSoundService(nullptr); }

  std::string Get(const std::string& name) const { return ReadNative(drive.nativePath(name)); }
  std::vector<std::string> DriveContent() const { return NamesIn(drive.native()); }
  // Counts by kind alone, whatever the status of the call, so 0 means that no play was recorded at
  // all.
  std::size_t ImagePlays() const {
    std::size_t n = 0;
    for (const auto& call : sound.Calls()) n += call.kind == Kind::PlayImageAndWait;
    return n;
  }

  TempDrive drive;
  platform::RecordingSink sink;
  sound::InMemorySoundService sound;
};

// The arguments are frequency, amplitude, length in half seconds, further thousandths of a half
// second, sample rate, play and save. Half a second of 16-bit mono takes as many bytes as the rate
// has samples, which is why 44100 appears twice in the header check.
TEST_F(ToneFilesTest, SineWithTheWindowsArgumentsIsHalfASecondOfFullScaleTone) {
  ASSERT_EQ(CreateSineWaveFile(997, 32767, 1, 0, 44100, false, true), 0);
  const std::string file = Get("997 Hz.wav");
  ASSERT_EQ(file.size(), 44146u);
  EXPECT_EQ(file.substr(0, 46), MonoHeader(44100, 44100));

  const auto samples = SamplesOf(file);
  ASSERT_EQ(samples.size(), 22050u);
  EXPECT_EQ(samples[0], 0);
  EXPECT_EQ(*std::max_element(samples.begin(), samples.end()), 32767);
  EXPECT_EQ(*std::min_element(samples.begin(), samples.end()), -32767);
  // 997 cycles a second: about 498.5 upward zero crossings in half a second.
  int upward = 0;
  // Counts the steps from a negative sample to zero or above. The start at 0 has no sample before
  // it and is not counted.
  for (std::size_t i = 1; i < samples.size(); ++i) upward += samples[i - 1] < 0 && samples[i] >= 0;
  EXPECT_NEAR(upward, 498.5, 1.0);
  EXPECT_TRUE(sink.Boxes().empty());
  EXPECT_EQ(ImagePlays(), 0u);  // saving does not play
  // The expected values are the channels, the sample rate and the number of samples.
  ExpectPeersRead(drive.nativePath("997 Hz.wav"), {1, 44100, 22050});
}

// At a quarter of the rate the samples are 0, A, 0, -A over and over, so each one can be checked
// exactly. For A = 40000 the peaks clip to 32767 and -32768; for A = -32768 the third-quarter peak
// would be 32768 and clips to 32767.
TEST_F(ToneFilesTest, QuarterRateSineRunsThroughZeroAndBothPeaks) {
  // Amplitudes beyond 16 bits clip instead of wrapping into the opposite sign.
  const struct {
    std::int32_t amplitude;
    std::int16_t up, down;
  } cases[] = {{32767, 32767, -32767}, {40000, 32767, -32768}, {-32768, -32768, 32767}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amplitude);
    ASSERT_EQ(CreateSineWaveFile(11025, c.amplitude, 1, 0, 44100, false, true), 0);
    const auto samples = SamplesOf(Get("11025 Hz.wav"));
    ASSERT_EQ(samples.size(), 22050u);
    const std::int16_t cycle[] = {0, c.up, 0, c.down};
    std::size_t wrong = 0;
    // Counts the mismatches, so that a wrong file gives one message instead of up to 22050.
    for (std::size_t i = 0; i < samples.size(); ++i) wrong += samples[i] != cycle[i % 4];
    EXPECT_EQ(wrong, 0u) << "first: " << samples[0] << ", " << samples[1] << ", " << samples[2]
                         << ", " << samples[3] << ", " << samples[4];
  }
}

// One call and the runs expected from it: the first eight, and the last, which shows how much
// silence is left after the final pulse.
struct PeakCase {
  std::uint32_t width, rate;
  const char* fileName;
  std::vector<SampleRun> firstRuns;
  SampleRun lastRun;
};

// 50 pulses a second at 44100 Hz start 882 samples apart: 3 of pulse and 879 of silence. The last
// run follows from the total: 1 + 6 + 49 * 882 = 43225 samples are used up, which leaves 875 of
// 44100.
TEST_F(ToneFilesTest, SamplePeaksFollowTheLeadInAndTheAlternatingCycle) {
  const PeakCase cases[] = {
      // Lead-in and first pulse join into one pulse twice as wide; 25 pulses each way.
      {3,
       44100,
       "3 Samples Peak.wav",
       {{0, 1}, {32767, 6}, {0, 879}, {-32768, 3}, {0, 879}, {32767, 3}, {0, 879}, {-32768, 3}},
       {0, 875}},
      {3,
       48000,
       "3 Samples Peak.wav",
       {{0, 1}, {32767, 6}, {0, 957}, {-32768, 3}, {0, 957}, {32767, 3}, {0, 957}, {-32768, 3}},
       {0, 953}},
      // Width 0 counts as 1, in the samples and in the name.
      {0,
       44100,
       "1 Samples Peak.wav",
       {{0, 1}, {32767, 2}, {0, 881}, {-32768, 1}, {0, 881}, {32767, 1}, {0, 881}, {-32768, 1}},
       {0, 879}},
  };
  for (const PeakCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " at " + std::to_string(c.rate));
    // Width, peaks per second, amplitude, then length as for the sine: two half seconds make one
    // second, so the file holds `rate` samples.
    ASSERT_EQ(CreateSamplePeaksFile(c.width, 50, 32767, 2, 0, c.rate, false, true), 0);
    const std::string file = Get(c.fileName);
    ASSERT_EQ(file.size(), 46 + 2 * c.rate);
    EXPECT_EQ(file.substr(0, 46), MonoHeader(c.rate, 2 * c.rate));
    const auto runs = RunsOf(SamplesOf(file));
    // Guards the next line, which would step past the end of a shorter list.
    ASSERT_GE(runs.size(), c.firstRuns.size());
    EXPECT_EQ(std::vector<SampleRun>(runs.begin(), runs.begin() + c.firstRuns.size()), c.firstRuns);
    EXPECT_EQ(runs.back(), c.lastRun);
    // 50 pulses alternate in sign, 25 each way. The lead-in adds no run of its own, because it
    // joins the first pulse.
    EXPECT_EQ(CountRuns(runs, 32767), 25u);
    EXPECT_EQ(CountRuns(runs, -32768), 25u);
    ExpectPeersRead(drive.nativePath(c.fileName), {1, c.rate, c.rate});
    // Two cases share a file name; removing the file keeps a later case from passing on an earlier
    // one's output.
    std::filesystem::remove(drive.nativePath(c.fileName));
  }
  EXPECT_TRUE(sink.Boxes().empty());
}

// Header and length stay as they are for a loud file; the samples form one single run of zeros.
TEST_F(ToneFilesTest, AmplitudeZeroIsSilenceOfTheFullLength) {
  ASSERT_EQ(CreateSamplePeaksFile(3, 50, 0, 2, 0, 44100, false, true), 0);
  ASSERT_EQ(CreateSineWaveFile(997, 0, 1, 0, 44100, false, true), 0);
  for (const auto& [name, count] :
       {std::pair{"3 Samples Peak.wav", 44100u}, std::pair{"997 Hz.wav", 22050u}}) {
    const auto runs = RunsOf(SamplesOf(Get(name)));
    EXPECT_EQ(runs, (std::vector<SampleRun>{{0, count}})) << name;
  }
}

// Play and save are both requested, yet neither happens. Unlike the refused arguments in the next
// test, a rate that is not supported returns -1 without showing a box.
TEST_F(ToneFilesTest, UnsupportedRateDoesNothingAtAll) {
  EXPECT_EQ(CreateSineWaveFile(997, 32767, 1, 0, 22050, true, true), -1);
  EXPECT_EQ(CreateSamplePeaksFile(3, 50, 32767, 2, 0, 22050, true, true), -1);
  EXPECT_TRUE(DriveContent().empty());
  EXPECT_TRUE(sound.Calls().empty());
  EXPECT_TRUE(sink.Boxes().empty());
}

// The functions are called while the table is being initialised, and a braced list is evaluated
// from first to last, so box i belongs to case i.
TEST_F(ToneFilesTest, RefusedArgumentsAreShownAndNothingIsPlayedOrWritten) {
  const struct {
    const char* what;
    std::int32_t result;
    const char* where;
  } cases[] = {
      // 97392 half-seconds of 44100 bytes pass 2^32.
      {"length", CreateSineWaveFile(997, 32767, 97392, 0, 44100, true, true), "CreateSineWaveFile"},
      {"thousandths", CreateSineWaveFile(997, 32767, 0, UINT32_MAX, 48000, true, true),
       "CreateSineWaveFile"},
      {"no peaks per second", CreateSamplePeaksFile(3, 0, 32767, 2, 0, 44100, true, true),
       "CreateSamplePeaksFile"},
      {"peak wider than its period", CreateSamplePeaksFile(883, 50, 32767, 2, 0, 44100, true, true),
       "CreateSamplePeaksFile"},
  };
  // Taken before the accepted call at the end. The count is asserted first because the loop uses
  // the same index for boxes and cases.
  const auto boxes = sink.Boxes();
  ASSERT_EQ(boxes.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(cases[i].result, -1);
    EXPECT_EQ(boxes[i].kind, platform::BoxKind::Warning);
    EXPECT_EQ(boxes[i].text.rfind(std::string("function ") + cases[i].where + "\r", 0), 0u)
        << boxes[i].text;
  }
  EXPECT_TRUE(DriveContent().empty());
  EXPECT_TRUE(sound.Calls().empty());
  // The widest peak that fits its period is accepted.
  EXPECT_EQ(CreateSamplePeaksFile(882, 50, 32767, 2, 0, 44100, false, true), 0);
}

// The length is units * rate bytes plus thousandths * rate / 1000, rounded down to whole 2-byte
// samples. It is refused if the length, or the RIFF size (length + 38), does not fit in 32 bits:
// 4294967256 + 38 is 2^32 - 2 and fits, two bytes more reach 2^32.
TEST(ToneDataBytesTest, LengthsUpToTheLastThatFitsIn32Bits) {
  const struct {
    std::uint32_t units, thousandths, rate;
    std::optional<std::uint32_t> bytes;
  } cases[] = {
      {1, 0, 44100, 44100},
      {1, 500, 44100, 66150},
      {0, 10, 44100, 440},  // 441 bytes hold 220 whole samples
      {97391, 0, 44100, 4294943100u},
      {97392, 0, 44100, std::nullopt},  // the product passes 2^32
      {0, UINT32_MAX, 48000, std::nullopt},
      {2147483628, 0, 2, 4294967256u},     // the RIFF size 2^32 - 2 still fits
      {2147483629, 0, 2, std::nullopt},    // the RIFF size would not
      {89478, 1000, 48000, std::nullopt},  // each part fits, their sum does not
  };
  // An empty optional stands for a refused length, so results and refusals compare in the same
  // way.
  for (const auto& c : cases) {
    EXPECT_EQ(generator::ToneDataBytes(c.units, c.thousandths, c.rate), c.bytes)
        << c.units << " units, " << c.thousandths << " thousandths at " << c.rate;
  }
}

TEST_F(ToneFilesTest, OddByteLengthsAreRoundedDownToWholeSamples) {
  // 10 thousandths at 44100 are 441 bytes: the fields must describe the 220 samples written.
  ASSERT_EQ(CreateSineWaveFile(997, 32767, 0, 10, 44100, false, true), 0);
  // 441 bytes would end in half a sample. The file ends after 440, and the header must say 440
  // too, or readers would expect a byte that is not there.
  const std::string file = Get("997 Hz.wav");
  EXPECT_EQ(file.size(), 46u + 440);
  EXPECT_EQ(file.substr(0, 46), MonoHeader(44100, 440));
  ExpectPeersRead(drive.nativePath("997 Hz.wav"), {1, 44100, 220});
}

// Goes through all four combinations with both functions. Calls and files of the previous round
// are cleared first, so the counts belong to one combination.
TEST_F(ToneFilesTest, PlayAndSaveAreIndependentAndPlayingDoesNotWrite) {
  const struct {
    bool play, save;
  } cases[] = {{true, false}, {false, true}, {false, false}, {true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.play) + std::to_string(c.save));
    sound.ClearCalls();
    std::filesystem::remove(drive.nativePath("997 Hz.wav"));
    std::filesystem::remove(drive.nativePath("3 Samples Peak.wav"));
    EXPECT_EQ(CreateSineWaveFile(997, 32767, 1, 0, 44100, c.play, c.save), 0);
    EXPECT_EQ(CreateSamplePeaksFile(3, 50, 32767, 2, 0, 44100, c.play, c.save), 0);
    // One play from each of the two functions, or none; the number of files below follows the same
    // pattern.
    EXPECT_EQ(ImagePlays(), c.play ? 2u : 0u);
    for (const auto& call : sound.Calls()) EXPECT_EQ(call.status, sound::PlayStatus::Started);
    EXPECT_EQ(DriveContent().size(), c.save ? 2u : 0u);
  }
  EXPECT_TRUE(sink.Boxes().empty());
}

// Keeps each played image and whether the file was already on the drive at that moment.
class ImageKeepingService : public sound::SoundService {
 public:
  // Takes the path on the native file system, since NativeExists() is asked about it during the
  // play.
  explicit ImageKeepingService(std::string nativeFile) : file_(std::move(nativeFile)) {}
  // Reports one device, so that playing is not refused for want of an output.
  int OutputDeviceCount() override { return 1; }
  int InputDeviceCount() override { return 1; }
  sound::PlayResult PlayFile(const std::string&) override { return {}; }
  sound::PlayResult PlayFileFrom(const std::string&, std::uint64_t) override { return {}; }
  sound::PlayResult TryPlayFile(const std::string&) override { return {}; }
  void StopAll() override {}
  sound::PlayResult PlayFileAndWait(const std::string&) override { return {}; }
  sound::PlayResult PlayImageAndWait(const std::vector<std::uint8_t>& image) override {
    // Copies the bytes into a string, so that they can be compared directly with the file's
    // content.
    images.emplace_back(image.begin(), image.end());
    // Looked up during the call, the one moment that shows whether the file was written before or
    // after playing.
    fileExistedWhilePlaying = NativeExists(file_);
    return {sound::PlayStatus::Started, {}};
  }
  bool IsPlaying() override { return false; }

  std::vector<std::string> images;
  bool fileExistedWhilePlaying = false;

 private:
  std::string file_;
};

// The order shows in two facts: the file was absent during the play, and afterwards it holds the
// very bytes that were played.
TEST_F(ToneFilesTest, PlaysTheImageFirstAndThenSavesTheSameBytes) {
  ImageKeepingService keeper(drive.nativePath("440 Hz.wav"));
  // Takes the place of the fixture's in-memory service, whose Calls() therefore stay empty in this
  // test.
  sound::InstallSoundService(&keeper);
  ASSERT_EQ(CreateSineWaveFile(440, 32767, 1, 0, 48000, true, true), 0);
  ASSERT_EQ(keeper.images.size(), 1u);
  EXPECT_FALSE(keeper.fileExistedWhilePlaying);
  EXPECT_EQ(keeper.images[0], Get("440 Hz.wav"));
  // Half a second at 48000 Hz is 24000 samples, so 48000 bytes after the header.
  EXPECT_EQ(keeper.images[0].size(), 46u + 48000);
}

TEST_F(ToneFilesTest, SavingAgainReplacesTheFileWithoutAsking) {
  // Longer than the new file on purpose: if the old content were overwritten without being cut
  // off, the size would stay 100000. The second save then replaces a file the function wrote
  // itself.
  WriteNative(drive.nativePath("997 Hz.wav"), std::string(100000, 'x'));
  ASSERT_EQ(CreateSineWaveFile(997, 32767, 1, 0, 44100, false, true), 0);
  ASSERT_EQ(CreateSineWaveFile(997, 32767, 1, 0, 44100, false, true), 0);
  const std::string file = Get("997 Hz.wav");
  EXPECT_EQ(file.size(), 44146u);
  EXPECT_EQ(file.substr(0, 46), MonoHeader(44100, 44100));
  EXPECT_TRUE(sink.Boxes().empty());
}

TEST_F(ToneFilesTest, ASoundThatCannotPlayIsShownAndTheFileStillSaved) {
  sound.SetDeviceCounts(0, 0);
  // The result is 0 although nothing sounded: a failed play is reported by the box and does not
  // stop the saving.
  EXPECT_EQ(CreateSineWaveFile(997, 32767, 1, 0, 44100, true, true), 0);
  ASSERT_EQ(sink.Boxes().size(), 1u);
  EXPECT_EQ(sink.Boxes()[0].kind, platform::BoxKind::Warning);
  EXPECT_EQ(sink.Boxes()[0].text,
            "function CreateSineWaveFile\rEs ist kein Ausgabegerät für Klang vorhanden.");
  EXPECT_EQ(Get("997 Hz.wav").size(), 44146u);
}

TEST_F(ToneFilesTest, AFileThatCannotBeCreatedIsShownAndWhatStandsThereIsKept) {
  // A folder where the file should go, or a link (one that leads nowhere, or to a file):
  // creating fails, what stands there survives, and nothing is written where a link leads.
  const std::string name = drive.nativePath("997 Hz.wav");
  const std::string elsewhere = drive.nativePath("elsewhere.wav");
  // `put` places the obstacle under the file's name, and `kept` tells afterwards whether it
  // survived. Both refer to the two local paths, so they must not outlive the test.
  struct Case {
    const char* what;
    std::function<void()> put;
    std::function<bool()> kept;
  };
  const std::vector<Case> cases = {
      {"a folder", [&] { std::filesystem::create_directory(name); },
       [&] { return std::filesystem::is_directory(std::filesystem::symlink_status(name)); }},
      {"a link that leads nowhere", [&] { std::filesystem::create_symlink(elsewhere, name); },
       [&] { return std::filesystem::is_symlink(name) && !NativeExists(elsewhere); }},
      {"a link to a file",
       [&] {
         // Here the link leads to real content, so writing through it would replace "kept", and
         // the check reads that content again.
         WriteNative(elsewhere, "kept");
         std::filesystem::create_symlink(elsewhere, name);
       },
       [&] { return std::filesystem::is_symlink(name) && ReadNative(elsewhere) == "kept"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing a link removes the link and not its target, so `elsewhere` is deleted separately.
    // Without both steps the next `put` would meet the previous case's leftovers.
    std::filesystem::remove_all(name);
    std::filesystem::remove(elsewhere);
    c.put();
    // Empties the record, so that exactly one box can be expected in each case.
    sink.Clear();
    const std::int32_t result = CreateSineWaveFile(997, 32767, 1, 0, 44100, false, true);
    // A failed write returns a positive code, which the box repeats; refused arguments return -1
    // instead.
    EXPECT_GT(result, 0);
    ASSERT_EQ(sink.Boxes().size(), 1u);
    EXPECT_EQ(sink.Boxes()[0].kind, platform::BoxKind::Warning);
    EXPECT_EQ(
        sink.Boxes()[0].text.rfind("function CreateSineWaveFile\rRewrite\rC:\\997 Hz.wav  (Code " +
                                       std::to_string(result) + ")",
                                   0),
        0u)
        << sink.Boxes()[0].text;
    EXPECT_TRUE(c.kept());
  }
}

// One second of peaks takes 88246 bytes and the disk holds 65536, so creating the file can succeed
// while writing it cannot. The function then has to report the failure and remove what it had
// written.
TEST(ToneFilesDiskFullTest, AFullDiskIsShownOnceAndLeavesNoPartialFile) {
  SmallTmpfs disk(64 * 1024);
  REQUIRE_TMPFS(disk);
  platform::RecordingSink sink;
  const std::int32_t result = CreateSamplePeaksFile(3, 50, 32767, 2, 0, 44100, false, true);
  // Either code is accepted here, but the box below must show the same one that was returned.
  EXPECT_TRUE(result == 112 || result == 39) << result;
  ASSERT_EQ(sink.Boxes().size(), 1u);
  EXPECT_EQ(sink.Boxes()[0].text.rfind("function CreateSamplePeaksFile\r", 0), 0u)
      << sink.Boxes()[0].text;
  EXPECT_NE(sink.Boxes()[0].text.find("(Code " + std::to_string(result) + ")"), std::string::npos);
  EXPECT_FALSE(NativeExists(disk.nativePath("3 Samples Peak.wav")));
}

}  // namespace
