// The in-memory sound service as window tests rely on it: sounds last as long as their
// headers say, replacing and non-replacing plays, stop, waiting plays, device counts.
#include "support/in_memory_sound_service.h"

#include <gtest/gtest.h>

#include <csignal>

#include "support/temp_drive.h"
#include "wavefile/wave_builder.h"

namespace sound {
namespace {

using namespace std::chrono_literals;
using Kind = InMemorySoundService::CallKind;

// Fixture with a temporary drive holding two playable files and a broken one, and a service whose
// time moves by hand. Expected times follow from frames divided by 8000 Hz, so a changed frame
// count here changes the times in the tests below.
class InMemorySoundServiceTest : public ::testing::Test {
 protected:
  InMemorySoundServiceTest() {
    // Set before any sound starts: the tests can then check the last millisecond of a sound
    // without depending on how fast the machine runs.
    service.UseManualClock();
    Write("a.wav", 800);   // 100 ms at 8000 Hz
    Write("b.wav", 1600);  // 200 ms
    // The file exists and has the RIFF and WAVE marks, but no format or samples follow. It fails
    // for its content, where "missing.wav" fails because it was never written.
    testing_support::WriteNative(drive.nativePath("broken.wav"), "RIFF....WAVEjunk");
  }
  // Writes a mono file of zero samples; only its length matters here.
  void Write(const std::string& name, std::size_t frames) {
    testing_support::WriteNative(
        drive.nativePath(name),
        testing_support::PcmFile(1, std::vector<std::int16_t>(frames), 8000));
  }

  // Declared before the service, so the drive is built first and removed last.
  testing_support::TempDrive drive;
  InMemorySoundService service;
};

TEST_F(InMemorySoundServiceTest, ASoundPlaysForItsHeadersLength) {
  EXPECT_TRUE(service.PlayFile(drive.path("a.wav")).started());
  EXPECT_EQ(service.PlayingPath(), drive.path("a.wav"));
  // 800 frames / 8000 Hz = 100 ms: at 99 ms the sound still plays, at exactly 100 ms it is over.
  service.AdvanceTime(99ms);
  EXPECT_TRUE(service.IsPlaying());
  service.AdvanceTime(1ms);
  EXPECT_FALSE(service.IsPlaying());
  EXPECT_EQ(service.PlayingPath(), "");
}

TEST_F(InMemorySoundServiceTest, TryPlayIsBusyWhileASoundPlaysAndPlayReplaces) {
  ASSERT_TRUE(service.PlayFile(drive.path("b.wav")).started());
  EXPECT_EQ(service.TryPlayFile(drive.path("a.wav")).status, PlayStatus::Busy);
  EXPECT_EQ(service.PlayingPath(), drive.path("b.wav"));
  EXPECT_TRUE(service.PlayFile(drive.path("a.wav")).started());
  EXPECT_EQ(service.PlayingPath(), drive.path("a.wav"));
  service.AdvanceTime(100ms);  // a's length, though b would still play
  EXPECT_TRUE(service.TryPlayFile(drive.path("b.wav")).started());

  // Refused plays are logged too, in call order, so the Busy attempt stands between the two that
  // started.
  const std::vector<InMemorySoundService::Call> expected = {
      {Kind::PlayFile, drive.path("b.wav"), PlayStatus::Started},
      {Kind::TryPlayFile, drive.path("a.wav"), PlayStatus::Busy},
      {Kind::PlayFile, drive.path("a.wav"), PlayStatus::Started},
      {Kind::TryPlayFile, drive.path("b.wav"), PlayStatus::Started}};
  const auto calls = service.Calls();
  // Fatal on purpose: with a longer log the loop would index past the end of `expected`.
  ASSERT_EQ(calls.size(), expected.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].kind, expected[i].kind) << i;
    EXPECT_EQ(calls[i].path, expected[i].path) << i;
    EXPECT_EQ(calls[i].status, expected[i].status) << i;
  }
  // Three of the four calls: the Busy one is left out, and a path started twice is listed twice.
  EXPECT_EQ(
      service.StartedPaths(),
      (std::vector<std::string>{drive.path("b.wav"), drive.path("a.wav"), drive.path("b.wav")}));
}

TEST_F(InMemorySoundServiceTest, UnplayableFilesFailRatherThanLookBusy) {
  for (const char* name : {"broken.wav", "missing.wav"}) {
    SCOPED_TRACE(name);
    // Nothing plays at this point, so the result can only come from the file itself.
    const PlayResult tried = service.TryPlayFile(drive.path(name));
    EXPECT_EQ(tried.status, PlayStatus::Failed);
    EXPECT_FALSE(tried.errorText.empty());
    EXPECT_FALSE(service.IsPlaying());
  }
  // A replacing play that fails still ends the sound it was meant to replace.
  ASSERT_TRUE(service.PlayFile(drive.path("b.wav")).started());
  EXPECT_EQ(service.PlayFile(drive.path("broken.wav")).status, PlayStatus::Failed);
  EXPECT_FALSE(service.IsPlaying());
}

