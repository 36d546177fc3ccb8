// The libpulse sound service while the sound server goes away and comes back, as after a
// restarted desktop session or a switched Bluetooth headset: every play fails with a
// text meanwhile, nothing crashes, and once the server is back a play sounds again.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <iostream>
#include <thread>

#include "sink_capture.h"
#include "sound/pulse_sound_service.h"
#include "support/temp_drive.h"
#include "support/test_sound_server.h"
#include "tone_files.h"

namespace sound {
namespace {

using namespace std::chrono_literals;
using testing_support::SinkCapture;
using testing_support::Tone;
using testing_support::ToneCoding;
using Clock = std::chrono::steady_clock;

// Waits with the window thread's events handled, as the running program handles them.
bool WaitFor(const std::function<bool()>& condition, Clock::duration limit) {
  const auto deadline = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

TEST(SoundServerRestartAudioTest, PlaysFailWhileTheServerIsGoneAndSoundOnceItIsBack) {
  testing_support::TestSoundServer server;
  if (!server.Found()) {
    if (testing_support::SoundServerExpected()) FAIL() << "the test sound server is not found";
    GTEST_SKIP() << "no private test sound server (scripts/test starts one)";
  }
  testing_support::TempDrive drive;
  const auto file = [&](const std::string& name, const Tone& tone) {
    testing_support::WriteNative(drive.nativePath(name), testing_support::ToneImage(tone));
    return drive.path(name);
  };
  const std::string longTone = file("long.wav", {ToneCoding::Int16, 1000, 0.5, 3000});
  const std::string shortTone = file("short.wav", {ToneCoding::Int16, 2000, 0.5, 300});
  const std::string image = testing_support::ToneImage({ToneCoding::Int16, 2000, 0.5, 300});
  PulseSoundService service;

  ASSERT_TRUE(service.PlayFile(longTone).started());
  ASSERT_TRUE(server.Stop());
  EXPECT_TRUE(WaitFor([&] { return !service.IsPlaying(); }, 5s))
      << "the sound still counts as playing with the server gone";

  const struct {
    const char* name;
    std::function<PlayResult()> play;
  } plays[] = {
      {"play", [&] { return service.PlayFile(shortTone); }},
      {"try to play", [&] { return service.TryPlayFile(shortTone); }},
      {"play and wait", [&] { return service.PlayFileAndWait(shortTone); }},
      {"play an image and wait",
       [&] {
         return service.PlayImageAndWait({image.begin(), image.end()});
       }},
  };
  for (const auto& p : plays) {
    SCOPED_TRACE(p.name);
    const auto called = Clock::now();
    const PlayResult result = p.play();
    EXPECT_EQ(result.status, PlayStatus::Failed);
    EXPECT_FALSE(result.errorText.empty());
    std::cout << p.name << " without a server: \"" << result.errorText << "\" after "
              << Seconds(Clock::now() - called) << " s\n";
    EXPECT_LT(Seconds(Clock::now() - called), 2);
    EXPECT_FALSE(service.IsPlaying());
  }

  ASSERT_TRUE(server.Start());
  const auto back = Clock::now();
  SinkCapture capture;
  ASSERT_TRUE(capture.Started());
  // Each play gets in touch with the server anew when the last connection has died: the
  // next play after the server is back sounds.
  PlayResult result;
  const std::size_t mark = capture.SampleCount();
  EXPECT_TRUE(WaitFor(
      [&] {
        result = service.PlayFile(shortTone);
        return result.started();
      },
      15s))
      << result.errorText;
  std::cout << "playing again " << Seconds(Clock::now() - back)
            << " s after the server came back\n";
  ASSERT_TRUE(WaitFor([&] { return !service.IsPlaying(); }, 5s));
  capture.WaitUntilCaptured(Clock::now() + 150ms);
  const std::size_t first = capture.FirstLoud(mark);
  ASSERT_NE(first, std::string::npos) << "nothing arrived at the sink";
  const std::vector<float> sound = capture.Samples(first, capture.LastLoud(first) + 1);
  EXPECT_NEAR(double(sound.size()) / SinkCapture::kRate, 0.3, 0.05);
  EXPECT_NEAR(testing_support::ZeroCrossingFrequency(sound), 2000, 20);
  EXPECT_TRUE(service.PlayFileAndWait(shortTone).started());
}

}  // namespace
}  // namespace sound
