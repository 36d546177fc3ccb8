// Captures what the test sound server's output sink plays (its monitor, through parec),
// with the wall-clock time at which each sample sounded.
#pragma once

#include <sys/types.h>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class SinkCapture {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kRate = 44100;  // the two channels mixed, as float

  // Starts the capture and waits until data flows (an idle null sink takes about a
  // second). Started() is false when no server answers.
  explicit SinkCapture(const std::string& source = "sonivue-out.monitor");
  ~SinkCapture();
  SinkCapture(const SinkCapture&) = delete;
  SinkCapture& operator=(const SinkCapture&) = delete;

  bool Started() const { return started_; }
  std::size_t SampleCount();
  std::vector<float> Samples(std::size_t from, std::size_t to);
  // When sample `index` sounded, from the arrival of the block that held it.
  Clock::time_point TimeOf(std::size_t index);
  // Waits until the capture holds everything that sounded up to `moment`.
  void WaitUntilCaptured(Clock::time_point moment);
  // First / last sample in [from, SampleCount()) louder than `threshold`; npos when none.
  std::size_t FirstLoud(std::size_t from, float threshold = 0.01f);
  std::size_t LastLoud(std::size_t from, float threshold = 0.01f);

 private:
  void Read(int fd);

  pid_t pid_ = -1;
  bool started_ = false;
  std::thread reader_;
  std::mutex mutex_;
  std::vector<float> samples_;
  // (samples received so far, when they arrived), one entry per read.
  std::vector<std::pair<std::size_t, Clock::time_point>> arrivals_;
};

// The longest stretch of samples no louder than `threshold`: a tone that breaks off for a
// moment (an underrun, a dropped piece) shows one far longer than its zero crossings.
struct QuietRun {
  std::size_t length = 0;
  std::size_t at = 0;  // its first sample
};
QuietRun LongestQuietRun(const std::vector<float>& samples, float threshold = 0.01f);

// Amplitude of the `frequency` component of captured samples (a single-bin DFT).
double ToneAmplitude(const std::vector<float>& samples, double frequency);
// Frequency of a captured tone, from its rising zero crossings.
double ZeroCrossingFrequency(const std::vector<float>& samples);

// Whether a missing test sound server is a failure: under CI, and wherever scripts/test
// started one; elsewhere audio tests skip.
bool SoundServerExpected();

}  // namespace testing_support
