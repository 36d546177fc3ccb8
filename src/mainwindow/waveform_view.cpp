// Paints the waveform view from the record's sample page: pixel-coordinate frame first,
// then the logical coordinate system with the zero lines, traces and texts.
#include "mainwindow/waveform_view.h"

#include <QPen>
#include <QPolygon>
#include <algorithm>
#include <climits>
#include <string>

#include "mainwindow/waveform_trace.h"

namespace mainwindow {
namespace {

// The limit is tested with a strict comparison, so a file of 255 channels still draws its traces
// and one of 256 gets the message.
constexpr int kMaxChannels = 255;

QColor ToQColor(ViewColour colour) {
  switch (colour) {
    case ViewColour::Black:
      return Qt::black;
    case ViewColour::Grey:
      return QColor(128, 128, 128);
    case ViewColour::Blue:
      return QColor(0, 0, 255);
    case ViewColour::Red:
      return QColor(255, 0, 0);
  }
  // Reached only by a value outside the four enumerators; without it such a value would run off
  // the end of the function with nothing returned.
  return Qt::black;
}

// One-pixel lines whatever the logical scale.
void SetPen(QPainter& painter, const QColor& colour) {
  QPen pen(colour);
  pen.setWidth(0);
  pen.setCosmetic(true);
  painter.setPen(pen);
}

// Texts keep the view's font in pixels and stay upright: only their anchor, the top-left
// corner, goes through the logical mapping.
void WriteText(QPainter& painter, QPoint logical, const QColor& colour, const QString& text) {
  // The anchor must be mapped before the two transforms are switched off below, while the painter
  // still knows the window and viewport.
  const QPoint device = painter.combinedTransform().map(QPointF(logical)).toPoint();
  painter.save();
  painter.setViewTransformEnabled(false);
  painter.setWorldMatrixEnabled(false);
  painter.setPen(colour);
  // The 1x1 rectangle only fixes the top-left corner; TextDontClip lets the text run past it to
  // the right and downwards.
  painter.drawText(QRect(device, QSize(1, 1)), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                   text);
  painter.restore();
}

void DrawHorizontal(QPainter& painter, int y, int width, const QColor& colour) {
  SetPen(painter, colour);
  painter.drawLine(0, y, width, y);
}

void SetViewMapping(QPainter& painter, QSize viewSize, const RWave& wave) {
  const LogicalWindow window = ViewWindow(wave.Hdr.wBitsPerSample, wave.Hdr.nChannels);
  painter.setViewport(0, 0, viewSize.width(), viewSize.height());
  // The negative height turns the y axis upwards. With a top of 100, a height of 200 and a view 50
  // pixels high, y 100 lands on pixel 0, y 0 on pixel 25 and y -100 on pixel 50. The window is as
  // wide as the viewport, so one x unit stays one pixel column.
  painter.setWindow(0, window.top, viewSize.width(), -window.height);
}

void ShowViewMessage(QPainter& painter, const RWave& wave, const char* text) {
  // A header with 0 channels counts as one band, so the offset never drops to 0; two channels give
  // 6400.
  const int bands = std::max<int>(wave.Hdr.nChannels, 1);
  const int y = TextAnchorY(wave.Hdr.wBitsPerSample, wave.Hdr.nChannels, 3200 * bands);
  WriteText(painter, QPoint(10, y), ToQColor(wave.ReadAborted ? ViewColour::Red : ViewColour::Blue),
            QString::fromUtf8(text));
}

// The reasons a file has no traces, each ending the paint after its message.
const char* BlockingMessage(const RWave& wave) {
  if (!DrawnCoding(wave)) return " Sorry - this file format is not supported !";
  if (wave.ReadAborted) return "Sorry - this file is corrupted !";
  if (wave.DataBlockSize == 0) return "Sorry - this file is empty !";
  return nullptr;
}

// "links" and "rechts" for a stereo file; beyond two channels each lane's number at its
// top, where the lanes are high enough for a line of text.
void WriteLaneLabels(QPainter& painter, QSize viewSize, const RWave& wave) {
  const std::uint16_t bits = wave.Hdr.wBitsPerSample;
  const std::uint16_t channels = wave.Hdr.nChannels;
  if (channels == 2) {
    WriteText(painter, QPoint(3, TextAnchorY(bits, channels, 8300)),
              ToQColor(LaneColour(bits, channels, 0)), QStringLiteral("links"));
    WriteText(painter, QPoint(3, TextAnchorY(bits, channels, -7730)),
              ToQColor(LaneColour(bits, channels, 1)), QStringLiteral("rechts"));
    return;
  }
  if (channels < 3 || viewSize.height() / channels < 2 * painter.fontMetrics().height()) return;
  for (int lane = 0; lane < channels; ++lane) {
    const int y = TextAnchorY(bits, channels, LaneTop(16, channels, lane) - 148);
    WriteText(painter, QPoint(3, y), ToQColor(LaneColour(bits, channels, lane)),
              QStringLiteral("Kanal %1").arg(lane + 1));
  }
}

void DrawTraces(QPainter& painter, const std::vector<TracePass>& passes) {
  for (const TracePass& pass : passes) {
    QPolygon polyline(static_cast<int>(pass.points.size()));
    for (std::size_t i = 0; i < pass.points.size(); ++i)
      polyline.setPoint(static_cast<int>(i), pass.points[i].x, pass.points[i].y);
    SetPen(painter, ToQColor(pass.colour));
    // A polyline needs two points to show anything, so a pass with a single point is drawn as a
    // dot. An empty pass draws nothing.
    if (polyline.size() == 1)
      painter.drawPoint(polyline.point(0));
    else
      painter.drawPolyline(polyline);
  }
}

}  // namespace

WaveformPaintResult PaintWaveform(QPainter& painter, QSize viewSize, const RWave& wave,
                                  const WaveformViewState& state) {
  const int width = viewSize.width();
  const int height = viewSize.height();
  const bool nothingToShow = state.listEmpty || state.noCurrentFile;
  const WaveformPaintResult result{state.noCurrentFile,
                                   nothingToShow ? QColor(224, 224, 224) : QColor(Qt::white)};

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(QRect(0, 0, width, height), result.background);
  if (state.noCurrentFile)
    WriteText(painter, QPoint(5, 8), Qt::black, QStringLiteral("Keine Datei ausgewählt"));
  DrawHorizontal(painter, 0, width, ToQColor(ViewColour::Grey));
  DrawHorizontal(painter, 1, width, ToQColor(ViewColour::Black));
  if (nothingToShow) {
    DrawHorizontal(painter, height / 2 + 1, width, ToQColor(ViewColour::Black));
    painter.restore();
    return result;
  }
  if (width <= 0 || height <= 0) {
    painter.restore();
    return result;
  }

  const std::int64_t drawnLength = DrawnLength(wave, width, state.scrollPos);
  SetViewMapping(painter, viewSize, wave);
  if (wave.Hdr.nChannels > kMaxChannels) {
    // Said in the view, not in a box: a box would stack on the question a click on such a
    // file asks, and the file can still be played apart into its channels.
    const std::string text = "Die Datei hat " + std::to_string(wave.Hdr.nChannels) +
                             " Kanäle; angezeigt werden höchstens 255.";
    ShowViewMessage(painter, wave, text.c_str());
    painter.restore();
    return result;
  }
  for (const ZeroLine& line : ZeroLines(wave.Hdr.wBitsPerSample, wave.Hdr.nChannels))
    DrawHorizontal(painter, line.y, width, ToQColor(line.colour));

  if (const char* message = BlockingMessage(wave)) {
    ShowViewMessage(painter, wave, message);
    painter.restore();
    return result;
  }
  DrawTraces(painter, ComputeTraces(wave, drawnLength, state.squareRootView));
  WriteLaneLabels(painter, viewSize, wave);
  painter.restore();
  return result;
}

// Dividing by nBlockAlign relies on PageFrames giving 0 when there is no frame size. The result is
// a page index counted from 0: 1,000,000 bytes in 4-byte frames are 250,000 frames, and at 800
// frames a page the last page is 312.
std::uint64_t ComputeScrollMax(const RWave& wave, int viewWidth) {
  const std::uint32_t pageFrames = PageFrames(wave, viewWidth);
  if (wave.DataBlockSize == 0 || pageFrames == 0) return 0;
  return wave.DataBlockSize / wave.Hdr.nBlockAlign / pageFrames;
}

namespace {
// Products of a page and a bar position need up to 95 bits.
__extension__ typedef unsigned __int128 Wide;
}  // namespace

int ScrollBarMaximum(std::uint64_t scrollMax) {
  return static_cast<int>(std::min<std::uint64_t>(scrollMax, INT_MAX));
}

std::uint64_t PageOfScrollValue(int value, std::uint64_t scrollMax) {
  const int barMax = ScrollBarMaximum(scrollMax);
  if (value <= 0 || barMax == 0) return 0;
  const auto position = static_cast<std::uint64_t>(std::min(value, barMax));
  if (scrollMax <= INT_MAX) return position;
  return static_cast<std::uint64_t>(Wide{position} * scrollMax / static_cast<unsigned>(barMax));
}

int ScrollValueOfPage(std::uint64_t page, std::uint64_t scrollMax) {
  page = std::min(page, scrollMax);
  if (scrollMax <= INT_MAX) return static_cast<int>(page);
  // One bar position stands for several pages here: the last one that shows this page or
  // one before it.
  const Wide barMax = static_cast<unsigned>(INT_MAX);
  return static_cast<int>(std::min((Wide{page} + 1) * barMax - 1, Wide{scrollMax} * barMax) /
                          scrollMax);
}

}  // namespace mainwindow
