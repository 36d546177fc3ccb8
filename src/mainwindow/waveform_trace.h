// The waveform view's arithmetic without a widget: the logical coordinate system, the
// number of buffer bytes a page draws, the lanes of the channels, their zero lines and
// trace points.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "wavefile/rwave.h"
#include "wavefile/sample_coding.h"

namespace mainwindow {

enum class ViewColour { Black, Grey, Blue, Red };

// The logical window laid over the view: y at the top edge and the height down to the
// bottom edge (y points up, so the bottom edge is at top - height). x is the pixel column.
struct LogicalWindow {
  int top;
  int height;
};

// One lane per channel, the first at the top: 8-bit files get lanes of 264 units, all
// others lanes of 8448.
LogicalWindow ViewWindow(std::uint16_t bitsPerSample, std::uint16_t channels);

// The logical y of the middle of lane `lane` (0 = the first channel, at the top).
int LaneCentre(std::uint16_t bitsPerSample, std::uint16_t channels, int lane);
// The logical y of the top edge of lane `lane`.
int LaneTop(std::uint16_t bitsPerSample, std::uint16_t channels, int lane);
// Neighbouring lanes alternate blue and red, the first blue, as its label "links" is; a
// mono file keeps the colour of its depth (red, 8 bits blue).
ViewColour LaneColour(std::uint16_t bitsPerSample, std::uint16_t channels, int lane);

// The bytes a page may take in the record's buffer, whatever the view's width: the
// buffer of a wide view and a wide frame stops here, and its page holds fewer frames.
inline constexpr std::uint32_t kMostPageBytes = 32u << 20;
// The buffer bytes a page of a view `viewWidth` columns wide holds (one frame a column),
// at most kMostPageBytes; 0 without a frame size or a width.
std::uint32_t PageBytesFor(std::uint16_t blockAlign, int viewWidth);

// The frames of one page in a view `viewWidth` columns wide: one a column, as many as the
// view has columns for and the buffer holds, at least one. Page p starts at frame p times
// this, so that pages follow each other without a gap. 0 when there is no frame size or
// no width.
std::uint32_t PageFrames(const RWave& wave, int viewWidth);

// The bytes of the buffer that the page `scrollPos` draws in a view `viewWidth` columns
// wide: the page's frames, and no more than the data has left after the page's first
// frame. 0 or less draws nothing.
std::int64_t DrawnLength(const RWave& wave, int viewWidth, std::uint64_t scrollPos);

// The square-root amplitude scale: keeps the sign and full scale (f(4096) = 4096) but
// lifts quiet passages, f(1) = 64.
int SquareRootScale(int v);

struct ZeroLine {
  int y;
  ViewColour colour;
};
// In drawing order: a black line through the middle of each lane, then a grey one at
// each border between two lanes.
std::vector<ZeroLine> ZeroLines(std::uint16_t bitsPerSample, std::uint16_t channels);

struct TracePoint {
  int x;
  int y;
};
struct TracePass {
  ViewColour colour;
  std::vector<TracePoint> points;
};

// The coding the view draws the record's samples in: every coding that plays, in
// containers of whole bytes that fill the frame. Nothing for any other.
std::optional<wavefile::SampleCoding> DrawnCoding(const RWave& wave);

// The traces of the first `drawnLength` bytes of the buffer, in logical coordinates: one
// pass per channel, one point per frame, in the channel's lane. Reads no byte at or past
// drawnLength or DataBufferSize.
std::vector<TracePass> ComputeTraces(const RWave& wave, std::int64_t drawnLength,
                                     bool squareRootView);

// Where a text anchored at logical y (placed for 16-bit lanes) goes in this view: the
// same share of the view's height from the top. Unchanged except for 8-bit files, whose
// lanes are 32 times lower.
int TextAnchorY(std::uint16_t bitsPerSample, std::uint16_t channels, int y);

}  // namespace mainwindow
