// "Wiedergabe-Test" against the private test sound server: the 997 Hz tone reaches the
// output sink whole, and the button returns only when it has sounded.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <numbers>

#include "generator/generator_form.h"
#include "sound/pulse_sound_service.h"
#include "sound/sink_capture.h"
#include "support/recording_sink.h"
#include "support/temp_drive.h"

namespace {

using namespace std::chrono_literals;
using testing_support::SinkCapture;
using testing_support::SoundServerExpected;
using testing_support::ToneAmplitude;
using testing_support::ZeroCrossingFrequency;
using Clock = std::chrono::steady_clock;

// The capture records the sink while a real click plays the tone. Positions in the recording give
// its length, pitch and gaps; clock readings around the click tell whether it returned before the
// last sample sounded.
TEST(GeneratorAudioTest, PlayTestSoundsHalfASecondOf997Hz) {
  SinkCapture capture;
  // Without a server the test is skipped, but it fails where SoundServerExpected() says one should
  // answer.
  if (!capture.Started()) {
    if (SoundServerExpected()) FAIL() << "the test sound server does not answer";
    GTEST_SKIP() << "no test sound server (scripts/test starts one)";
  }
  testing_support::TempDrive drive;
  platform::RecordingSink sink;
  sound::PulseSoundService service;
  sound::InstallSoundService(&service);
  TGeneratorForm2 form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  // The search for the tone starts at this position, so sound captured before the click does not
  // count.
  const std::size_t mark = capture.SampleCount();
  const auto clicked = Clock::now();
  QTest::mouseClick(form.PlayButton, Qt::LeftButton);
  const auto returned = Clock::now();
  // 200 ms more of recording, so that the tone's end is captured before it is searched for.
  capture.WaitUntilCaptured(Clock::now() + 200ms);
  // The service is a local object, so it is uninstalled before the assertions below can leave the
  // test.
  sound::InstallSoundService(nullptr);

  const std::size_t first = capture.FirstLoud(mark);
  ASSERT_NE(first, std::string::npos) << "nothing arrived at the sink";
  const std::size_t last = capture.LastLoud(first);
  const std::vector<float> tone = capture.Samples(first, last + 1);
  const double seconds = double(tone.size()) / SinkCapture::kRate;
  const double waitedMs = std::chrono::duration<double, std::milli>(returned - clicked).count();
  const double endAfterReturnMs =
      std::chrono::duration<double, std::milli>(capture.TimeOf(last) - returned).count();
  std::cout << "sounded " << seconds << " s at " << ZeroCrossingFrequency(tone) << " Hz, amplitude "
            << ToneAmplitude(tone, 997) << "; the click took " << waitedMs << " ms; last sample "
            << endAfterReturnMs << " ms after it returned\n";

  EXPECT_NEAR(seconds, 0.5, 0.01);
  const testing_support::QuietRun gap = testing_support::LongestQuietRun(tone);
  // A sine passes near zero twice a cycle, so short quiet runs are normal and a run fails from 20
  // samples on.
  EXPECT_LT(gap.length, 20u) << "a gap inside the tone, " << gap.length << " samples at " << gap.at;
  // In half a second, one cycle miscounted shifts the result by 2 Hz; the tolerance allows for a
  // few.
  EXPECT_NEAR(ZeroCrossingFrequency(tone), 997, 10);
  EXPECT_NEAR(ToneAmplitude(tone, 997), 1.0, 0.03);  // full scale: 32767
  EXPECT_GE(waitedMs, 500);
  // A negative value, where the last sample came before the return, passes too.
  EXPECT_LT(endAfterReturnMs, 50) << "the click returned before the tone had sounded";
  EXPECT_TRUE(sink.Boxes().empty());
  EXPECT_TRUE(form.isVisible());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
