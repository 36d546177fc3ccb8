// Dealing interleaved 16-bit frames out to one sample stream per channel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Takes `frames` frames of `channels` samples from `in` and writes channel k of frame i to
// out[k][i], for the first out.size() channels (each out[k] holds at least `frames`).
// The samples keep their bytes as they are.
void DealChannels(const std::int16_t* in, std::size_t frames, std::size_t channels,
                  std::vector<std::vector<std::int16_t>>& out);
