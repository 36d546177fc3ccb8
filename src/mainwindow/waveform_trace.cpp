// The waveform view's arithmetic: mapping, drawn length, lanes, zero lines and traces.
#include "mainwindow/waveform_trace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mainwindow {
namespace {

// Turns a wave record and a view size into plain numbers for a painter. ViewWindow sets a
// coordinate system with y pointing up; LaneTop and LaneCentre stack the channels downwards from
// its top, and zero lines and traces both build on them, so they line up. For a page, DrawnLength
// derives its bytes from PageFrames, and ComputeTraces turns that many bytes from the start of the
// buffer into points. The buffer must therefore already hold the page that is asked for. No state
// is kept between calls.
constexpr int kLane8 = 264;
// 16-bit values divided by 8 span 8192 units, which leaves a margin of about 128 above and below;
// the 8-bit lane likewise holds 256 byte values and a few spare units.
constexpr int kLaneWide = 8448;

// A file with no channels still gets one lane, so the mapping never has zero height.
int Lanes(std::uint16_t channels) {
  return std::max<int>(channels, 1);
}

int LaneHeight(std::uint16_t bitsPerSample) {
  return bitsPerSample == 8 ? kLane8 : kLaneWide;
}

// The logical y of one sample in lane `lane`, from its value on the 16-bit scale.
// 8-bit lanes draw the unsigned byte, 4 units above the lane's bottom; all others a
// value of -4096 to 4095 around the lane's middle, the 16-bit value divided by 8
// (truncated towards zero), on the square-root scale when asked.
int SampleY(std::uint16_t bits, std::uint16_t channels, int lane, std::int16_t value,
            bool squareRootView) {
  if (bits == 8) {
    // Shifts the signed value back to a byte: -32768 gives 0, 0 gives 128 and 32767 gives 255.
    // Byte 128 lies 132 units above the lane's bottom, exactly on LaneCentre.
    const int unsignedByte = (value + 32768) >> 8;
    return LaneTop(bits, channels, lane) - kLane8 + 4 + unsignedByte;
  }
  const int v = value / 8;
  return (squareRootView ? SquareRootScale(v) : v) + LaneCentre(bits, channels, lane);
}

}  // namespace

LogicalWindow ViewWindow(std::uint16_t bitsPerSample, std::uint16_t channels) {
  const int lanes = Lanes(channels);
  // 8-bit lanes hang from a fixed top, so stereo runs from 264 to -264; the wide window below is
  // centred on 0, from 8448 to -8448 for stereo.
  if (bitsPerSample == 8) return {kLane8, kLane8 * lanes};
  return {kLaneWide / 2 * lanes, kLaneWide * lanes};
}

int LaneTop(std::uint16_t bitsPerSample, std::uint16_t channels, int lane) {
  return ViewWindow(bitsPerSample, channels).top - lane * LaneHeight(bitsPerSample);
}

int LaneCentre(std::uint16_t bitsPerSample, std::uint16_t channels, int lane) {
  return LaneTop(bitsPerSample, channels, lane) - LaneHeight(bitsPerSample) / 2;
}

ViewColour LaneColour(std::uint16_t bitsPerSample, std::uint16_t channels, int lane) {
  if (channels <= 1) return bitsPerSample == 8 ? ViewColour::Blue : ViewColour::Red;
  return lane % 2 == 0 ? ViewColour::Blue : ViewColour::Red;
}

std::uint32_t PageBytesFor(std::uint16_t blockAlign, int viewWidth) {
  if (blockAlign == 0 || viewWidth <= 0) return 0;
  // Multiplied in 64 bits, since a large frame times a wide view can exceed 32. The cap may cut
  // through a frame: 32 MiB holds 512 whole frames of 65535 bytes and a rest.
  const std::uint64_t bytes = std::uint64_t{blockAlign} * static_cast<std::uint64_t>(viewWidth);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, kMostPageBytes));
}

std::uint32_t PageFrames(const RWave& wave, int viewWidth) {
  const std::uint32_t frameBytes = wave.Hdr.nBlockAlign;
  if (frameBytes == 0 || viewWidth <= 0) return 0;
  const auto columns = static_cast<std::uint32_t>(viewWidth);
  return std::max<std::uint32_t>(1, std::min(columns, wave.DataBufferSize / frameBytes));
}

