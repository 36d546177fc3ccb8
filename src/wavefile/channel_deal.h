// Dealing interleaved frames out to one sample stream per channel, for any sample width.
#pragma once

#include <cstddef>
#include <vector>

// Takes `frames` frames of `channels` samples of `sampleBytes` bytes each from `in`, and
// writes the sample of channel firstChannel + k (from 0) of frame i to out[k] at
// i * sampleBytes, for every k < out.size() (each out[k] holds at least frames *
// sampleBytes bytes). The samples keep their bytes as they are.
void DealChannels(const unsigned char* in, std::size_t frames, std::size_t channels,
                  std::size_t sampleBytes, std::size_t firstChannel,
                  std::vector<std::vector<unsigned char>>& out);
