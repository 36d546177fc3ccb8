// Opening and closing the devices, the input ring, the monitor and the data handler.
#include <gmock/gmock.h>

#include "recorder_fixture.h"
#include "swapping_devices.h"

using namespace recorder_test;
using ::testing::ElementsAre;

namespace {

std::vector<std::uintptr_t> Range(std::uintptr_t from, std::uintptr_t to) {
  std::vector<std::uintptr_t> v;
  for (auto i = from; i < to; ++i) v.push_back(i);
  return v;
}

TEST_F(RecorderTest, OpeningQueues31BuffersAndHoldsBuffer31Back) {
  ASSERT_EQ(WRopenWaveIn(), 0);
  EXPECT_TRUE(RecState.InputOpen);
  EXPECT_TRUE(devices.InputStarted());
  EXPECT_EQ(devices.QueuedInputUsers(), Range(0, 31));
  EXPECT_EQ(InPos, 31);
  EXPECT_EQ(InQueued, 31);
  EXPECT_EQ(devices.InputFormat().sampleRate, 48000u);
  EXPECT_EQ(WaveInDev.Format.nAvgBytesPerSec, 192000u);
  EXPECT_EQ(WaveInDev.Format.nBlockAlign, 4);

  ASSERT_EQ(WRopenWaveOut(), 0);
  EXPECT_TRUE(RecState.OutputOpen);
  EXPECT_EQ(devices.QueuedOutputCount(), 30);
  EXPECT_EQ(OutPos, 0);
  EXPECT_THAT(notify.Events(), ElementsAre(958, 955));

  // Steady state: every returned buffer goes back at once.
  Step(100);
  EXPECT_EQ(InQueued, 31);
  EXPECT_EQ(devices.QueuedInputCount(), 31);
  EXPECT_EQ(devices.QueuedOutputCount(), 30);
}

TEST_F(RecorderTest, FileAndMonitorRunOneBlockBehindTheMeter) {
  SwitchOn();
  ASSERT_EQ(WRstartRecording(), 0);
  Step(5);  // input blocks 0..4 came back
  // The meter has just measured block 4 (left 500, right -5).
  EXPECT_EQ(RecState.LevelLeft, recorder::SampleLevel(LeftOf(4)));
  EXPECT_EQ(RecState.LevelRight, recorder::SampleLevel(5));
  // File and monitor got the held-back buffer 31 (never filled) and then blocks 0..3.
  const auto monitored = devices.WrittenBlocks();
  ASSERT_EQ(monitored.size(), 30u + 5u);
  EXPECT_EQ(monitored[30], InputBlock(-1));
  for (int k = 0; k < 4; ++k) EXPECT_EQ(monitored[31 + static_cast<std::size_t>(k)], InputBlock(k));
  ASSERT_EQ(WRstopRecording(), 0);
  const auto blocks = FileBlocks(File());
  ASSERT_EQ(blocks.size(), 5u);
  EXPECT_EQ(blocks[0], InputBlock(-1));
  for (int k = 0; k < 4; ++k) EXPECT_EQ(blocks[static_cast<std::size_t>(k) + 1], InputBlock(k));
}

TEST_F(RecorderTest, BuffersReturnedAfterTheInputClosedAreNeitherWrittenMeasuredNorQueued) {
  SwitchOn();
  ASSERT_EQ(WRstartRecording(), 0);
  Step(3);
  RecState.LevelLeft = 123;  // any measurement would replace this
  RecState.MaxLeft = 124;
  EXPECT_EQ(WRcloseWaveIn(), 0);  // stops the recording, resets: 31 buffers come back
  EXPECT_FALSE(RecState.InputOpen);
  EXPECT_FALSE(RecState.Recording);
  EXPECT_FALSE(devices.InputIsOpen());
  EXPECT_EQ(devices.QueuedInputCount(), 0);
  EXPECT_EQ(InQueued, 0);
  EXPECT_EQ(RecState.LevelLeft, 123);
  EXPECT_EQ(RecState.MaxLeft, 124);
  const std::string file = File();
  EXPECT_EQ(file.size(), kTakeHeaderBytes + 3 * 7680);
  EXPECT_EQ(U32At(file, kTakeDataLengthAt), 3u * 7680);
  EXPECT_EQ(devices.WrittenBlockCount(), 30u + 3u);  // nothing went to the monitor either
  EXPECT_THAT(notify.Events(), ElementsAre(958, 955, 959));
}

TEST_F(RecorderTest, RefusedAndFailedOpeningsLeaveTheLayerClosed) {
  // Closing what was never opened: 5, and a later opening is not refused.
  EXPECT_EQ(WRcloseWaveIn(), 5);
  EXPECT_EQ(WRcloseWaveOut(), 5);
  EXPECT_FALSE(RecState.InputOpen);

  // The device refuses the format: its code, the message, and closed again.
  devices.FailOpenIn(32);
  EXPECT_EQ(WRopenWaveIn(), 32);
  EXPECT_FALSE(RecState.InputOpen);
  EXPECT_EQ(sink.Texts(),
            (std::vector<std::string>{"function WRopenWaveIn: waveInOpen failed with 32"}));
  devices.FailOpenOut(32);
  EXPECT_EQ(WRopenWaveOut(), 32);
  EXPECT_FALSE(RecState.OutputOpen);

  // Twice: refused without touching the open device.
  SwitchOn();
  Step(2);
  EXPECT_EQ(WRopenWaveIn(), 125);
  EXPECT_EQ(WRopenWaveOut(), 129);
  EXPECT_EQ(devices.QueuedInputCount(), 31);
  EXPECT_EQ(InPos, 1);
  EXPECT_EQ(WRcloseWaveIn(), 0);
  EXPECT_EQ(WRcloseWaveOut(), 0);
  EXPECT_FALSE(devices.OutputIsOpen());
  EXPECT_EQ(sink.Texts().size(), 1u);
}

TEST_F(RecorderTest, WithoutDevicesOpeningReturns124And128) {
  devices.SetInputs({});
  devices.SetOutputs({});
  EXPECT_EQ(WRopenWaveIn(), 124);
  EXPECT_FALSE(RecState.InputOpen);
  EXPECT_EQ(WRopenWaveOut(), 128);
  EXPECT_FALSE(RecState.OutputOpen);
}

TEST_F(RecorderTest, InputWithoutOutputMetersButMonitorsNothing) {
  ASSERT_EQ(WRopenWaveIn(), 0);
  Step(3);
  EXPECT_EQ(RecState.LevelLeft, recorder::SampleLevel(LeftOf(2)));
  EXPECT_EQ(devices.WrittenBlockCount(), 0u);
}

TEST_F(RecorderTest, AFailedRequeueWritesEveryBlockExactlyOnce) {
  SwitchOn();
  ASSERT_EQ(WRstartRecording(), 0);
  Step(3);
  devices.FailAddBufferAfter(0);  // the next pass cannot give its held buffer back
  Step(6);
  EXPECT_EQ(InQueued, devices.QueuedInputCount());
  EXPECT_EQ(devices.QueuedInputCount(), 30);  // one buffer fewer with the device from now on
  ASSERT_EQ(WRstopRecording(), 0);
  const auto blocks = FileBlocks(File());
  // Silence of buffer 31, then blocks 0.. in order without a repeat: 9 returns, the file
  // trails by two blocks after the failure.
  ASSERT_EQ(blocks.size(), 8u);
  EXPECT_EQ(blocks[0], InputBlock(-1));
  for (std::size_t k = 1; k < blocks.size(); ++k)
    EXPECT_EQ(blocks[k], InputBlock(static_cast<long long>(k) - 1)) << "file block " << k;
  // The monitor got no block twice either.
  const auto monitored = devices.WrittenBlocks();
  for (std::size_t k = 31; k < monitored.size(); ++k)
    EXPECT_EQ(monitored[k], InputBlock(static_cast<long long>(k) - 31)) << "monitor block " << k;
}

TEST_F(RecorderTest, AnOutputRunningBehindKeepsItsPlayingBlocks) {
  SwitchOn();
  // The output plays nothing: the monitor fills blocks 0 and 1, then finds block 2 still
  // queued and leaves it alone.
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(devices.ReturnInput(1), 1);
    recorder::Handler.WaitUntilIdle();
  }
  EXPECT_EQ(devices.WrittenBlockCount(), 32u);
  EXPECT_EQ(OutPos, 2);
  const std::uint8_t* block2 = WaveOutDev.Buffers[2].get();
  EXPECT_EQ(std::vector<std::uint8_t>(block2, block2 + 7680), InputBlock(-1));  // still silence
}

