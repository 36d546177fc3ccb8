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
  std::uint64_t scrollPos;  // the page shown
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

// Qt's scroll bar counts in int: a file of more pages than that spreads them over the
// bar's range, the first and the last page at its ends.
int ScrollBarMaximum(std::uint64_t scrollMax);
std::uint64_t PageOfScrollValue(int value, std::uint64_t scrollMax);
int ScrollValueOfPage(std::uint64_t page, std::uint64_t scrollMax);

}  // namespace mainwindow