std::int64_t DrawnLength(const RWave& wave, int viewWidth, std::uint64_t scrollPos) {
  if (wave.DataBuffer == nullptr || viewWidth <= 0) return 0;
  const std::int64_t pageBytes = std::int64_t{wave.Hdr.nBlockAlign} * PageFrames(wave, viewWidth);
  const std::int64_t length = std::min<std::int64_t>(pageBytes, wave.DataBufferSize);
  // Signed, so that a page past the end goes negative instead of wrapping. With 3200-byte pages
  // and 10000 bytes of data, page 3 has 400 bytes left and page 4 has -2800.
  const std::int64_t left = static_cast<std::int64_t>(wave.DataBlockSize) -
                            static_cast<std::int64_t>(scrollPos) * pageBytes;
  return std::min(length, left);
}

int SquareRootScale(int v) {
  // The root is rounded before the scaling, so results are multiples of 64: 100 gives 640 and -2
  // gives -64.
  const int root = static_cast<int>(std::lround(std::sqrt(static_cast<double>(std::abs(v)))));
  return (v < 0 ? -1 : 1) * root * 64;
}

std::vector<ZeroLine> ZeroLines(std::uint16_t bitsPerSample, std::uint16_t channels) {
  std::vector<ZeroLine> lines;
  const int lanes = Lanes(channels);
  for (int lane = 0; lane < lanes; ++lane)
    lines.push_back({LaneCentre(bitsPerSample, channels, lane), ViewColour::Black});
  for (int lane = 1; lane < lanes; ++lane)
    lines.push_back({LaneTop(bitsPerSample, channels, lane), ViewColour::Grey});
  return lines;
}

std::optional<wavefile::SampleCoding> DrawnCoding(const RWave& wave) {
  const std::optional<wavefile::SampleCoding> coding =
      wavefile::AudibleCodingOf(wave.Hdr, wave.FmtExtension);
  // Each channel's samples are found by stepping whole frames from its offset, so the containers
  // must fill the frame exactly: 2 bytes times 2 channels needs a block of 4.
  if (!coding || wave.Hdr.nChannels == 0 ||
      std::uint32_t{coding->bytes} * wave.Hdr.nChannels != wave.Hdr.nBlockAlign)
    return std::nullopt;
  return coding;
}

std::vector<TracePass> ComputeTraces(const RWave& wave, std::int64_t drawnLength,
                                     bool squareRootView) {
  std::vector<TracePass> passes;
  const std::optional<wavefile::SampleCoding> coding = DrawnCoding(wave);
  const std::int64_t length = std::min<std::int64_t>(drawnLength, wave.DataBufferSize);
  if (!coding || wave.DataBuffer == nullptr || length <= 0) return passes;
  const std::uint16_t bits = wave.Hdr.wBitsPerSample;
  const std::uint16_t channels = wave.Hdr.nChannels;
  const std::int64_t frameBytes = wave.Hdr.nBlockAlign;
  std::vector<std::int16_t> values;
  for (int lane = 0; lane < channels; ++lane) {
    // With 16-bit stereo and 10 bytes, channel 0 gets (10 - 0 - 2) / 4 + 1 = 3 samples and channel
    // 1 gets 2. The length test must come first: for 3 bytes, channel 1's negative numerator would
    // truncate to 0 and count one sample.
    const std::int64_t first = std::int64_t{lane} * coding->bytes;
    // The samples of this channel that lie wholly within the drawn bytes.
    const std::int64_t count =
        length < first + coding->bytes ? 0 : (length - first - coding->bytes) / frameBytes + 1;
    values.resize(static_cast<std::size_t>(count));
    wavefile::Samples16(*coding, wave.DataBuffer + first, values.size(),
                        static_cast<std::size_t>(frameBytes), values.data());
    TracePass pass{LaneColour(bits, channels, lane), {}};
    pass.points.reserve(values.size());
    for (std::size_t x = 0; x < values.size(); ++x)
      pass.points.push_back(
          {static_cast<int>(x), SampleY(bits, channels, lane, values[x], squareRootView)});
    // Added even without points, so a pass's index stays its channel's number.
    passes.push_back(std::move(pass));
  }
  return passes;
}

int TextAnchorY(std::uint16_t bitsPerSample, std::uint16_t channels, int y) {
  if (bitsPerSample != 8) return y;
  const LogicalWindow wide = ViewWindow(16, channels);
  const LogicalWindow narrow = ViewWindow(8, channels);
  // In stereo, y 8300 is 148 below the top; 148 * 528 / 16896 truncates to 4, giving 260. The
  // product needs 64 bits once there are many channels.
  const std::int64_t fromTop = std::int64_t{wide.top} - y;
  return narrow.top - static_cast<int>(fromTop * narrow.height / wide.height);
}

}  // namespace mainwindow
