// The waveform view's arithmetic: mapping, drawn length, zero lines and traces.
#include "mainwindow/waveform_trace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mainwindow {
namespace {

// Turns sample bytes into points of a logical coordinate system in which y points up. ViewWindow
// sets the range of y, and LayoutOf places each pass so that silence falls on a line from
// ZeroLines. ComputeTraces clips the length to the buffer and has TraceOf walk it once per pass.
// Band heights, shifts and zero lines depend on each other, so a change to one of them must be
// carried through the rest.
constexpr int kBand8 = 264;
constexpr int kBandWide = 8448;

// A file with no channels still gets one band, so the mapping never has zero height.
int Bands(std::uint16_t channels) {
  return std::max<int>(channels, 1);
}

// The upper 16 bits of a sample, scaled to the band's 8192 units.
int WideSampleValue(const unsigned char* sample) {
  const auto raw = static_cast<std::int16_t>(sample[0] | (sample[1] << 8));
  // The bytes are little-endian and signed: 32767 gives 4095, and -7 gives 0.
  return raw / 8;  // truncates towards zero: -4096 .. 4095
}

struct PassLayout {
  int offset;       // of the pass's first sample in the buffer
  int sampleBytes;  // bytes the sample occupies
  int valueOffset;  // of the upper 16 bits inside the sample (wide samples)
  int advance;      // from one column to the next
  ViewColour colour;
  int yShift;
};

// The first pass lies in the lower band of a stereo view. An 8-bit sample is unsigned with silence
// at 128: 128 - 260 = -132 and 128 + 4 = 132, the two zero lines. Wide samples are centred on 0
// and move by half a band, 4224.
PassLayout LayoutOf(std::uint16_t bits, bool isStereo, bool firstPass) {
  if (bits == 8) {
    const ViewColour colour = firstPass ? ViewColour::Blue : ViewColour::Red;
    const int shift = isStereo && firstPass ? -260 : 4;
    return {firstPass ? 0 : 1, 1, 0, isStereo ? 2 : 1, colour, shift};
  }
  // 20-bit samples take three bytes like 24-bit ones, and the value offset of 1 then skips the
  // lowest byte.
  const int sampleBytes = bits == 16 ? 2 : 3;
  const ViewColour colour = firstPass ? ViewColour::Red : ViewColour::Blue;
  const int shift = isStereo ? (firstPass ? -4224 : 4224) : 0;
  return {firstPass ? 0 : sampleBytes,
          sampleBytes,
          sampleBytes - 2,
          isStereo ? 2 * sampleBytes : sampleBytes,
          colour,
          shift};
}

TracePass TraceOf(const RWave& wave, std::int64_t length, const PassLayout& layout,
                  bool squareRootView) {
  TracePass pass{layout.colour, {}};
  const bool wide = wave.Hdr.wBitsPerSample != 8;
  int x = 0;
  // A sample cut off by the end is left out. With 24-bit stereo and 10 bytes, the second pass
  // reads at 3 and stops at 9, since 9 + 3 is more than 10.
  for (std::int64_t p = layout.offset; p + layout.sampleBytes <= length; p += layout.advance) {
    const unsigned char* sample = wave.DataBuffer + p;
    int y = 0;
    if (wide) {
      const int v = WideSampleValue(sample + layout.valueOffset);
      y = (squareRootView ? SquareRootScale(v) : v) + layout.yShift;
    } else {
      y = sample[0] + layout.yShift;
    }
    // x counts points, not bytes, so both samples of a stereo frame land in the same column.
    pass.points.push_back({x++, y});
  }
  return pass;
}

}  // namespace

LogicalWindow ViewWindow(std::uint16_t bitsPerSample, std::uint16_t channels) {
  const int bands = Bands(channels);
  // The top stays at 264 and further bands go below it: mono spans 264 to 0, stereo 264 to -264.
  // Wide bands are centred on 0 instead, so stereo spans 8448 to -8448.
  if (bitsPerSample == 8) return {kBand8, kBand8 * bands};
  return {kBandWide / 2 * bands, kBandWide * bands};
}