TEST_F(InMemorySoundServiceTest, PlayFromAFrameRecordsItAndLastsTheRest) {
  ASSERT_TRUE(service.PlayFile(drive.path("b.wav")).started());
  // a has frames 0 to 799 only: the play fails and ends what played.
  const PlayResult pastEnd = service.PlayFileFrom(drive.path("a.wav"), 800);
  EXPECT_EQ(pastEnd.status, PlayStatus::Failed);
  EXPECT_FALSE(pastEnd.errorText.empty());
  EXPECT_FALSE(service.IsPlaying());

  // (1600 - 400) frames / 8000 Hz = 150 ms, which the two steps of 149 ms and 1 ms pin down.
  ASSERT_TRUE(service.PlayFileFrom(drive.path("b.wav"), 400).started());  // 150 ms left
  EXPECT_EQ(service.PlayingPath(), drive.path("b.wav"));
  service.AdvanceTime(149ms);
  EXPECT_TRUE(service.IsPlaying());
  service.AdvanceTime(1ms);
  EXPECT_FALSE(service.IsPlaying());

  const auto calls = service.Calls();
  // Entry 0 is the plain play of b. The failed play is logged with the frame asked for; moving the
  // clock and asking what plays add no entries.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].kind, Kind::PlayFileFrom);
  EXPECT_EQ(calls[1].frame, 800u);
  EXPECT_EQ(calls[1].status, PlayStatus::Failed);
  EXPECT_EQ(calls[2].kind, Kind::PlayFileFrom);
  EXPECT_EQ(calls[2].path, drive.path("b.wav"));
  EXPECT_EQ(calls[2].frame, 400u);
  EXPECT_EQ(calls[2].status, PlayStatus::Started);
}

TEST_F(InMemorySoundServiceTest, StopAllEndsTheSound) {
  ASSERT_TRUE(service.PlayFile(drive.path("b.wav")).started());
  service.StopAll();
  EXPECT_FALSE(service.IsPlaying());
  // The clock has not moved since b started, so without the stop this would be Busy.
  EXPECT_TRUE(service.TryPlayFile(drive.path("a.wav")).started());
  EXPECT_EQ(service.Calls()[1].kind, Kind::StopAll);
}

TEST_F(InMemorySoundServiceTest, WaitingPlaysTakeTheSoundsLength) {
  const std::string image = testing_support::PcmFile(2, std::vector<std::int16_t>(800), 8000);
  EXPECT_TRUE(service.PlayFileAndWait(drive.path("b.wav")).started());
  EXPECT_TRUE(service.PlayImageAndWait({image.begin(), image.end()}).started());
  // The test never advances the clock itself: a waiting play returns with its sound already over.
  EXPECT_FALSE(service.IsPlaying());
  EXPECT_EQ(service.PlayImageAndWait({'R', 'I', 'F', 'F'}).status, PlayStatus::Failed);
  EXPECT_EQ(service.PlayFileAndWait(drive.path("missing.wav")).status, PlayStatus::Failed);

  ASSERT_TRUE(service.PlayFile(drive.path("b.wav")).started());
  service.PlayImageAndWait({image.begin(), image.end()});
  EXPECT_FALSE(service.IsPlaying()) << "a waiting play replaces the sound";
}

TEST_F(InMemorySoundServiceTest, WaitingInRealTimeBlocksForTheLength) {
  // A service of its own, left on the real clock; it still uses the fixture's files.
  InMemorySoundService realTime;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(realTime.PlayFileAndWait(drive.path("a.wav")).started());
  // Only a lower bound, since a loaded machine may take any time longer than the sound.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
  ASSERT_TRUE(realTime.PlayFile(drive.path("a.wav")).started());
  // PlayFile returns while the sound runs. Keep this check right behind it: 100 ms later the sound
  // would be over.
  EXPECT_TRUE(realTime.IsPlaying());
}

TEST_F(InMemorySoundServiceTest, WithoutAnOutputDeviceNothingPlays) {
  EXPECT_EQ(service.OutputDeviceCount(), 1);
  EXPECT_EQ(service.InputDeviceCount(), 1);
  // Outputs come first, then inputs; the two differ so that a mix-up would show.
  service.SetDeviceCounts(0, 2);
  EXPECT_EQ(service.OutputDeviceCount(), 0);
  EXPECT_EQ(service.InputDeviceCount(), 2);
  // a.wav plays in the other tests, so it is the missing output that makes it fail.
  EXPECT_EQ(service.PlayFile(drive.path("a.wav")).status, PlayStatus::Failed);
  EXPECT_EQ(service.PlayFileAndWait(drive.path("a.wav")).status, PlayStatus::Failed);
  EXPECT_FALSE(service.IsPlaying());
}

TEST(SoundServiceInstall, TheInstalledServiceAnswersUntilRemoved) {
  InMemorySoundService mine;
  // Three outputs rather than the default one, so the answer below can only be this object's.
  mine.SetDeviceCounts(3, 0);
  InstallSoundService(&mine);
  EXPECT_EQ(&Sound(), &mine);
  EXPECT_EQ(Sound().OutputDeviceCount(), 3);
  // The service is installed by pointer and `mine` ends with this test, so it must be removed
  // first. The checks above are non-fatal, so this line is reached even when one fails.
  InstallSoundService(nullptr);
}

// A program that forgot to install its back end must not play into a stand-in.
TEST(SoundServiceInstallDeathTest, WithoutAnInstalledServiceTheProgramEndsSayingWhy) {
  // The child process runs the test binary afresh up to the death check instead of only forking,
  // which matters once other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  InstallSoundService(nullptr);
  // The call runs in the child, which must end by SIGABRT. The text is a regular expression
  // matched against its stderr, hence the escaped parentheses.
  EXPECT_EXIT(Sound().OutputDeviceCount(), ::testing::KilledBySignal(SIGABRT),
              "no sound service installed: main\\(\\) installs one with "
              "sound::InstallSoundService");
}

}  // namespace
}  // namespace sound
