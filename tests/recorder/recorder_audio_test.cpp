// The recorder against the real test sound server: a known signal fed into the input is
// recorded whole for a minute and monitored on the output.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "recorder_fixture.h"
#include "sound/pulse_wave_devices.h"
#include "sound_server_feed.h"
#include "support/test_sound_server.h"

using namespace recorder_test;
using Clock = std::chrono::steady_clock;

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

template <typename Predicate>
bool WaitFor(Predicate done, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

int RecordingSeconds() {
  const char* seconds = std::getenv("SONIVUE_RECORD_SECONDS");
  return seconds ? std::max(5, std::atoi(seconds)) : 60;
}

class RecorderAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    in = InputIndex("sonivue-in");
    out = OutputIndex("sonivue-out");
    if (in < 0 || out < 0) {
      if (std::getenv("SONIVUE_CI") || std::getenv("SONIVUE_SOUND_SERVER"))
        FAIL() << "the test sound server's sonivue-in / sonivue-out are not listed";
      GTEST_SKIP() << "no test sound server (scripts/test starts one)";
    }
    sound::InstallWaveDevices(&sound::PulseWaveDevices());
    RecState.InDeviceID = in;
    RecState.OutDeviceID = out;
    RecState.SampleRate = FeedRate();
    RecState.FileName = drive.path("take.wav");
    RecState.OverwriteFile = true;
  }
  void TearDown() override {
    WRcloseWaveIn();
    WRcloseWaveOut();
    sound::InstallWaveDevices(nullptr);
  }

  int in = -1, out = -1;
  testing_support::TempDrive drive;
  platform::RecordingSink sink;
};

TEST_F(RecorderAudioTest, AMinuteOfRecordingHoldsTheSignalWithoutALostOrRepeatedBlock) {
  const int seconds = RecordingSeconds();
  Feed feed(CounterSignal(static_cast<std::size_t>(seconds + 30) * FeedRate()), drive.native());
  ASSERT_TRUE(feed.Started()) << "pacat did not start";
  DeviceCapture capture("sonivue-out.monitor", drive.nativePath("out.raw"));
  ASSERT_TRUE(capture.Started());
  // What the input delivers, as another client hears it: the server's own faults (PipeWire's
  // remap source drops a cycle now and then) are in both, the recorder's in the take alone.
  DeviceCapture delivered("sonivue-in", drive.nativePath("in.raw"));
  ASSERT_TRUE(delivered.Started());

  ASSERT_EQ(WRopenWaveIn(), 0);
  ASSERT_EQ(WRopenWaveOut(), 0);
  // The idle server delivers its first data about a second after the capture starts.
  ASSERT_TRUE(WaitFor([] { return RecState.LevelLeft > 600; }, std::chrono::seconds(15)))
      << "no signal reached the input";
  // The other client must hold the take from its first frame: it has to hear the input
  // before the take starts.
  ASSERT_TRUE(WaitFor([&] { return delivered.FramesCaptured() > std::size_t(FeedRate()) / 5; },
                      std::chrono::seconds(5)))
      << "the input's other client heard nothing";

  const double cpu0 = CpuSeconds();
  const auto t0 = Clock::now();
  ASSERT_EQ(WRstartRecording(), 0);
  std::this_thread::sleep_until(t0 + std::chrono::seconds(seconds));
  ASSERT_EQ(WRstopRecording(), 0);
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  const double cpu = CpuSeconds() - cpu0;
  const std::uint32_t blocks = BlocksWritten;
  const recorder::PassTimes times = recorder::Handler.Times();

  // The monitor runs about 1.4 s behind: let the last recorded blocks reach the output.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_EQ(WRcloseWaveIn(), 0);
  EXPECT_EQ(WRcloseWaveOut(), 0);
  const std::vector<std::int16_t> monitored = capture.Finish();
  const std::vector<std::int16_t> input = delivered.Finish();

  const std::string file = ReadTake(drive);
  ASSERT_EQ(file.size(), kTakeHeaderBytes + 7680ull * blocks);
  EXPECT_EQ(U32At(file, kTakeDataLengthAt), 7680u * blocks);
  EXPECT_EQ(U32At(file, 60), static_cast<std::uint32_t>(FeedRate()));  // "fmt "'s sample rate
  std::vector<std::int16_t> samples((file.size() - kTakeHeaderBytes) / 2);
  std::memcpy(samples.data(), file.data() + kTakeHeaderBytes, samples.size() * 2);
  const Continuity recorded = CheckCounter(samples);
  const double blockSeconds = 1920.0 / FeedRate();
  std::printf(
      "recording: %u blocks (%.3f s) in %.3f s wall, difference %.1f ms; breaks %zu, "
      "frames lost %llu, repeated %llu; CPU %.2f s = %.1f %% of one core\n",
      blocks, blocks * blockSeconds, wall, (blocks * blockSeconds - wall) * 1000, recorded.breaks,
      static_cast<unsigned long long>(recorded.framesLost),
      static_cast<unsigned long long>(recorded.framesRepeated), cpu, 100 * cpu / wall);
  std::printf("data handler: %llu passes, %.1f us on average, %.1f us the longest\n",
              static_cast<unsigned long long>(times.passes), times.averageMicroseconds,
              times.longestMicroseconds);
  // Not a frame lost or repeated on the way from the server to the file: every break in
  // the take is in what the input delivered too.
  const BreakCheck check = CheckBreaksAgainst(input, samples);
  std::printf(
      "breaks in the take: %zu stretches, %zu of them not in the input as another client "
      "heard it\n",
      check.stretches, check.unexplained);
  EXPECT_EQ(check.unexplained, 0u) << "the first at frame " << check.firstUnexplainedAt;
  EXPECT_NEAR(blocks * blockSeconds, wall, 2 * blockSeconds);

  // The output carried the signal. A capture by another program on a busy machine may
  // break now and then, so half the recording unbroken is enough to show it arrived.
  const Continuity heard = CheckCounter(monitored);
  std::printf("monitor: longest unbroken stretch %.2f s of %.2f s captured, %u blocks dropped\n",
              double(heard.longestRun) / FeedRate(), double(heard.frames) / FeedRate(),
              recorder::MonitorBlocksDropped.load());
  EXPECT_GE(heard.longestRun, static_cast<std::size_t>(seconds) * FeedRate() / 2);
  EXPECT_TRUE(sink.Texts().empty());
}

