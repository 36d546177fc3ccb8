// Painting and mouse handling of the overview strip.
#include "mainwindow/overview_strip.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace mainwindow {
namespace {

// Draws a file's envelope squeezed or stretched to the widget's width and turns mouse positions
// back into frame numbers. The setters store state and ask for a repaint, narrowed to the changed
// columns where possible; paintEvent draws waves, marker, play line and progress text in that
// order, so later ones lie on top. ColumnOf and FrameAt convert between frames and pixel columns
// for painting and mouse alike. Without an envelope frames_ is 0, which also switches off the
// marker and the mouse.
const QColor kBackground(Qt::white);
const QColor kNoFile(224, 224, 224);
const QColor kZeroLine(128, 128, 128);
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

}  // namespace

OverviewStrip::OverviewStrip(QWidget* parent) : QWidget(parent) {
  // Qt no longer clears the background first, so paintEvent has to fill the whole rectangle on
  // every path.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumWidth(20);
  setCursor(Qt::PointingHandCursor);
  setToolTip(
      QStringLiteral("Übersicht der ganzen Datei: Klick zeigt die Stelle, "
                     "Umschalt+Klick spielt von dort"));
}

QColor OverviewStrip::MarkerColour() {
  return QColor(255, 140, 0);
}

QColor OverviewStrip::PlayLineColour() {
  return QColor(0, 160, 0);
}

void OverviewStrip::SetEnvelope(std::shared_ptr<const wavefile::Envelope> envelope,
                                std::uint64_t frames) {
  envelope_ = std::move(envelope);
  frames_ = envelope_ ? frames : 0;
  // The full repaint below covers the columns filled so far; RefreshFilled continues from this
  // count.
  paintedFilled_ = envelope_ ? envelope_->Filled() : 0;
  playFrame_.reset();
  progress_.reset();
  update();
}

void OverviewStrip::SetShownRange(std::uint64_t first, std::uint64_t count) {
  if (first == shownFirst_ && count == shownCount_) return;
  // MarkerRect reads the fields, so the old area must be taken before they change, or the old
  // marker would stay on screen.
  const QRect before = MarkerRect();
  shownFirst_ = first;
  shownCount_ = count;
  update(before);
  update(MarkerRect());
}

void OverviewStrip::SetPlayFrame(std::optional<std::uint64_t> frame) {
  const auto column = [this](std::optional<std::uint64_t> f) -> std::optional<int> {
    if (!f || frames_ == 0) return std::nullopt;
    return ColumnOf(*f);
  };
  const std::optional<int> before = column(playFrame_);
  const std::optional<int> after = column(frame);
  playFrame_ = frame;
  // Columns are compared, not frames: many frames can share a pixel, and a playing file then
  // repaints only when the line moves.
  if (before == after) return;
  if (before) update(QRect(*before, 0, 1, height()));
  if (after) update(QRect(*after, 0, 1, height()));
}

void OverviewStrip::SetProgress(std::optional<int> percent) {
  if (percent == progress_) return;
  progress_ = percent;
  update();
}

void OverviewStrip::RefreshFilled() {
  if (!envelope_) return;
  const int filled = envelope_->Filled();
  if (filled == paintedFilled_) return;
  const int columns = std::max(envelope_->Columns(), 1);
  // Start rounds down and end rounds up, so partly covered pixels are included: 1000 envelope
  // columns on 300 pixels, filled from 10 to 20, repaint pixels 3 to 5.
  const int from = paintedFilled_ * width() / columns;
  const int to = (filled * width() + columns - 1) / columns;
  paintedFilled_ = filled;
  update(QRect(from, 0, std::max(to - from, 1), height()));
}

int OverviewStrip::ColumnOf(std::uint64_t frame) const {
  return wavefile::ColumnOfFrame(frame, frames_, std::max(width(), 1));
}

std::uint64_t OverviewStrip::FrameAt(int x) const {
  const int w = std::max(width(), 1);
  // A drag can leave the widget; it then stays on the first or last column.
  return wavefile::FirstFrameOfColumn(std::clamp(x, 0, w - 1), frames_, w);
}

