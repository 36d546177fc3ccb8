// Recording into a file: its exact bytes, start and stop codes, the overwrite question,
// failed block writes, the size limit, the recorded time and the names of the takes.
#include <gmock/gmock.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/io_status.h"
#include "recorder_fixture.h"
#include "support/small_tmpfs.h"

using namespace recorder_test;
using ::testing::ElementsAre;

namespace {

TEST_F(RecorderTest, ARecordingOfKBlocksGivesTheExactFile) {
  for (const std::uint32_t rate : {48000u, 44100u}) {
    SCOPED_TRACE(rate);
    RecState.SampleRate = rate;
    SwitchOn();
    Step(2);
    ASSERT_EQ(WRstartRecording(), 0);
    Step(4);
    ASSERT_EQ(WRstopRecording(), 0);
    const std::string file = File();
    ASSERT_EQ(file.size(), kTakeHeaderBytes + 4 * 7680);
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    EXPECT_EQ(U32At(file, 4), 72u + 4 * 7680);
    EXPECT_EQ(file.substr(8, 8), "WAVEJUNK");
    EXPECT_EQ(U32At(file, 16), 28u);  // the room that "ds64" takes past 4 GiB
    EXPECT_EQ(file.substr(20, 28), std::string(28, '\0'));
    EXPECT_EQ(file.substr(48, 4), "fmt ");
    EXPECT_EQ(U32At(file, 52), 16u);
    EXPECT_EQ(U32At(file, 56), 0x00020001u);  // PCM, 2 channels
    EXPECT_EQ(U32At(file, 60), rate);
    EXPECT_EQ(U32At(file, 64), rate * 4);
    EXPECT_EQ(U32At(file, 68), 0x00100004u);  // block align 4, 16 bits
    EXPECT_EQ(file.substr(72, 4), "data");
    EXPECT_EQ(U32At(file, kTakeDataLengthAt), 4u * 7680);
    // Started after blocks 0 and 1 came back: block 1 was held back, so it is the first.
    const auto blocks = FileBlocks(file);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(blocks[static_cast<std::size_t>(k)], InputBlock(k + 1));
    EXPECT_EQ(BlocksWritten, 4u);  // kept after the stop
    WRcloseWaveIn();
    WRcloseWaveOut();
  }
}

TEST_F(RecorderTest, ARecordingStoppedAtOnceLeavesTheEmptyFile) {
  SwitchOn();
  ASSERT_EQ(WRstartRecording(), 0);
  ASSERT_EQ(WRstopRecording(), 0);
  const std::string file = File();
  ASSERT_EQ(file.size(), kTakeHeaderBytes);
  EXPECT_EQ(U32At(file, 4), 72u);
  EXPECT_EQ(U32At(file, kTakeDataLengthAt), 0u);
}

TEST_F(RecorderTest, StartAndStopCodes) {
  EXPECT_EQ(WRstartRecording(), 123);
  EXPECT_FALSE(testing_support::NativeExists(drive.nativePath("take.wav")));
  EXPECT_EQ(WRstopRecording(), 126);
  SwitchOn();
  ASSERT_EQ(WRstartRecording(), 0);
  Step(3);
  // A refused second start leaves the running recording's count alone.
  EXPECT_EQ(WRstartRecording(), 127);
  ASSERT_EQ(WRstopRecording(), 0);
  EXPECT_EQ(U32At(File(), kTakeDataLengthAt), 3u * 7680);
  EXPECT_EQ(WRstopRecording(), 126);
  // Closing the input while recording closes the file with its lengths.
  ASSERT_EQ(WRstartRecording(), 0);
  Step(2);
  EXPECT_EQ(WRcloseWaveIn(), 0);
  EXPECT_EQ(File().size(), kTakeHeaderBytes + 2 * 7680);
  EXPECT_EQ(U32At(File(), 4), 72u + 2 * 7680);
}

// An earlier take, or a link at the take's name (also one that leads nowhere): the user is
// asked, and the take replaces it only after No; it is then a file of its own, and nothing
// is ever written where the link led.
TEST_F(RecorderTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
  RecState.OverwriteFile = false;
  const std::string take = drive.nativePath("take.wav");
  const std::string elsewhere = drive.nativePath("elsewhere.wav");
  SwitchOn();
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "a link that leads nowhere" : "an earlier take");
    std::remove(take.c_str());
    if (link)
      ASSERT_EQ(symlink(elsewhere.c_str(), take.c_str()), 0);
    else
      testing_support::WriteNative(take, "old take");
    sink.Clear();
    const std::string question = "Eine Datei mit dem Namen   \"" + RecState.FileName +
                                 "\"   existiert bereits\r\rWollen Sie die Aufnahme abbrechen ?";
    sink.QueueAnswer(true);  // Yes: cancel
    EXPECT_EQ(WRstartRecording(), 130);
    struct stat st;
    ASSERT_EQ(lstat(take.c_str(), &st), 0);
    EXPECT_EQ(S_ISLNK(st.st_mode), link);
    if (!link) {
      EXPECT_EQ(File(), "old take");
    }
    sink.QueueAnswer(false);  // No: replace
    EXPECT_EQ(WRstartRecording(), 0);
    ASSERT_EQ(WRstopRecording(), 0);
    ASSERT_EQ(lstat(take.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(File().size(), kTakeHeaderBytes);
    EXPECT_FALSE(testing_support::NativeExists(elsewhere));
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{question, question}));
  }
}

