// The waveform view's arithmetic without a widget: the logical coordinate system, the
// number of buffer bytes a page draws, the zero lines and the trace points.
#pragma once

#include <cstdint>
#include <vector>

#include "wavefile/rwave.h"

namespace mainwindow {

enum class ViewColour { Black, Grey, Blue, Red };

// The logical window laid over the view: y at the top edge and the height down to the
// bottom edge (y points up, so the bottom edge is at top - height). x is the pixel column.
struct LogicalWindow {
  int top;
  int height;
};

// 8-bit files get bands of 264 units around 128, all others bands of 8448 around 0.
LogicalWindow ViewWindow(std::uint16_t bitsPerSample, std::uint16_t channels);

// The frames of one page in a view `viewWidth` columns wide: as many as the view has
// columns for (one per frame; one per sample beyond two channels) and the buffer holds,
// at least one. Page p starts at frame p times this, so that pages follow each other
// without a gap. 0 when there is no frame size or no width.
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
// In drawing order: the grey middle line of a stereo view goes over the black ones.
std::vector<ZeroLine> ZeroLines(std::uint16_t bitsPerSample, bool isStereo);

struct TracePoint {
  int x;
  int y;
};
struct TracePass {
  ViewColour colour;
  std::vector<TracePoint> points;
};

bool HasTraces(std::uint16_t bitsPerSample);

// The traces of the first `drawnLength` bytes of the buffer, in logical coordinates. The
// first channel gets one pass; the passes of all further channels start at the same byte
// and would coincide, so they come as one second pass. Reads no byte at or past
// drawnLength or DataBufferSize.
std::vector<TracePass> ComputeTraces(const RWave& wave, std::int64_t drawnLength, bool isStereo,
                                     bool squareRootView);

// Where a text anchored at logical y (placed for 16-bit bands) goes in this view: the same
// share of the view's height from the top. Unchanged except for 8-bit files, whose bands
// are 32 times lower.
int TextAnchorY(std::uint16_t bitsPerSample, std::uint16_t channels, int y);

}  // namespace mainwindow
