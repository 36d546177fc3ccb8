// Start, stop, close, a lost input and buffers out of order racing with the data handler
// on a sound card that returns buffers as fast as they are queued. Built with ThreadSanitizer by
// scripts/test.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "recorder_fixture.h"
#include "swapping_devices.h"

using namespace recorder_test;

namespace {

// Spins until `done` or a generous deadline; false when the deadline passed.
template <typename Predicate>
bool WaitUntil(Predicate done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

class RecorderThreadingTest : public RecorderTest {};

TEST_F(RecorderThreadingTest, StartStopAndCloseRaceWithTheDataHandler) {
  SwappingDevices swapping(devices);
  sound::InstallWaveDevices(&swapping);
  devices.SetPacing(sound::SubstituteWaveDevices::Pacing::FreeRunning);
  devices.SetKeepWrittenBlocks(false);

  // The window's timer and the level-bar worker read while everything else runs.
  std::atomic<bool> quit{false};
  std::thread reader([&] {
    long long sum = 0;
    while (!quit) {
      sum += RecState.LevelLeft + RecState.LevelRight + RecState.MaxLeft + RecState.MaxRight;
      sum += BlocksWritten + recorder::BlocksNotWritten + RecState.InputOpen;
      std::this_thread::yield();
    }
    EXPECT_GE(sum, 0);
  });

  constexpr int kCycles = 1000;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    SCOPED_TRACE(cycle);
    ASSERT_EQ(WRopenWaveIn(), 0);
    ASSERT_EQ(WRopenWaveOut(), 0);
    ASSERT_EQ(WRstartRecording(), 0);
    ASSERT_TRUE(WaitUntil([] { return BlocksWritten >= 2; }));
    switch (cycle % 6) {
      case 0:  // the Record button, then switching off
        EXPECT_EQ(WRstopRecording(), 0);
        EXPECT_EQ(WRcloseWaveIn(), 0);
        EXPECT_EQ(WRcloseWaveOut(), 0);
        break;
      case 1:  // switching off while recording
        EXPECT_EQ(WRcloseWaveIn(), 0);
        EXPECT_EQ(WRcloseWaveOut(), 0);
        break;
      case 2:  // the output goes first while the monitor is busy
        EXPECT_EQ(WRcloseWaveOut(), 0);
        EXPECT_EQ(WRstopRecording(), 0);
        EXPECT_EQ(WRcloseWaveIn(), 0);
        break;
      case 3:  // peak-hold reset and mode switch during the recording
        RecState.MaxLeft = 0;
        RecState.MaxRight = 0;
        recorder::SwitchLevelMode(cycle % 8 == 3 ? "Average" : "Peak");
        EXPECT_EQ(WRstopRecording(), 0);
        EXPECT_EQ(WRcloseWaveOut(), 0);
        EXPECT_EQ(WRcloseWaveIn(), 0);
        break;
      case 4: {  // the input goes away while the user stops: the handler closes the take
        devices.FailAddBufferAfter(cycle % 3, sound::kMmNoDriver);
        const int stopped = WRstopRecording();
        EXPECT_TRUE(stopped == 0 || stopped == recorder::kErrInputNotActive) << stopped;
        EXPECT_EQ(WRcloseWaveIn(), 0);
        EXPECT_EQ(WRcloseWaveOut(), 0);
        devices.FailAddBufferAfter(-1);  // a failure that did not come yet must not stay
        break;
      }
      case 5: {  // buffers come back out of order while the user stops: the same
        swapping.SwapNext();
        // Every other time the handler has ended the take before the user stops.
        if (cycle % 12 == 5) {
          ASSERT_TRUE(WaitUntil([] { return !RecState.Recording; }));
        }
        const int stopped = WRstopRecording();
        EXPECT_TRUE(stopped == 0 || stopped == recorder::kErrInputNotActive) << stopped;
        EXPECT_EQ(WRcloseWaveIn(), 0);
        EXPECT_EQ(WRcloseWaveOut(), 0);
        break;
      }
    }
    EXPECT_FALSE(RecState.InputOpen);
    EXPECT_FALSE(RecState.OutputOpen);
    EXPECT_EQ(InQueued, 0);
    // No block reached the file after its lengths were written.
    const std::string file = File();
    ASSERT_EQ(file.size(), kTakeHeaderBytes + 7680ull * BlocksWritten);
    ASSERT_EQ(U32At(file, kTakeDataLengthAt), 7680u * BlocksWritten);
  }
  quit = true;
  reader.join();
  sound::InstallWaveDevices(&devices);
  EXPECT_TRUE(sink.Texts().empty());
  AverageMode = true;
}

}  // namespace