QRect OverviewStrip::MarkerRect() const {
  if (frames_ == 0 || shownCount_ == 0) return {};
  const int left = ColumnOf(shownFirst_);
  // The last shown frame is first + count - 1; a range inside one pixel still gets a marker one
  // pixel wide.
  const int right = ColumnOf(shownFirst_ + shownCount_ - 1);
  return QRect(left, 0, std::max(right - left + 1, 1), height());
}

void OverviewStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int w = width();
  const int h = height();
  if (!envelope_) {
    painter.fillRect(rect(), kNoFile);
    return;
  }
  painter.fillRect(rect(), kBackground);
  const int channels = std::max(envelope_->Channels(), 1);
  const int columns = envelope_->Columns();
  // Read once, so that all channels of this paint stop at the same column while the envelope is
  // still filling.
  const int filled = envelope_->Filled();
  // The first channel in the top band, in the colours of the page view's lanes.
  for (int ch = 0; ch < envelope_->Channels(); ++ch) {
    const double top = double(h) * ch / channels;
    const double half = double(h) / channels / 2;
    const double centre = top + half;
    painter.setPen(kZeroLine);
    painter.drawLine(0, int(centre), w - 1, int(centre));
    painter.setPen(channels == 1 || ch % 2 == 1 ? kRed : kBlue);
    for (int x = 0; x < w; ++x) {
      // The envelope's columns under this pixel column; the same one when the strip has
      // grown since the envelope was made.
      const int first = int(std::int64_t(x) * columns / w);
      // With 200 envelope columns on 100 pixels, pixel 3 covers columns 6 and 7; with 100 on 200,
      // pixels 2 and 3 both show column 1.
      const int end = std::max(first + 1, int(std::int64_t(x + 1) * columns / w));
      // A pixel whose columns are not all filled stays blank, as do those right of it, until a
      // later repaint.
      if (end > filled) break;
      // Starting at the opposite extremes lets the first column replace both values.
      int mn = 32767;
      int mx = -32768;
      for (int c = first; c < end; ++c) {
        mn = std::min<int>(mn, envelope_->At(c, ch).min);
        mx = std::max<int>(mx, envelope_->At(c, ch).max);
      }
      // y grows downwards, so the maximum gives the upper end: centre 50, half 50 and a peak of
      // 16384 give 25.
      const int yTop = int(centre - mx * half / 32768.0);
      const int yBottom = int(centre - mn * half / 32768.0);
      painter.drawLine(x, yTop, x, std::max(yBottom, yTop));
    }
  }
  const QRect marker = MarkerRect();
  if (!marker.isEmpty()) {
    QColor fill = MarkerColour();
    fill.setAlpha(70);
    painter.fillRect(marker, fill);
    painter.setPen(MarkerColour());
    painter.drawLine(marker.left(), 0, marker.left(), h - 1);
    painter.drawLine(marker.right(), 0, marker.right(), h - 1);
  }
  if (playFrame_) {
    const int x = ColumnOf(*playFrame_);
    painter.setPen(PlayLineColour());
    painter.drawLine(x, 0, x, h - 1);
  }
  if (progress_) {
    painter.setPen(Qt::black);
    painter.drawText(rect().adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("Übersicht: %1 %").arg(*progress_));
  }
}

void OverviewStrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || frames_ == 0) return;
  const std::uint64_t frame = FrameAt(event->position().toPoint().x());
  if (event->modifiers() & Qt::ShiftModifier) {
    if (onPlayFrom) onPlayFrom(frame);
    return;
  }
  // Set only by a plain left press, so moving after Shift+click does not change the page.
  dragging_ = true;
  if (onFrameChosen) onFrameChosen(frame);
}

void OverviewStrip::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || frames_ == 0) return;
  if (onFrameChosen) onFrameChosen(FrameAt(event->position().toPoint().x()));
}

void OverviewStrip::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_ = false;
}

}  // namespace mainwindow