TEST_F(RecorderTest, DeviceNamesAndTheirErrors) {
  devices.SetInputs({"Mikrofon", "Line-In"});
  devices.SetOutputs({"Lautsprecher"});
  EXPECT_EQ(WRinDeviceName(1), "Line-In");
  EXPECT_EQ(WRoutDeviceName(0), "Lautsprecher");
  EXPECT_EQ(WRinDeviceName(2), WRerrorText(2));
  devices.FailCaps(6);
  EXPECT_EQ(WRoutDeviceName(0), WRerrorText(6));
  EXPECT_NE(WRerrorText(6), WRerrorText(2));
}

TEST_F(RecorderTest, BuffersThatComeBackOutOfOrderEndTheTakeAndAreReportedOnce) {
  SwappingDevices swapping(devices);
  sound::InstallWaveDevices(&swapping);
  for (const bool recording : {true, false}) {
    SCOPED_TRACE(recording ? "recording" : "listening");
    notify.Clear();
    SwitchOn();
    if (recording) {
      ASSERT_EQ(WRstartRecording(), 0);
    }
    Step(4);
    const std::uint64_t monitored = devices.WrittenBlockCount();
    swapping.SwapNext();
    Step(2);  // block 4 is held back; block 5 comes first, then 4
    Step(3);
    // Nothing after the fault reached the file or the monitor, in any order.
    EXPECT_FALSE(RecState.Recording);
    EXPECT_EQ(devices.WrittenBlockCount(), monitored);
    if (recording) {
      const std::string file = File();
      const auto blocks = FileBlocks(file);
      ASSERT_EQ(blocks.size(), 4u);
      EXPECT_EQ(blocks[0], InputBlock(-1));
      for (int k = 0; k < 3; ++k) EXPECT_EQ(blocks[static_cast<std::size_t>(k) + 1], InputBlock(k));
      EXPECT_EQ(U32At(file, 4), file.size() - 8);
      EXPECT_EQ(U32At(file, kTakeDataLengthAt), file.size() - kTakeHeaderBytes);
    }
    EXPECT_THAT(notify.ParamsOf(recorder::kNotifyBuffersOutOfOrder),
                ElementsAre(recording ? 1u : 0u));
    EXPECT_EQ(WRstopRecording(), recorder::kErrInputNotActive);
    EXPECT_EQ(WRcloseWaveIn(), 0);
    EXPECT_EQ(WRcloseWaveOut(), 0);
    EXPECT_EQ(InQueued, 0);
  }
  // A fresh opening trusts the device again.
  notify.Clear();
  SwitchOn();
  ASSERT_EQ(WRstartRecording(), 0);
  Step(3);
  ASSERT_EQ(WRstopRecording(), 0);
  EXPECT_EQ(File().size(), kTakeHeaderBytes + 3 * 7680);
  EXPECT_THAT(notify.Events(), ElementsAre(958, 955));
  WRcloseWaveIn();
  WRcloseWaveOut();
  EXPECT_TRUE(sink.Texts().empty());
}

TEST(ApperrTest, TextsOfTheRecordersOwnCodes) {
  EXPECT_EQ(APPERR(121), "APPERR 121: allocating memory failed");
  EXPECT_EQ(APPERR(126), "APPERR 126: input not active");
  EXPECT_EQ(APPERR(130), "APPERR 130: creating file failed");
  EXPECT_EQ(APPERR(120), "");
  EXPECT_EQ(APPERR(131), "");
}

TEST_F(RecorderTest, OneDataHandlerPassTakesFarLessThanABlock) {
  SwitchOn();
  ASSERT_EQ(WRstartRecording(), 0);
  constexpr int kPasses = 500;
  Step(kPasses);
  const recorder::PassTimes times = recorder::Handler.Times();
  std::printf(
      "data handler: %llu passes, %.1f us on average, %.1f us the longest (block: 40000 us)\n",
      static_cast<unsigned long long>(times.passes), times.averageMicroseconds,
      times.longestMicroseconds);
  EXPECT_EQ(times.passes, std::uint64_t{kPasses});
  EXPECT_LT(times.averageMicroseconds, 2000.0);  // 5 % of a block
}

}  // namespace