TEST_F(RecorderTest, AFileThatCannotBeCreatedReturns130WithItsBox) {
  RecState.FileName = drive.path("no such folder\\take.wav");
  SwitchOn();
  EXPECT_EQ(WRstartRecording(), 130);
  EXPECT_FALSE(RecState.Recording);
  ASSERT_EQ(sink.Texts().size(), 1u);
  EXPECT_EQ(sink.Texts()[0].rfind("function WFcreateFile\rRewrite  (Code 3)", 0), 0u);
}

TEST_F(RecorderTest, AFullDiskEndsTheTakeWithWhatReachedTheFileAndReportsOnce) {
  testing_support::SmallTmpfs fs(16 * 4096);  // room for a few blocks
  REQUIRE_TMPFS(fs);
  RecState.FileName = fs.path("take.wav");
  SwitchOn();
  ASSERT_EQ(WRstartRecording(), 0);
  Step(20);
  const std::uint32_t written = BlocksWritten;
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, 20u);
  EXPECT_EQ(recorder::BlocksNotWritten, 1u) << "nothing is tried after the first failure";
  EXPECT_FALSE(RecState.Recording);
  EXPECT_TRUE(RecState.InputOpen);
  // The report goes to the window, once, with the code; no box from the handler's thread.
  const std::vector<std::uintptr_t> reports = notify.ParamsOf(recorder::kNotifyBlockWriteFailed);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(reports[0] == platform::kErrDiskFull || reports[0] == platform::kErrHandleDiskFull);
  EXPECT_TRUE(sink.Texts().empty());
  // Closed by the handler already: a Stop finds no take running.
  EXPECT_EQ(WRstopRecording(), recorder::kErrInputNotActive);
  // The file ends with its last whole block: nothing of a failed block is left behind, so
  // both lengths are true for the file as it is.
  const std::string file = testing_support::ReadNative(fs.nativePath("take.wav"));
  ASSERT_EQ(file.size(), kTakeHeaderBytes + written * 7680);
  EXPECT_EQ(U32At(file, 4), file.size() - 8);
  EXPECT_EQ(U32At(file, kTakeDataLengthAt), file.size() - kTakeHeaderBytes);
  const auto blocks = FileBlocks(file);
  EXPECT_EQ(blocks[0], InputBlock(-1));
  for (std::size_t k = 1; k < written; ++k)
    EXPECT_EQ(blocks[k], InputBlock(static_cast<long long>(k) - 1));
  // A new take starts afresh once there is room again.
  std::filesystem::remove(fs.nativePath("take.wav"));
  RecState.FileName = fs.path("next.wav");
  ASSERT_EQ(WRstartRecording(), 0);
  Step(2);
  ASSERT_EQ(WRstopRecording(), 0);
  EXPECT_EQ(testing_support::ReadNative(fs.nativePath("next.wav")).size(),
            kTakeHeaderBytes + 2 * 7680);
}

