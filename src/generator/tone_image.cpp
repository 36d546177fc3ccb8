// Test-tone images: header layout, length arithmetic and the two sample sequences.
#include "generator/tone_image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "wavefile/little_endian.h"

namespace generator {
namespace {

constexpr std::uint16_t kChannels = 1;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;
constexpr std::uint32_t kFormatBlockBytes = 18;
// The RIFF size field counts neither the four-byte id nor itself, hence the 8.
constexpr std::uint32_t kRiffSizeBeyondData = kToneHeaderBytes - 8;

// Values beyond 16 bits are clipped, as a too-loud signal would be, never wrapped into
// a click of the opposite sign.
void AppendSample(std::vector<std::uint8_t>& image, std::int64_t value) {
  // Clipping comes before the narrowing: 40000 becomes 32767. The second cast only keeps the bit
  // pattern, -1 as 0xFFFF, for PutU16.
  const auto sample = static_cast<std::uint16_t>(
      static_cast<std::int16_t>(std::clamp<std::int64_t>(value, INT16_MIN, INT16_MAX)));
  image.resize(image.size() + 2);
  wavefile::PutU16(image.data() + image.size() - 2, sample);
}

// Takes what it writes off the caller's count and stops at zero, so a pattern may be cut off
// anywhere and the total still comes out exact.
void AppendRun(std::vector<std::uint8_t>& image, std::int64_t value, std::uint32_t length,
               std::uint32_t& left) {
  const std::uint32_t n = std::min(length, left);
  for (std::uint32_t i = 0; i < n; ++i) AppendSample(image, value);
  left -= n;
}

}  // namespace

// Fractions of a byte are dropped: 15 thousandths at 44100 give 661 bytes, then 660 once made
// even. Each step is checked for 32-bit overflow; at 44100, 97391 units still fit and 97392 do
// not.
std::optional<std::uint32_t> ToneDataBytes(std::uint32_t units, std::uint32_t thousandths,
                                           std::uint32_t sampleRate) {
  std::uint32_t perSecondPart = 0;
  std::uint32_t whole = 0;
  std::uint32_t bytes = 0;
  if (__builtin_mul_overflow(thousandths, kChannels * sampleRate, &perSecondPart) ||
      __builtin_mul_overflow(units, kChannels * sampleRate, &whole) ||
      __builtin_add_overflow(perSecondPart / 1000, whole, &bytes))
    return std::nullopt;
  // An odd count would leave the size fields one byte longer than the samples written.
  bytes &= ~std::uint32_t{1};
  // ToneImageHeader adds this constant to the byte count for the RIFF size, which would otherwise
  // wrap past 32 bits.
  if (bytes > UINT32_MAX - kRiffSizeBeyondData) return std::nullopt;
  return bytes;
}

std::vector<std::uint8_t> ToneImageHeader(std::uint32_t sampleRate, std::uint32_t dataBytes) {
  std::vector<std::uint8_t> image;
  // Reserving the samples' room now spares the appending functions from moving a large buffer as
  // it grows.
  image.reserve(std::size_t{kToneHeaderBytes} + dataBytes);
  image.resize(kToneHeaderBytes);
  std::uint8_t* p = image.data();
  wavefile::PutU32(p, wavefile::kIdRiff);
  wavefile::PutU32(p + 4, dataBytes + kRiffSizeBeyondData);
  wavefile::PutU32(p + 8, wavefile::kIdWave);
  wavefile::PutU32(p + 12, wavefile::kIdFmt);
  wavefile::PutU32(p + 16, kFormatBlockBytes);
  wavefile::PutU16(p + 20, 1);  // PCM
  wavefile::PutU16(p + 22, kChannels);
  wavefile::PutU32(p + 24, sampleRate);
  wavefile::PutU32(p + 28, sampleRate * kBlockAlign);
  wavefile::PutU16(p + 32, kBlockAlign);
  wavefile::PutU16(p + 34, kBitsPerSample);
  wavefile::PutU16(p + 36, 0);  // cbSize
  wavefile::PutU32(p + 38, wavefile::kIdData);
  // The header ends at byte 46, and samples are appended straight after it, so kToneHeaderBytes
  // has to agree with these offsets.
  wavefile::PutU32(p + 42, dataBytes);
  return image;
}

void AppendSineSamples(std::vector<std::uint8_t>& image, std::uint32_t frequency,
                       std::int32_t amplitude, std::uint32_t sampleRate, std::uint32_t count) {
  const double w = 2.0L * std::numbers::pi_v<long double> * frequency;
  for (std::uint32_t i = 0; i < count; ++i) {
    // The phase is worked out from the index each time, so rounding errors do not add up over a
    // long tone. At 11025 Hz, 44100 samples a second and amplitude 32767, the samples run 0,
    // 32767, 0, -32767.
    const long double s = amplitude * std::sin(static_cast<long double>(i) * w / sampleRate);
    AppendSample(image, std::llrint(s));  // the default rounding: nearest, halves to even
  }
}

void AppendPeakSamples(std::vector<std::uint8_t>& image, std::uint32_t peakWidth, std::uint32_t gap,
                       std::int32_t amplitude, std::uint32_t count) {
  const std::uint32_t width = std::max(peakWidth, std::uint32_t{1});
  const std::int64_t up = amplitude;
  // Downward peaks reach one step further, 32767 against -32768, to use the whole 16-bit range;
  // amplitude 0 is set apart so that it gives silence and not -1.
  const std::int64_t down = amplitude == 0 ? 0 : -up - 1;
  std::uint32_t left = count;
  AppendRun(image, 0, 1, left);
  AppendRun(image, up, width, left);
  // The width is at least 1, so each pass uses up samples and the loop ends even with a gap of 0.
  while (left > 0) {
    AppendRun(image, up, width, left);
    AppendRun(image, 0, gap, left);
    AppendRun(image, down, width, left);
    AppendRun(image, 0, gap, left);
  }
}

}  // namespace generator
