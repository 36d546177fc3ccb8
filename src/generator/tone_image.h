// The in-memory image of a 16-bit mono PCM WAVE test-tone file: the 46-byte header
// and the sample sequences of the sine and of the sample-peak train.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace generator {

inline constexpr std::uint32_t kToneHeaderBytes = 46;

// Data bytes: `units` times the sample rate plus `thousandths` / 1000 of it (so with
// 16-bit mono one unit is half a second), rounded down to whole samples. Empty when the
// length or the RIFF size that follows from it does not fit in 32 bits.
std::optional<std::uint32_t> ToneDataBytes(std::uint32_t units, std::uint32_t thousandths,
                                           std::uint32_t sampleRate);

// The header: "RIFF", size, "WAVE", an 18-byte "fmt " block (PCM, mono, 16 bits,
// cbSize 0), "data" and its size. The image gets room for the samples that follow.
std::vector<std::uint8_t> ToneImageHeader(std::uint32_t sampleRate, std::uint32_t dataBytes);

// Appends `count` samples of amplitude * sin(2 pi f i / rate), rounded half to even.
void AppendSineSamples(std::vector<std::uint8_t>& image, std::uint32_t frequency,
                       std::int32_t amplitude, std::uint32_t sampleRate, std::uint32_t count);

// Appends `count` samples of the peak train: a zero, a lead-in pulse, then pulses of
// +amplitude and -amplitude-1 (both `peakWidth` wide, 0 counts as 1) each followed by
// `gap` zeros. Amplitude 0 gives silence.
void AppendPeakSamples(std::vector<std::uint8_t>& image, std::uint32_t peakWidth, std::uint32_t gap,
                       std::int32_t amplitude, std::uint32_t count);

}  // namespace generator