// Fills the disk behind `nativePath`'s folder to the last byte.
void FillDisk(const std::string& nativePath) {
  std::ofstream filler(nativePath, std::ios::binary);
  const std::string chunk(4096, 'x');
  while (filler.write(chunk.data(), static_cast<std::streamsize>(chunk.size())) && filler.flush()) {
  }
}

TEST_F(RecorderTest, ATakeThatCannotWriteItsHeaderDoesNotStart) {
  testing_support::SmallTmpfs fs(16 * 4096);
  REQUIRE_TMPFS(fs);
  FillDisk(fs.nativePath("filler"));
  RecState.FileName = fs.path("take.wav");
  recorder::BlocksNotWritten = 0;
  SwitchOn();
  Step(2);
  EXPECT_EQ(WRstartRecording(), recorder::kErrCreateFile);
  EXPECT_FALSE(RecState.Recording);
  // One box, for the header; the blocks that follow try no writes and report nothing.
  Step(10);
  EXPECT_EQ(recorder::BlocksNotWritten, 0u);
  EXPECT_THAT(notify.Events(), ElementsAre(958, 955));
  ASSERT_EQ(sink.Texts().size(), 1u);
  const std::string box = sink.Texts()[0];
  EXPECT_TRUE(box.rfind("function WFcreateFile\rWFwriteHeaders  (Code 112)", 0) == 0 ||
              box.rfind("function WFcreateFile\rWFwriteHeaders  (Code 39)", 0) == 0)
      << box;
  EXPECT_EQ(WRstopRecording(), recorder::kErrInputNotActive);
}

// The sound system drops the input: queueing a buffer fails with "no driver" from then on.
TEST_F(RecorderTest, AnInputThatGoesAwayClosesTheTakeWithItsLengthsAndIsReportedOnce) {
  for (const bool recording : {true, false}) {
    SCOPED_TRACE(recording ? "recording" : "listening");
    notify.Clear();
    SwitchOn();
    if (recording) {
      ASSERT_EQ(WRstartRecording(), 0);
    }
    Step(5);
    devices.FailAddBufferAfter(0, sound::kMmNoDriver);
    Step(1);
    // The take is closed at once, by the data handler, with what reached it.
    EXPECT_FALSE(RecState.Recording);
    if (recording) {
      const std::string file = File();
      ASSERT_EQ(file.size(), kTakeHeaderBytes + 6 * 7680);
      EXPECT_EQ(U32At(file, 4), file.size() - 8);
      EXPECT_EQ(U32At(file, kTakeDataLengthAt), file.size() - kTakeHeaderBytes);
    }
    devices.FailAddBufferAfter(0, sound::kMmNoDriver);
    Step(2);
    EXPECT_THAT(notify.ParamsOf(recorder::kNotifyInputLost), ElementsAre(recording ? 1u : 0u));
    EXPECT_EQ(WRstopRecording(), recorder::kErrInputNotActive);
    EXPECT_EQ(WRcloseWaveIn(), 0);
    EXPECT_EQ(WRcloseWaveOut(), 0);
    EXPECT_TRUE(sink.Texts().empty());
  }
}

