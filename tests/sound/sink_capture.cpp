// parec as a child process, read on a thread of its own.
#include "sink_capture.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "server_streams.h"

extern char** environ;

namespace testing_support {

namespace {

// Whether the server is PipeWire's PulseAudio service (pactl names it so).
bool ServerIsPipeWire() {
  return PactlOutput("info").find("on PipeWire") != std::string::npos;
}

// How often the capture hears from the server. PulseAudio: every 5 ms, precise times.
// PipeWire runs its whole graph at the shortest latency any stream asks for: 5 ms would
// make it 256 frames, and on a busy machine it then misses cycles (silence of one cycle
// in the sink, paplay's sounds as well as ours). Its stock cycle is 1024 frames at 48 kHz;
// it rounds a latency down to a power of two, so 21 ms at 44.1 kHz would still make 512.
int CaptureLatencyMs() {
  static const int latency = ServerIsPipeWire() ? 25 : 5;
  return latency;
}

}  // namespace

SinkCapture::SinkCapture(const std::string& source) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  const std::string device = "--device=" + source;
  const std::string rate = "--rate=" + std::to_string(kRate);
  const std::string latency = "--latency-msec=" + std::to_string(CaptureLatencyMs());
  std::vector<std::string> args = {
      "parec", device, "--raw", "--channels=2", rate, "--format=float32le", latency};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int spawned = posix_spawnp(&pid_, "parec", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (spawned != 0) {
    pid_ = -1;
    ::close(pipeFds[0]);
    return;
  }
  reader_ = std::thread([this, fd = pipeFds[0]] { Read(fd); });
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < deadline) {
    if (SampleCount() >= kRate / 10) {
      started_ = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

SinkCapture::~SinkCapture() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  if (reader_.joinable()) reader_.join();
}

// Captured in stereo and mixed here: a server that mixes the channels down itself may
// weigh them otherwise (PipeWire takes 0.707 of each, PulseAudio half).
void SinkCapture::Read(int fd) {
  constexpr std::size_t kFrameBytes = 2 * sizeof(float);
  std::vector<char> block(4096);
  std::size_t carry = 0;  // bytes of a frame split across reads
  for (;;) {
    const ssize_t n = ::read(fd, block.data() + carry, block.size() - carry);
    if (n <= 0) break;
    const auto now = Clock::now();
    const std::size_t bytes = carry + std::size_t(n);
    const std::size_t frames = bytes / kFrameBytes;
    {
      std::lock_guard lock(mutex_);
      for (std::size_t f = 0; f < frames; ++f) {
        float left, right;
        std::memcpy(&left, block.data() + f * kFrameBytes, sizeof left);
        std::memcpy(&right, block.data() + f * kFrameBytes + sizeof left, sizeof right);
        samples_.push_back((left + right) / 2);
      }
      arrivals_.emplace_back(samples_.size(), now);
    }
    carry = bytes - frames * kFrameBytes;
    std::memmove(block.data(), block.data() + frames * kFrameBytes, carry);
  }
  ::close(fd);
}

std::size_t SinkCapture::SampleCount() {
  std::lock_guard lock(mutex_);
  return samples_.size();
}

std::vector<float> SinkCapture::Samples(std::size_t from, std::size_t to) {
  std::lock_guard lock(mutex_);
  to = std::min(to, samples_.size());
  if (from >= to) return {};
  return {samples_.begin() + std::ptrdiff_t(from), samples_.begin() + std::ptrdiff_t(to)};
}

SinkCapture::Clock::time_point SinkCapture::TimeOf(std::size_t index) {
  std::lock_guard lock(mutex_);
  const auto block = std::upper_bound(arrivals_.begin(), arrivals_.end(), index,
                                      [](std::size_t i, const auto& a) { return i < a.first; });
  if (block == arrivals_.end()) return Clock::time_point::max();
  const auto samplesAfter = std::chrono::duration<double>(double(block->first - index) / kRate);
  return block->second - std::chrono::duration_cast<Clock::duration>(samplesAfter);
}

void SinkCapture::WaitUntilCaptured(Clock::time_point moment) {
  const auto deadline = moment + std::chrono::seconds(3);
  while (Clock::now() < deadline) {
    {
      std::lock_guard lock(mutex_);
      if (!arrivals_.empty() && arrivals_.back().second > moment) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::size_t SinkCapture::FirstLoud(std::size_t from, float threshold) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = from; i < samples_.size(); ++i) {
    if (std::fabs(samples_[i]) > threshold) return i;
  }
  return std::string::npos;
}

std::size_t SinkCapture::LastLoud(std::size_t from, float threshold) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = samples_.size(); i > from; --i) {
    if (std::fabs(samples_[i - 1]) > threshold) return i - 1;
  }
  return std::string::npos;
}

QuietRun LongestQuietRun(const std::vector<float>& samples, float threshold) {
  QuietRun longest;
  std::size_t run = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    run = std::fabs(samples[i]) <= threshold ? run + 1 : 0;
    if (run > longest.length) longest = {run, i + 1 - run};
  }
  return longest;
}

double ToneAmplitude(const std::vector<float>& samples, double frequency) {
  if (samples.empty()) return 0;
  double re = 0, im = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double phase = 2 * std::numbers::pi * frequency * double(i) / SinkCapture::kRate;
    re += samples[i] * std::cos(phase);
    im += samples[i] * std::sin(phase);
  }
  return 2 * std::hypot(re, im) / double(samples.size());
}

double ZeroCrossingFrequency(const std::vector<float>& samples) {
  if (samples.empty()) return 0;
  int rising = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) rising += samples[i - 1] < 0 && samples[i] >= 0;
  return rising * double(SinkCapture::kRate) / double(samples.size());
}

bool SoundServerExpected() {
  return std::getenv("SONIVUE_CI") || std::getenv("SONIVUE_SOUND_SERVER");
}

}  // namespace testing_support
