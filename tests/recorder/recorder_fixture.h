// The recorder on a substitute sound card: a private drive C:, a recording message sink,
// a notification log, and a signal in which every block has its own sample values.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "recorder/data_handler.h"
#include "recorder/device_rings.h"
#include "recorder/level_meter.h"
#include "recorder/rec_state.h"
#include "recorder/recorder_devices.h"
#include "recorder/recording_file.h"
#include "recorder/recording_take.h"
#include "support/recording_sink.h"
#include "support/temp_drive.h"
#include "support/wave_device_substitute.h"

namespace recorder_test {

// Block k of the input holds left = 100 * (k + 1) and right = -(k + 1) in every frame.
inline std::int16_t LeftOf(std::uint64_t block) {
  return static_cast<std::int16_t>(100 * (block % 300 + 1));
}
inline std::int16_t RightOf(std::uint64_t block) {
  return static_cast<std::int16_t>(-static_cast<int>(block % 300 + 1));
}

inline void BlockCodedSignal(std::uint64_t first, std::int16_t* samples, std::size_t frames,
                             int channels) {
  for (std::size_t f = 0; f < frames; ++f) {
    const std::uint64_t block = (first + f) / 1920;
    samples[f * static_cast<std::size_t>(channels)] = LeftOf(block);
    samples[f * static_cast<std::size_t>(channels) + 1] = RightOf(block);
  }
}

// The 7680 bytes of input block k; k < 0 is a block of silence.
inline std::vector<std::uint8_t> InputBlock(long long k) {
  std::vector<std::int16_t> samples(3840, 0);
  if (k >= 0) BlockCodedSignal(static_cast<std::uint64_t>(k) * 1920, samples.data(), 1920, 2);
  std::vector<std::uint8_t> bytes(7680);
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

// A take's header: RIFF, "JUNK" with room for "ds64", a 16-byte "fmt " and the "data"
// header, whose length field stands in its last 4 bytes.
inline constexpr std::size_t kTakeHeaderBytes = 80;
inline constexpr std::size_t kTakeDataLengthAt = kTakeHeaderBytes - 4;

inline std::uint32_t U32At(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

// The data blocks of a recording file, in order.
inline std::vector<std::vector<std::uint8_t>> FileBlocks(const std::string& file) {
  std::vector<std::vector<std::uint8_t>> blocks;
  for (std::size_t at = kTakeHeaderBytes; at + 7680 <= file.size(); at += 7680)
    blocks.emplace_back(file.begin() + static_cast<long>(at),
                        file.begin() + static_cast<long>(at + 7680));
  return blocks;
}

inline std::string ReadTake(const testing_support::TempDrive& drive) {
  return testing_support::ReadNative(drive.nativePath("take.wav"));
}

class NotifyLog : public recorder::WaveNotifyTarget {
 public:
  void PostWaveNotify(int message, std::uintptr_t param) override {
    std::lock_guard lock(mutex_);
    messages_.emplace_back(message, param);
  }
  // The messages other than returned buffers (960, 957), in order.
  std::vector<int> Events() {
    std::lock_guard lock(mutex_);
    std::vector<int> events;
    for (const auto& [message, param] : messages_)
      if (message != 960 && message != 957) events.push_back(message);
    return events;
  }
  std::vector<std::pair<int, std::uintptr_t>> All() {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  // The params of every `message` posted, in order.
  std::vector<std::uintptr_t> ParamsOf(int message) {
    std::lock_guard lock(mutex_);
    std::vector<std::uintptr_t> params;
    for (const auto& [posted, param] : messages_)
      if (posted == message) params.push_back(param);
    return params;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    messages_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<int, std::uintptr_t>> messages_;
};

class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    devices.SetSignal(BlockCodedSignal);
    sound::InstallWaveDevices(&devices);
    NotifyWindow = &notify;
    RecState.InDeviceID = 0;
    RecState.OutDeviceID = 0;
    RecState.SampleRate = 48000;
    RecState.FileName = drive.path("take.wav");
    RecState.OverwriteFile = true;
    RecState.LevelLeft = RecState.LevelRight = RecState.MaxLeft = RecState.MaxRight = 0;
    AverageMode = true;
  }
  void TearDown() override {
    WRcloseWaveIn();
    WRcloseWaveOut();
    NotifyWindow = nullptr;
    sound::InstallWaveDevices(nullptr);
  }

  // k device periods: the output plays one block, the input returns one, the pass runs.
  void Step(int k = 1) {
    for (int i = 0; i < k; ++i) {
      devices.PlayOutput(1);
      ASSERT_EQ(devices.ReturnInput(1), 1);
      recorder::Handler.WaitUntilIdle();
    }
  }
  void SwitchOn() {
    ASSERT_EQ(WRopenWaveIn(), 0);
    ASSERT_EQ(WRopenWaveOut(), 0);
  }
  std::string File() { return testing_support::ReadNative(drive.nativePath("take.wav")); }

  testing_support::TempDrive drive;
  platform::RecordingSink sink;
  sound::SubstituteWaveDevices devices;
  NotifyLog notify;
};

}  // namespace recorder_test