// A take goes on past 2 GiB (279,620 blocks, 3 h 6 min at 48000 Hz) with 32-bit lengths
// that read unsigned; only a counter that would run over ends it.
TEST_F(RecorderTest, ARecordingGoesOnPast2GiBAndStopsOnlyWhereItsCounterEnds) {
  SwitchOn();
  ASSERT_EQ(WRstartRecording(), 0);
  Step(1);
  BlocksWritten = 279'620 - 2;
  Step(3);
  EXPECT_TRUE(RecState.Recording);
  EXPECT_EQ(BlocksWritten, 279'621u);
  ASSERT_EQ(WRstopRecording(), 0);
  std::string file = File();
  EXPECT_EQ(file.substr(0, 4), "RIFF");
  EXPECT_EQ(U32At(file, kTakeDataLengthAt), 279'621u * 7680);
  EXPECT_EQ(U32At(file, 4), 279'621u * 7680 + 72);
  EXPECT_EQ(file.size(), kTakeHeaderBytes + 4 * 7680);
  EXPECT_THAT(notify.Events(), ElementsAre(958, 955));

  ASSERT_EQ(WRstartRecording(), 0);
  BlocksWritten = recorder::kMaxRecordingBlocks - 2;
  Step(3);
  EXPECT_FALSE(RecState.Recording);
  EXPECT_EQ(BlocksWritten, recorder::kMaxRecordingBlocks);
  file = File();
  EXPECT_EQ(file.substr(0, 4), "RF64");                 // the stated lengths are far past 4 GiB
  EXPECT_EQ(file.size(), kTakeHeaderBytes + 2 * 7680);  // nothing after the limit
  EXPECT_THAT(notify.Events(), ElementsAre(958, 955, recorder::kNotifyLimitReached));
  EXPECT_EQ(WRstopRecording(), 126);
}

TEST_F(RecorderTest, RecordedTimeCountsBlocksAndKeepsTheLastRecording) {
  SwitchOn();
  ASSERT_EQ(WRstartRecording(), 0);
  Step(25);
  WRrecordedTime();
  EXPECT_DOUBLE_EQ(RecState.RecordedSeconds, 1.0);
  ASSERT_EQ(WRstopRecording(), 0);
  Step(5);
  WRrecordedTime();
  EXPECT_DOUBLE_EQ(RecState.RecordedSeconds, 1.0);
  ASSERT_EQ(WRstartRecording(), 0);
  WRrecordedTime();
  EXPECT_DOUBLE_EQ(RecState.RecordedSeconds, 0.0);
  ASSERT_EQ(WRstopRecording(), 0);

  WRcloseWaveIn();
  WRcloseWaveOut();
  RecState.SampleRate = 44100;
  SwitchOn();
  BlocksWritten = 25;
  WRrecordedTime();
  EXPECT_NEAR(RecState.RecordedSeconds, 1.0884, 0.0001);
}

TEST(RecordedTimeTextTest, MinutesSecondsAndTenths) {
  struct Case {
    double seconds;
    const char* text;
    int progress;
  };
  for (const Case& c : {Case{0, "0:0.0", 0}, Case{123.4, "2:3.4", 1234 % 60},
                        Case{59.9, "0:59.9", 599 % 60}, Case{5.96, "0:6.0", 0}}) {
    const auto shown = recorder::RecordedTimeText(c.seconds);
    EXPECT_EQ(shown.text, std::string("Recorded time:  ") + c.text);
    EXPECT_EQ(shown.progress, c.progress) << c.seconds;
  }
}

TEST(TakeNameTest, ATakeNeverReplacesAnEarlierOneAndTheNewestHasTheHighestNumber) {
  testing_support::TempDrive drive;
  const std::string folder = "C:\\";
  EXPECT_EQ(recorder::NextTakeName(folder), "C:\\New WaveFile.wav");
  EXPECT_EQ(recorder::NewestTakeName(folder), "C:\\New WaveFile.wav");
  testing_support::WriteNative(drive.nativePath("New WaveFile.wav"), "1");
  EXPECT_EQ(recorder::NextTakeName(folder), "C:\\New WaveFile 2.wav");
  EXPECT_EQ(recorder::NewestTakeName(folder), "C:\\New WaveFile.wav");
  testing_support::WriteNative(drive.nativePath("New WaveFile 2.wav"), "2");
  testing_support::WriteNative(drive.nativePath("New WaveFile 10.wav"), "10");
  // Names that only look like takes do not count.
  for (const char* other : {"New WaveFile 011.wav", "New WaveFile 12b.wav", "New WaveFile .wav",
                            "new wavefile 13.wav", "New WaveFile 14.wav.bak"})
    testing_support::WriteNative(drive.nativePath(other), "x");
  // Past the highest, not into the gap: the next take is the newest one by its number.
  EXPECT_EQ(recorder::NewestTakeName(folder), "C:\\New WaveFile 10.wav");
  EXPECT_EQ(recorder::NextTakeName(folder), "C:\\New WaveFile 11.wav");
  // A link at the next name, also one that leads nowhere, takes it.
  ASSERT_EQ(symlink(drive.nativePath("gone.wav").c_str(),
                    drive.nativePath("New WaveFile 11.wav").c_str()),
            0);
  EXPECT_EQ(recorder::NextTakeName(folder), "C:\\New WaveFile 12.wav");
}

}  // namespace