TEST_F(RecorderAudioTest, SwitchingOnAndOffReportsBothDevicesAndReturnsEveryBuffer) {
  NotifyLog notify;
  NotifyWindow = &notify;
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(WRopenWaveIn(), 0);
    ASSERT_EQ(WRopenWaveOut(), 0);
    ASSERT_TRUE(
        WaitFor([] { return InQueued == 31 && RecState.LevelLeft >= 0; }, std::chrono::seconds(5)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(WRcloseWaveIn(), 0);
    EXPECT_EQ(WRcloseWaveOut(), 0);
    EXPECT_EQ(InQueued, 0);
  }
  NotifyWindow = nullptr;
  std::vector<int> expected;
  for (int round = 0; round < 3; ++round) expected.insert(expected.end(), {958, 955, 959, 956});
  EXPECT_EQ(notify.Events(), expected);
}

// The server stops in the middle of a take and comes back.
TEST_F(RecorderAudioTest, AServerThatStopsEndsTheTakeWithItsLengthsAndSwitchingOnWorksAgain) {
  NotifyLog notify;
  NotifyWindow = &notify;
  const auto lostReports = [&notify] {
    std::vector<std::uintptr_t> params;
    for (const auto& [message, param] : notify.All())
      if (message == recorder::kNotifyInputLost) params.push_back(param);
    return params;
  };
  ASSERT_EQ(WRopenWaveIn(), 0);
  ASSERT_EQ(WRopenWaveOut(), 0);
  ASSERT_EQ(WRstartRecording(), 0);
  ASSERT_TRUE(WaitFor([] { return BlocksWritten >= 25; }, std::chrono::seconds(15)));

  testing_support::TestSoundServer server;
  ASSERT_TRUE(server.Stop());
  const bool told = WaitFor([&] { return !lostReports().empty(); }, std::chrono::seconds(10));
  const bool back = server.Start();
  ASSERT_TRUE(told) << "the recorder did not learn that its input has gone";
  ASSERT_TRUE(back) << "the sound server did not start again";

  // The take is closed with what reached it, before anyone switches off.
  EXPECT_FALSE(RecState.Recording);
  const std::uint32_t blocks = BlocksWritten;
  const std::string file = ReadTake(drive);
  ASSERT_EQ(file.size(), kTakeHeaderBytes + 7680ull * blocks);
  EXPECT_EQ(U32At(file, 4), file.size() - 8);
  EXPECT_EQ(U32At(file, kTakeDataLengthAt), file.size() - kTakeHeaderBytes);
  EXPECT_EQ(WRstopRecording(), recorder::kErrInputNotActive);
  EXPECT_EQ(WRcloseWaveIn(), 0);
  EXPECT_EQ(WRcloseWaveOut(), 0);
  EXPECT_EQ(InQueued, 0);
  EXPECT_EQ(lostReports(), std::vector<std::uintptr_t>{1});

  // Switching on works as soon as the server is back.
  ASSERT_EQ(WRopenWaveIn(), 0);
  ASSERT_EQ(WRopenWaveOut(), 0);
  RecState.FileName = drive.path("take 2.wav");
  ASSERT_EQ(WRstartRecording(), 0);
  EXPECT_TRUE(WaitFor([] { return BlocksWritten >= 25; }, std::chrono::seconds(15)));
  ASSERT_EQ(WRstopRecording(), 0);
  EXPECT_EQ(testing_support::ReadNative(drive.nativePath("take 2.wav")).size(),
            kTakeHeaderBytes + 7680ull * BlocksWritten);
  EXPECT_EQ(lostReports().size(), 1u);
  NotifyWindow = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
