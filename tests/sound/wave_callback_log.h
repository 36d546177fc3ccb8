// What a wave device's callback was called with, and on which threads, for the device tests.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "sound/wave_device.h"

namespace testing_support {

// Records a device's callbacks from whatever thread they arrive on, for a test to examine from its
// own. One mutex guards both lists, which grow together, so equal indexes belong to the same call.
// The callback holds a pointer to the log, which must outlive the device and stay in place.
struct WaveCallbackLog {
  std::mutex mutex;
  std::vector<std::pair<sound::WaveMessage, std::uintptr_t>> calls;
  std::vector<std::thread::id> threads;
  sound::WaveCallback Callback() {
    return [this](sound::WaveMessage m, sound::WaveHeader* h) {
      std::lock_guard lock(mutex);
      // A call without a header has no dwUser to read and is logged as 99.
      calls.emplace_back(m, h ? h->dwUser : 99);
      threads.push_back(std::this_thread::get_id());
    };
  }
  // Returns a copy, which stays valid while further callbacks arrive.
  std::vector<std::pair<sound::WaveMessage, std::uintptr_t>> Calls() {
    std::lock_guard lock(mutex);
    return calls;
  }
  std::size_t Count(sound::WaveMessage message) {
    std::lock_guard lock(mutex);
    return static_cast<std::size_t>(
        std::count_if(calls.begin(), calls.end(), [&](auto& c) { return c.first == message; }));
  }
};

}  // namespace testing_support