std::uint32_t PageFrames(const RWave& wave, int viewWidth) {
  const std::uint32_t frameBytes = wave.Hdr.nBlockAlign;
  if (frameBytes == 0 || viewWidth <= 0) return 0;
  // Stereo draws a frame per column; every other count draws each sample in a column.
  const std::uint32_t columnsPerFrame = wave.Hdr.nChannels == 2 ? 1 : Bands(wave.Hdr.nChannels);
  const std::uint32_t shown = static_cast<std::uint32_t>(viewWidth) / columnsPerFrame;
  // With 4-byte frames and a 4096-byte buffer, a stereo view 1500 columns wide gets 1024 frames. A
  // view with fewer columns than channels divides to 0 and is raised to 1.
  return std::max<std::uint32_t>(1, std::min(shown, wave.DataBufferSize / frameBytes));
}

std::int64_t DrawnLength(const RWave& wave, int viewWidth, std::uint32_t scrollPos) {
  if (wave.DataBuffer == nullptr || viewWidth <= 0) return 0;
  const std::int64_t pageBytes = std::int64_t{wave.Hdr.nBlockAlign} * PageFrames(wave, viewWidth);
  // The one-frame minimum of PageFrames can exceed a very small buffer, hence this second limit.
  const std::int64_t length = std::min<std::int64_t>(pageBytes, wave.DataBufferSize);
  const std::int64_t left =
      static_cast<std::int64_t>(wave.DataBlockSize) - std::int64_t{scrollPos} * pageBytes;
  return std::min(length, left);
}

int SquareRootScale(int v) {
  // Rounding the root first leaves steps of 64: 100 gives 640, and -2 gives -64.
  const int root = static_cast<int>(std::lround(std::sqrt(static_cast<double>(std::abs(v)))));
  return (v < 0 ? -1 : 1) * root * 64;
}

std::vector<ZeroLine> ZeroLines(std::uint16_t bitsPerSample, bool isStereo) {
  const bool narrow = bitsPerSample == 8;
  if (!isStereo) return {{narrow ? 132 : 0, ViewColour::Black}};
  // 132 is silence at 128 plus the shift of 4 from LayoutOf; 4224 is half of a wide band.
  const int band = narrow ? 132 : 4224;
  return {{-band, ViewColour::Black}, {band, ViewColour::Black}, {0, ViewColour::Grey}};
}

bool HasTraces(std::uint16_t bitsPerSample) {
  return bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 20 || bitsPerSample == 24;
}

std::vector<TracePass> ComputeTraces(const RWave& wave, std::int64_t drawnLength, bool isStereo,
                                     bool squareRootView) {
  std::vector<TracePass> passes;
  const std::uint16_t bits = wave.Hdr.wBitsPerSample;
  const std::int64_t length = std::min<std::int64_t>(drawnLength, wave.DataBufferSize);
  if (!HasTraces(bits) || wave.DataBuffer == nullptr || length <= 0) return passes;
  // A file with no channels gets an empty list, although ViewWindow still gives it a band.
  for (int c = 1; c <= std::min<int>(wave.Hdr.nChannels, 2); ++c)
    passes.push_back(TraceOf(wave, length, LayoutOf(bits, isStereo, c == 1), squareRootView));
  return passes;
}

int TextAnchorY(std::uint16_t bitsPerSample, std::uint16_t channels, int y) {
  if (bitsPerSample != 8) return y;
  const LogicalWindow wide = ViewWindow(16, channels);
  const LogicalWindow narrow = ViewWindow(8, channels);
  // For mono, y = 0 lies 4224 below the top; 4224 * 264 / 8448 = 132, so the text goes to 264 -
  // 132 = 132, the 8-bit zero line. The product is formed in 64 bits to keep it from overflowing.
  const std::int64_t fromTop = std::int64_t{wide.top} - y;
  return narrow.top - static_cast<int>(fromTop * narrow.height / wide.height);
}

}  // namespace mainwindow
