// The libpulse sound service against the private test sound server: what arrives at the
// output sink when files play, are replaced, refused, stopped and waited for.
#include <gtest/gtest.h>

#include <QMediaDevices>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <numbers>

#include "server_streams.h"
#include "sink_capture.h"
#include "sound/pulse_sound_service.h"
#include "support/temp_drive.h"
#include "tone_files.h"
#include "wavefile/wave_builder.h"

namespace sound {
namespace {

using namespace std::chrono_literals;
using testing_support::SinkCapture;
using testing_support::SoundServerExpected;
using testing_support::Tone;
using testing_support::ToneAmplitude;
using testing_support::ToneCoding;
using testing_support::ZeroCrossingFrequency;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kNone = std::string::npos;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Whole: nothing cut off, and no moment of silence inside (a tone is quiet only for a
// sample or two around its zero crossings; 20 samples are 0.45 ms).
void ExpectSoundedWhole(const std::vector<float>& sound, double seconds) {
  const double sounded = double(sound.size()) / SinkCapture::kRate;
  EXPECT_GE(sounded, seconds - 0.01) << "cut short";
  EXPECT_LE(sounded, seconds + 0.1);
  const testing_support::QuietRun gap = testing_support::LongestQuietRun(sound);
  EXPECT_LT(gap.length, 20u) << "a gap inside the sound, " << gap.length << " samples at " << gap.at
                             << " of " << sound.size();
}

class PulseSoundServiceAudioTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { capture = new SinkCapture(); }
  static void TearDownTestSuite() {
    delete capture;
    capture = nullptr;
  }

  void SetUp() override {
    if (!capture->Started()) {
      if (SoundServerExpected()) FAIL() << "the test sound server does not answer";
      GTEST_SKIP() << "no test sound server (scripts/test starts one)";
    }
  }

  std::string File(const std::string& name, const Tone& tone) {
    testing_support::WriteNative(drive.nativePath(name), testing_support::ToneImage(tone));
    return drive.path(name);
  }

  void WaitUntilQuiet() {
    const auto deadline = Clock::now() + 10s;
    while (service.IsPlaying() && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
  }

  // Everything captured from `from` once the service has ended its sound.
  std::vector<float> CapturedSound(std::size_t from) {
    WaitUntilQuiet();
    capture->WaitUntilCaptured(Clock::now() + 150ms);
    const std::size_t first = capture->FirstLoud(from);
    if (first == kNone) return {};
    return capture->Samples(first, capture->LastLoud(first) + 1);
  }

  // Plays a file and waits until it has ended: what arrived, and when its first loud
  // sample sounded after the call.
  struct Played {
    bool started = false;
    std::vector<float> sound;
    double delayMs = 0;
  };
  Played Play(const std::string& path) {
    const std::size_t mark = capture->SampleCount();
    const auto called = Clock::now();
    Played played;
    played.started = service.PlayFile(path).started();
    if (!played.started) return played;
    played.sound = CapturedSound(mark);
    if (!played.sound.empty())
      played.delayMs = Milliseconds(capture->TimeOf(capture->FirstLoud(mark)) - called);
    WaitUntilQuiet();
    return played;
  }

  static SinkCapture* capture;
  testing_support::TempDrive drive;
  PulseSoundService service;
};

SinkCapture* PulseSoundServiceAudioTest::capture = nullptr;

TEST_F(PulseSoundServiceAudioTest, CountsTheServersDevices) {
  EXPECT_EQ(service.OutputDeviceCount(), 2);  // sonivue-out and sonivue-feed
  EXPECT_EQ(service.InputDeviceCount(), 1);   // sonivue-in; monitors are not listed
}

// Every coding the service plays, at a rate and channel count of its own.
struct CodingCase {
  const char* name;
  Tone tone;
};
constexpr CodingCase kCodings[] = {
    {"16-bit stereo", {ToneCoding::Int16, 1000, 0.5, 400, 2}},
    {"24-bit", {ToneCoding::Int24, 2000, 0.25, 400, 1}},
    {"float", {ToneCoding::Float32, 3000, 0.5, 400, 1}},
    {"mu-law", {ToneCoding::MuLaw, 500, 0.5, 400, 1}},
    {"A-law", {ToneCoding::ALaw, 700, 0.5, 400, 1}},
    {"8-bit at 11025 Hz", {ToneCoding::Unsigned8, 440, 0.5, 400, 1, 11025}},
    {"16-bit at 48000 Hz", {ToneCoding::Int16, 1500, 0.5, 400, 1, 48000}},
};

TEST_F(PulseSoundServiceAudioTest, EachCodingArrivesAtItsFrequencyAndLevel) {
  for (const CodingCase& c : kCodings) {
    SCOPED_TRACE(c.name);
    const Played played = Play(File("tone.wav", c.tone));
    ASSERT_TRUE(played.started);
    ASSERT_FALSE(played.sound.empty()) << "nothing arrived";
    ExpectSoundedWhole(played.sound, 0.4);
    EXPECT_NEAR(ZeroCrossingFrequency(played.sound), c.tone.frequency, c.tone.frequency * 0.01);
    EXPECT_NEAR(ToneAmplitude(played.sound, c.tone.frequency), c.tone.amplitude,
                c.tone.amplitude * 0.03);
    EXPECT_LT(played.delayMs, 250);
  }
}

// Apart from the test above, so that a run can leave out the timing alone on a server
// that cannot meet it (PipeWire on a busy machine; scripts/test says why).
TEST_F(PulseSoundServiceAudioTest, TheFirstSoundOfEachCodingComesWithin50MillisecondsInTheMedian) {
  std::vector<double> delaysMs;
  for (const CodingCase& c : kCodings) {
    SCOPED_TRACE(c.name);
    const Played played = Play(File("tone.wav", c.tone));
    ASSERT_TRUE(played.started);
    ASSERT_FALSE(played.sound.empty()) << "nothing arrived";
    std::cout << c.name << ": first sound at the sink " << played.delayMs << " ms after the call\n";
    delaysMs.push_back(played.delayMs);
  }
  // A single play may meet a busy moment of the machine; the typical one sounds at once.
  std::sort(delaysMs.begin(), delaysMs.end());
  const std::size_t half = delaysMs.size() / 2;
  const double medianMs = (delaysMs[half - 1 + delaysMs.size() % 2] + delaysMs[half]) / 2;
  std::cout << "first sound: median " << medianMs << " ms after the call\n";
  EXPECT_LT(medianMs, 50);
}

// The replacing sound may go into the very stream the first one played in (same channel
// count, at its rate or another), or into another; the first may still be queued in full
// with its end asked for.
TEST_F(PulseSoundServiceAudioTest, AReplacingPlayCutsTheFirstSound) {
  const Tone longTone{ToneCoding::Int16, 1000, 0.5, 3000};
  const struct {
    const char* name;
    Tone first;
    Tone second;
    int replaceAfterMs;
  } cases[] = {
      {"the same kind", longTone, {ToneCoding::Int16, 3000, 0.5, 300}, 400},
      {"another rate", longTone, {ToneCoding::Int16, 3000, 0.5, 300, 1, 11025}, 400},
      {"another channel count and rate",
       longTone,
       {ToneCoding::Float32, 3000, 0.5, 300, 2, 48000},
       400},
      {"a first sound queued to its end",
       {ToneCoding::Int16, 1000, 0.5, 480},
       {ToneCoding::Int16, 3000, 0.5, 300},
       300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string first = File("first.wav", c.first);
    const std::string second = File("second.wav", c.second);
    const std::size_t mark = capture->SampleCount();
    ASSERT_TRUE(service.PlayFile(first).started());
    std::this_thread::sleep_for(std::chrono::milliseconds(c.replaceAfterMs));
    const auto replaced = Clock::now();
    ASSERT_TRUE(service.PlayFile(second).started());
    WaitUntilQuiet();
    const std::vector<float> sound = CapturedSound(mark);
    const double replaceAfter = c.replaceAfterMs / 1000.0;
    EXPECT_NEAR(double(sound.size()) / SinkCapture::kRate,
                replaceAfter + c.second.milliseconds / 1000.0, 0.1);
    const std::size_t cut =
        capture->FirstLoud(mark) + std::size_t((replaceAfter + 0.15) * SinkCapture::kRate);
    const std::vector<float> tail = capture->Samples(cut, cut + SinkCapture::kRate / 10);
    EXPECT_NEAR(ToneAmplitude(tail, 3000), 0.5, 0.02);
    EXPECT_LT(ToneAmplitude(tail, 1000), 0.01) << "the first sound goes on under the second";
    EXPECT_LT(Milliseconds(Clock::now() - replaced), 1000);
  }
}

// Streams stay open between sounds, so that the next one sounds at once; one that kept
// running would keep the output busy (never suspended, shown as playing in the mixer).
TEST_F(PulseSoundServiceAudioTest, BetweenSoundsTheProgramsStreamsRestCorked) {
  const std::string shortTone = File("short.wav", {ToneCoding::Int16, 1000, 0.5, 300});
  const std::string longTone = File("long.wav", {ToneCoding::Int16, 1000, 0.5, 3000, 2});
  const struct {
    const char* name;
    std::function<void()> play;
  } cases[] = {
      {"played out", [&] { ASSERT_TRUE(service.PlayFileAndWait(shortTone).started()); }},
      {"stopped",
       [&] {
         ASSERT_TRUE(service.PlayFile(longTone).started());
         std::this_thread::sleep_for(300ms);
         service.StopAll();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.play();
    ASSERT_FALSE(service.IsPlaying());
    // The server learns of the cork a moment after the call.
    std::vector<testing_support::ServerStream> streams;
    const auto deadline = Clock::now() + 500ms;
    do {
      std::this_thread::sleep_for(20ms);
      streams = testing_support::PlaybackStreamsOf("Sonivue");
    } while (Clock::now() < deadline &&
             std::any_of(streams.begin(), streams.end(), [](const auto& s) { return !s.corked; }));
    EXPECT_FALSE(streams.empty()) << "no stream kept open for the next sound";
    for (const auto& stream : streams) EXPECT_TRUE(stream.corked) << "stream " << stream.index;
  }
}

TEST_F(PulseSoundServiceAudioTest, PlayFromAFrameSoundsOnlyTheRestOfTheFile) {
  // 400 ms of 1000 Hz, then 400 ms of 3000 Hz; played from the first frame of the second.
  constexpr int kRate = 44100;
  constexpr int kHalf = kRate * 4 / 10;
  std::vector<std::int16_t> samples;
  for (int i = 0; i < 2 * kHalf; ++i) {
    const double frequency = i < kHalf ? 1000 : 3000;
    samples.push_back(static_cast<std::int16_t>(
        std::lround(16384 * std::sin(2 * std::numbers::pi * frequency * i / kRate))));
  }
  testing_support::WriteNative(drive.nativePath("halves.wav"),
                               testing_support::PcmFile(1, samples, kRate));
  const std::size_t mark = capture->SampleCount();
  const auto called = Clock::now();
  ASSERT_TRUE(service.PlayFileFrom(drive.path("halves.wav"), kHalf).started());
  const std::vector<float> sound = CapturedSound(mark);
  ASSERT_FALSE(sound.empty()) << "nothing arrived";
  std::cout << "play from a frame: first sound at the sink "
            << Milliseconds(capture->TimeOf(capture->FirstLoud(mark)) - called)
            << " ms after the call\n";
  ExpectSoundedWhole(sound, 0.4);
  EXPECT_NEAR(ToneAmplitude(sound, 3000), 0.5, 0.02);
  EXPECT_LT(ToneAmplitude(sound, 1000), 0.01) << "the first half sounded too";
  EXPECT_EQ(service.PlayFileFrom(drive.path("halves.wav"), 2 * kHalf).status, PlayStatus::Failed);
}

// A file of more than two channels reaches a stereo output with every channel the
// server can place: the file's speakers come from its channel mask, or the WAVE order
// without one. A quadraphonic file's back channels went to the centre and the LFE place,
// and the LFE is left out of a stereo mix. Whether the LFE itself is mixed into a stereo
// output is the server's setting (PulseAudio: remixing-consume-lfe, off by default).
TEST_F(PulseSoundServiceAudioTest, EveryChannelOfAMultichannelFileIsPlacedAndMixedDown) {
  constexpr int kRate = 44100;
  constexpr int kFrames = kRate * 4 / 10;
  struct Case {
    const char* name;
    std::uint32_t mask;               // 0: a plain PCM format, no mask
    std::vector<double> frequencies;  // a tone for each channel
    std::vector<bool> heard;
  };
  const Case cases[] = {
      {"quadraphonic", 0x33, {500, 700, 900, 1100}, {true, true, true, true}},
      {"5.1 with side speakers",
       0x60F,
       {500, 700, 900, 300, 1100, 1300},
       {true, true, true, false, true, true}},
      {"six channels in the WAVE order",
       0,
       {500, 700, 900, 300, 1100, 1300},
       {true, true, true, false, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto channels = static_cast<std::uint16_t>(c.frequencies.size());
    std::vector<std::int16_t> samples;
    for (int i = 0; i < kFrames; ++i)
      for (const double frequency : c.frequencies)
        samples.push_back(static_cast<std::int16_t>(
            std::lround(6000 * std::sin(2 * std::numbers::pi * frequency * i / kRate))));
    const std::string fmt =
        c.mask == 0 ? testing_support::FmtContent(channels, kRate, 16)
                    : testing_support::ExtensibleFmtContent(channels, kRate, 16, c.mask);
    testing_support::WriteNative(
        drive.nativePath("many.wav"),
        testing_support::RiffImage({{"fmt ", fmt}, {"data", testing_support::Samples16(samples)}}));
    const Played played = Play(drive.path("many.wav"));
    ASSERT_TRUE(played.started);
    ASSERT_FALSE(played.sound.empty()) << "nothing arrived";
    for (std::size_t ch = 0; ch < c.frequencies.size(); ++ch) {
      // Front speakers arrive at about 0.06 to 0.08, back and side ones at about 0.006 to
      // 0.009 (PulseAudio 16); a channel left out arrives below 0.0005.
      if (c.heard[ch]) {
        EXPECT_GT(ToneAmplitude(played.sound, c.frequencies[ch]), 0.003) << "channel " << ch + 1;
      }
    }
  }
}

TEST_F(PulseSoundServiceAudioTest, ANonReplacingPlayIsRefusedWhileASoundPlays) {
  const std::string longTone = File("long.wav", {ToneCoding::Int16, 1000, 0.5, 2000});
  const std::string other = File("other.wav", {ToneCoding::Int16, 3000, 0.5, 200});
  const std::size_t mark = capture->SampleCount();
  ASSERT_TRUE(service.TryPlayFile(longTone).started());
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(service.TryPlayFile(other).status, PlayStatus::Busy);
  EXPECT_TRUE(service.IsPlaying());
  service.StopAll();
  EXPECT_FALSE(service.IsPlaying());
  const std::vector<float> sound = CapturedSound(mark);
  EXPECT_LT(ToneAmplitude(sound, 3000), 0.01) << "the refused file sounded";
  EXPECT_TRUE(service.TryPlayFile(other).started());
}

TEST_F(PulseSoundServiceAudioTest, StopSilencesTheSinkWithin100Milliseconds) {
  const std::string longTone = File("long.wav", {ToneCoding::Int16, 1000, 0.5, 3000});
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const std::size_t mark = capture->SampleCount();
    ASSERT_TRUE(service.PlayFile(longTone).started());
    std::this_thread::sleep_for(500ms);
    const auto stopped = Clock::now();
    service.StopAll();
    capture->WaitUntilCaptured(Clock::now() + 400ms);
    const std::size_t last = capture->LastLoud(mark);
    ASSERT_NE(last, kNone);
    const double afterStopMs = Milliseconds(capture->TimeOf(last) - stopped);
    std::cout << "last sound " << afterStopMs << " ms after StopAll\n";
    EXPECT_LT(afterStopMs, 100);
  }
}

TEST_F(PulseSoundServiceAudioTest, PlayAndWaitReturnsWhenTheSoundHasEnded) {
  const std::string path = File("half.wav", {ToneCoding::Int16, 1000, 0.5, 500});
  const std::string image = testing_support::ToneImage({ToneCoding::Float32, 2000, 0.5, 300, 2});
  const struct {
    const char* name;
    std::function<PlayResult()> play;
    double seconds;
  } cases[] = {
      {"file", [&] { return service.PlayFileAndWait(path); }, 0.5},
      {"image",
       [&] {
         return service.PlayImageAndWait({image.begin(), image.end()});
       },
       0.3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t mark = capture->SampleCount();
    const auto called = Clock::now();
    ASSERT_TRUE(c.play().started());
    const auto returned = Clock::now();
    EXPECT_FALSE(service.IsPlaying());
    const double waitedMs = Milliseconds(returned - called);
    std::cout << c.name << ": waited " << waitedMs << " ms for " << c.seconds * 1000 << " ms\n";
    EXPECT_GE(waitedMs, c.seconds * 1000);
    EXPECT_LT(waitedMs, c.seconds * 1000 + 400);
    const std::vector<float> sound = CapturedSound(mark);
    ExpectSoundedWhole(sound, c.seconds);
    const std::size_t last = capture->LastLoud(mark);
    EXPECT_LT(Milliseconds(capture->TimeOf(last) - returned), 30)
        << "returned before the sound had ended";
  }
}

TEST_F(PulseSoundServiceAudioTest, ASoundWithoutSamplesEndsAtOnce) {
  const std::string path = File("empty.wav", {ToneCoding::Int16, 1000, 0.5, 0, 2});
  const auto called = Clock::now();
  EXPECT_TRUE(service.PlayFileAndWait(path).started());
  EXPECT_LT(Milliseconds(Clock::now() - called), 500);
  EXPECT_FALSE(service.IsPlaying());
}

TEST_F(PulseSoundServiceAudioTest, UnplayableFilesFailWithATextAndEndTheSound) {
  const std::string longTone = File("long.wav", {ToneCoding::Int16, 1000, 0.5, 2000});
  testing_support::WriteNative(drive.nativePath("junk.wav"), "RIFF\x04\0\0\0WAVE");
  ASSERT_TRUE(service.PlayFile(longTone).started());
  for (const char* name : {"junk.wav", "missing.wav"}) {
    SCOPED_TRACE(name);
    const PlayResult result = service.PlayFile(drive.path(name));
    EXPECT_EQ(result.status, PlayStatus::Failed);
    EXPECT_FALSE(result.errorText.empty());
    EXPECT_FALSE(service.IsPlaying());
    EXPECT_EQ(service.PlayFileAndWait(drive.path(name)).status, PlayStatus::Failed);
  }
}

// Memory while a 1 GiB file plays must stay what it is for a small one.
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

TEST_F(PulseSoundServiceAudioTest, AGibibyteFilePlaysWithoutGrowingMemory) {
  const std::string header = testing_support::ToneImage({ToneCoding::Int16, 1000, 0.5, 0, 2});
  std::string big = header.substr(0, header.size() - 4);
  const std::uint32_t dataBytes = 1u << 30;
  for (int i = 0; i < 4; ++i) big += char(dataBytes >> (8 * i) & 0xFF);
  testing_support::WriteNative(drive.nativePath("big.wav"), big);
  ASSERT_EQ(::truncate(drive.nativePath("big.wav").c_str(), off_t(big.size()) + dataBytes), 0);

  const long before = ResidentKiB();
  ASSERT_TRUE(service.PlayFile(drive.path("big.wav")).started());
  long peak = before;
  for (int i = 0; i < 30; ++i) {
    std::this_thread::sleep_for(50ms);
    peak = std::max(peak, ResidentKiB());
  }
  EXPECT_TRUE(service.IsPlaying());
  service.StopAll();
  std::cout << "resident memory " << before << " KiB before, at most " << peak
            << " KiB while a 1 GiB file played\n";
  EXPECT_LT(peak - before, 16 * 1024);
}

}  // namespace
}  // namespace sound
