// The waveform view's picture: background, border, zero lines, traces and the view's
// messages, painted for the main window from the sample page in the record's buffer.
#pragma once

#include <QColor>
#include <QPainter>
#include <QSize>
#include <cstdint>

#include "wavefile/rwave.h"

namespace mainwindow {

struct WaveformViewState {
  bool listEmpty;
  bool noCurrentFile;
  bool isStereo;
  std::uint32_t scrollPos;
  bool squareRootView;
};

struct WaveformPaintResult {
  bool noFileMessageShown;
  QColor background;
};

// Paints the whole view except the cursor line. The caller has already checked that the
// current file still exists; it shows "Keine Datei ausgewählt" in its description memo when
// noFileMessageShown, and gives the view the returned background colour.
// A file of more than 255 channels gets a message in the view instead of traces.
WaveformPaintResult PaintWaveform(QPainter& painter, QSize viewSize, const RWave& wave,
                                  const WaveformViewState& state);

// The last page of the scroll bar for a view `viewWidth` columns wide; 0 when there is
// nothing to page through (no data, no frame size, no width).
std::uint64_t ComputeScrollMax(const RWave& wave, int viewWidth);

}  // namespace mainwindow
