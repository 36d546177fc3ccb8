// pacat and parec against the test sound server.
#include "sound_server_feed.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace recorder_test {

namespace {

// Makes a known stereo signal, plays it into the test server, captures devices, and judges
// recordings by the counter in the left channel. CounterSignal builds the samples that Feed passes
// to pacat as a raw file; DeviceCapture has another pacat write a device to a file, which Finish
// reads back. CheckCounter measures the breaks in one recording, and CheckBreaksAgainst looks each
// stretch of breaks up in such a capture. They share one layout: interleaved 16-bit samples, left
// first, four bytes a frame, at FeedRate.
QStringList RawArgs() {
  return {"--format=s16le", QString("--rate=%1").arg(FeedRate()), "--channels=2", "--raw"};
}

}  // namespace

// Asked once and kept for the life of the process, so signal, feed and capture agree; the server
// has to be up before the first call. A missing input, or a preferred rate other than 48000, gives
// 44100.
int FeedRate() {
  static const int rate = [] {
    const int in = InputIndex("sonivue-in");
    const int preferred =
        in < 0 ? 0 : QMediaDevices::audioInputs()[in].preferredFormat().sampleRate();
    return preferred == 48000 ? 48000 : 44100;
  }();
  return rate;
}

int InputIndex(const QString& id) {
  const auto inputs = QMediaDevices::audioInputs();
  for (int i = 0; i < inputs.size(); ++i)
    if (inputs[i].id() == id.toUtf8()) return i;
  return -1;
}

int OutputIndex(const QString& id) {
  const auto outputs = QMediaDevices::audioOutputs();
  for (int i = 0; i < outputs.size(); ++i)
    if (outputs[i].id() == id.toUtf8()) return i;
  return -1;
}

std::vector<std::int16_t> CounterSignal(std::size_t frames) {
  std::vector<std::int16_t> samples(2 * frames);
  for (std::size_t f = 0; f < frames; ++f) {
    samples[2 * f] = static_cast<std::int16_t>(static_cast<std::uint16_t>(f));
    samples[2 * f + 1] = static_cast<std::int16_t>(
        std::lround(8000 * std::sin(2 * std::numbers::pi * 1000.0 * double(f) / FeedRate())));
  }
  return samples;
}

Continuity CheckCounter(const std::vector<std::int16_t>& interleaved) {
  Continuity c;
  c.frames = interleaved.size() / 2;
  std::size_t run = c.frames > 0 ? 1 : 0;
  for (std::size_t f = 1; f < c.frames; ++f) {
    // The subtraction wraps at 16 bits, so 65535 followed by 0 is still a step of 1. From 10 to 15
    // the step is 5 and 4 frames are lost; from 15 back to 10 it is 65531, and 65536 - 65531 + 1 =
    // 6 frames, 10 to 15, come again.
    const auto step =
        static_cast<std::uint16_t>(static_cast<std::uint16_t>(interleaved[2 * f]) -
                                   static_cast<std::uint16_t>(interleaved[2 * f - 2]));
    if (step == 1) {
      ++run;
      continue;
    }
    c.longestRun = std::max(c.longestRun, run);
    run = 1;
    ++c.breaks;
    if (step == 0)
      ++c.framesRepeated;  // a stuck count: silence, or one frame twice
    else if (step < 32768)
      c.framesLost += step - 1u;
    else
      c.framesRepeated += 65536u - step + 1u;
  }
  // The last run ends with the data and not with a break, so it is compared here.
  c.longestRun = std::max(c.longestRun, run);
  return c;
}

namespace {

// The counter alone repeats after 65536 frames, where the tone is at another point of its cycle;
// comparing both channels keeps such places apart.
bool FrameEqual(const std::vector<std::int16_t>& a, std::size_t i,
                const std::vector<std::int16_t>& b, std::size_t j) {
  return a[2 * i] == b[2 * j] && a[2 * i + 1] == b[2 * j + 1];
}

// Whether frames [from, to) of the recording stand whole, in order, in the capture.
bool HeldWhole(const std::vector<std::int16_t>& captured,
               const std::vector<std::int16_t>& recording, std::size_t from, std::size_t to) {
  const std::size_t capturedFrames = captured.size() / 2, frames = to - from;
  for (std::size_t at = 0; at + frames <= capturedFrames; ++at) {
    std::size_t matched = 0;
    while (matched < frames && FrameEqual(captured, at + matched, recording, from + matched))
      ++matched;
    if (matched == frames) return true;
  }
  return false;
}

}  // namespace

BreakCheck CheckBreaksAgainst(const std::vector<std::int16_t>& captured,
                              const std::vector<std::int16_t>& recording) {
  constexpr std::size_t kMargin = 256;
  const std::size_t frames = recording.size() / 2;
  BreakCheck check;
  std::size_t f = 1;
  while (f < frames) {
    const auto step = static_cast<std::uint16_t>(static_cast<std::uint16_t>(recording[2 * f]) -
                                                 static_cast<std::uint16_t>(recording[2 * f - 2]));
    if (step == 1) {
      ++f;
      continue;
    }
    // A stretch: from this break to the last one that follows within the margin.
    std::size_t last = f;
    // The limit moves along with `last`: breaks at 1000, 1200 and 1400 make one stretch, looked up
    // as frames 743 to 1655.
    for (std::size_t g = f + 1; g < frames && g <= last + kMargin; ++g)
      if (static_cast<std::uint16_t>(static_cast<std::uint16_t>(recording[2 * g]) -
                                     static_cast<std::uint16_t>(recording[2 * g - 2])) != 1)
        last = g;
    const std::size_t from = f - 1 > kMargin ? f - 1 - kMargin : 0;
    const std::size_t to = std::min(frames, last + kMargin);
    ++check.stretches;
    // The count rises only when the lookup fails, and its old value of 0 marks the first failure.
    if (!HeldWhole(captured, recording, from, to) && check.unexplained++ == 0)
      check.firstUnexplainedAt = f;
    f = last + 1;
  }
  return check;
}

Feed::Feed(const std::vector<std::int16_t>& interleaved, const std::string& folder) {
  const std::string raw = folder + "/feed.raw";
  // The temporary stream closes at the end of this statement, so the file is complete before pacat
  // opens it.
  std::ofstream(raw, std::ios::binary)
      .write(reinterpret_cast<const char*>(interleaved.data()),
             static_cast<std::streamsize>(interleaved.size() * 2));
  // A second of the signal waits in the server. With 200 ms, pacat stalled by a busy
  // machine let PipeWire's queue run dry: a 512-frame hole of silence in the feed itself,
  // dozens of them a minute, that the recording then faithfully held.
  QStringList args = RawArgs();
  args << "--playback"
       << "--device=sonivue-feed"
       << "--latency-msec=1000" << QString::fromStdString(raw);
  process_.start("pacat", args);
  started_ = process_.waitForStarted(5000);
}

Feed::~Feed() {
  if (!started_) return;
  process_.kill();
  process_.waitForFinished(5000);
}

DeviceCapture::DeviceCapture(const std::string& device, const std::string& file) : file_(file) {
  QStringList args = RawArgs();
  // Data a second late is cut off when the capture ends; 100 ms fragments keep it current.
  args << "--record" << QString::fromStdString("--device=" + device) << "--latency-msec=100";
  // QProcess takes the output file into account only when it is set before the start.
  process_.setStandardOutputFile(QString::fromStdString(file));
  process_.start("pacat", args);
  started_ = process_.waitForStarted(5000);
}

DeviceCapture::~DeviceCapture() {
  if (!started_) return;
  process_.kill();
  process_.waitForFinished(5000);
}

std::size_t DeviceCapture::FramesCaptured() const {
  std::error_code error;
  const auto bytes = std::filesystem::file_size(file_, error);
  return error ? 0 : static_cast<std::size_t>(bytes / 4);
}

std::vector<std::int16_t> DeviceCapture::Finish() {
  // The file is read only after pacat was asked to end, so that it no longer grows. Clearing
  // `started_` leaves the destructor nothing to stop.
  if (started_) {
    process_.terminate();
    process_.waitForFinished(5000);
    started_ = false;
  }
  std::ifstream in(file_, std::ios::binary | std::ios::ate);
  const auto size = static_cast<std::size_t>(in.tellg());
  std::vector<std::int16_t> samples(size / 2);
  in.seekg(0);
  in.read(reinterpret_cast<char*>(samples.data()),
          static_cast<std::streamsize>(samples.size() * 2));
  return samples;
}

}  // namespace recorder_test
