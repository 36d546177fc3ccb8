// The waveform view's handlers: paint, scroll range and paging, the inverted cursor line
// that follows a held mouse button, and the split of the file in EDIT mode.
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <stdexcept>

#include "mainwindow/main_window.h"
#include "mainwindow/play_line.h"
#include "mainwindow/wave_list_widget.h"
#include "mainwindow/waveform_trace.h"
#include "mainwindow/waveform_view.h"
#include "wavefile/reader.h"
#include "wavefile/split.h"

namespace {
const QString kNoFileText = QStringLiteral("Keine Datei ausgewählt");
}

void TMainWindow::PaintBoxPaint(QPainter& painter) {
  const mainwindow::WaveformViewState state{
      ListView->count() == 0, Selected.Empty(),
      mainwindow::PageOfScrollValue(ScrollPos, Selected.Wave().ScrollMax), SquareRootView};
  painter.save();
  mainwindow::WaveformPaintResult result{};
  try {
    result = mainwindow::PaintWaveform(painter, PaintBox->size(), Selected.Wave(), state);
  } catch (const std::exception& error) {
    painter.restore();
    // A box cannot open inside a paint, and every later paint would fail the same way:
    // report once per file, after the paint.
    if (paintFailureReportedFor_ != Selected.CurrentFile()) {
      paintFailureReportedFor_ = Selected.CurrentFile();
      const std::string message = error.what();
      QTimer::singleShot(0, this, [this, message] { GlobalExceptionHandler(message); });
    }
    return;
  }
  painter.restore();

  if (result.noFileMessageShown && BEXTmemo->toPlainText() != kNoFileText)
    BEXTmemo->setPlainText(kNoFileText);
  if (PaintBox->palette().color(QPalette::Window) != result.background) {
    QPalette palette = PaintBox->palette();
    palette.setColor(QPalette::Window, result.background);
    PaintBox->setPalette(palette);
  }
  // The overview marks what this paint shows, whatever moved the page or sized the view.
  MarkShownPage();
  if (playLineColumn_) {
    painter.setPen(PlayLineColour());
    painter.drawLine(*playLineColumn_, 0, *playLineColumn_, PaintBox->height() - 1);
  }
  if (MouseIsDown) {
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.fillRect(CursorRect, Qt::black);
  }
}

int TMainWindow::RunEdit(const QString& label, const mainwindow::LongEdit& edit) {
  frozenView_ = PaintBox->grab();
  const int width = PaintBox->width();
  const int result = mainwindow::RunLongEdit(this, label, edit);
  frozenView_.reset();
  // The page follows a view sized while the edit ran, now that the record is free.
  if (PaintBox->width() != width) PaintBoxResized(width);
  PaintBox->update();
  return result;
}

void TMainWindow::UpdateScrollRange() {
  RWave& wave = Selected.Wave();
  wave.ScrollMax = mainwindow::ComputeScrollMax(wave, PaintBox->width());
  ScrollBar1->setMaximum(mainwindow::ScrollBarMaximum(wave.ScrollMax));
}

void TMainWindow::PaintBoxResized(int oldWidth) {
  // The edit's worker owns the record meanwhile; RunEdit catches up afterwards.
  if (mainwindow::LongEditRunning()) return;
  RWave& wave = Selected.Wave();
  const std::uint32_t oldFrames = oldWidth > 0 ? mainwindow::PageFrames(wave, oldWidth) : 0;
  // The view goes on showing the first frame it showed.
  const std::uint64_t firstShown =
      mainwindow::PageOfScrollValue(ScrollPos, wave.ScrollMax) * oldFrames;
  const bool grew = Selected.SetPageWidth(PaintBox->width());
  const std::uint32_t frames = mainwindow::PageFrames(wave, PaintBox->width());
  if (Selected.Empty() || frames == 0 || (!grew && frames == oldFrames)) return;
  UpdateScrollRange();
  ScrollPos = mainwindow::ScrollValueOfPage(firstShown / frames, wave.ScrollMax);
  ScrollBar1->setValue(ScrollPos);
  ReloadWaveData(
      wave, static_cast<std::int64_t>(mainwindow::PageOfScrollValue(ScrollPos, wave.ScrollMax)),
      static_cast<int>(frames));
  PaintBox->update();
  UpdatePlayLine();
}

void TMainWindow::ScrollBar1Scroll(int action) {
  if (Selected.Empty() || action == QAbstractSlider::SliderNoAction) return;
  ScrollPos = ScrollBar1->sliderPosition();
  RWave& wave = Selected.Wave();
  ReloadWaveData(
      wave, static_cast<std::int64_t>(mainwindow::PageOfScrollValue(ScrollPos, wave.ScrollMax)),
      static_cast<int>(mainwindow::PageFrames(wave, PaintBox->width())));
  update();
  PaintBox->update();
  UpdatePlayLine();
}

bool TMainWindow::PaintBoxKeyDown(int key) {
  constexpr int kLongStep = 10;
  switch (key) {
    case Qt::Key_Left:
      ScrollBar1->triggerAction(QAbstractSlider::SliderPageStepSub);
      return true;
    case Qt::Key_Right:
      ScrollBar1->triggerAction(QAbstractSlider::SliderPageStepAdd);
      return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      // Moving the thumb runs the scroll handler as a drag of it does.
      ScrollBar1->setSliderPosition(ScrollBar1->sliderPosition() +
                                    (key == Qt::Key_PageUp ? -kLongStep : kLongStep));
      return true;
    case Qt::Key_Home:
      ScrollBar1->triggerAction(QAbstractSlider::SliderToMinimum);
      return true;
    case Qt::Key_End:
      ScrollBar1->triggerAction(QAbstractSlider::SliderToMaximum);
      return true;
    default:
      return false;
  }
}

void TMainWindow::PaintBoxMouseDown(Qt::MouseButton button, QPoint pos,
                                    Qt::KeyboardModifiers shift) {
  if (button != Qt::LeftButton) return;
  if (shift & Qt::ShiftModifier) {
    pressPlayed_ = true;
    PlayFromColumn(pos.x());
    return;
  }
  MouseIsDown = true;
  CursorRect = QRect(pos.x(), 0, 1, PaintBox->height());
  PaintBox->update(CursorRect);
}

void TMainWindow::PaintBoxMouseMove(QPoint pos) {
  PaintBox->setCursor(EditMode ? Qt::SplitHCursor : Qt::ArrowCursor);
  if (!MouseIsDown) return;
  NextCursorRect = QRect(pos.x(), 0, 1, PaintBox->height());
  const QRect previous = CursorRect;
  CursorRect = NextCursorRect;
  PaintBox->update(previous);
  PaintBox->update(CursorRect);
}

void TMainWindow::PaintBoxMouseUp(Qt::MouseButton button, QPoint pos) {
  if (mainwindow::LongEditRunning()) return;
  if (button == Qt::LeftButton && pressPlayed_) {
    pressPlayed_ = false;
    return;
  }
  // Columns right of the page's last frame show no frame: a view wider than the sample
  // page leaves them empty.
  const std::uint32_t pageFrames = mainwindow::PageFrames(Selected.Wave(), PaintBox->width());
  if (!Selected.Empty() && EditMode && Selected.Channels() > 0 && pos.x() > 0 &&
      static_cast<std::uint32_t>(pos.x()) < pageFrames) {
    ActionPlayStopExecute();
    Timer1->stop();
    const std::uint64_t frame =
        mainwindow::PageOfScrollValue(ScrollBar1->value(), Selected.Wave().ScrollMax) * pageFrames +
        pos.x();
    RWave& wave = Selected.Wave();
    RunEdit(QStringLiteral("Die Datei wird geteilt …"),
            [&wave, frame](const wavefile::EditProgress& progress) {
              return SplitWaveFile(wave, frame, progress);
            });
    Timer1->start();
    // A file changed behind our back has been read again by the split: page over what it
    // holds now.
    UpdateScrollRange();
    // List the folder again so that both parts show, and stay on the file that was split.
    FillFileList();
    SelectListItemOf(Selected.CurrentFile());
  }
  if (button == Qt::LeftButton) {
    MouseIsDown = false;
    PaintBox->update(CursorRect);
  }
}

void TMainWindow::PlayFromColumn(int x) {
  if (Selected.Empty()) return;
  const RWave& wave = Selected.Wave();
  const std::uint32_t pageFrames = mainwindow::PageFrames(wave, PaintBox->width());
  if (x < 0 || static_cast<std::uint32_t>(x) >= pageFrames || wave.Hdr.nBlockAlign == 0) return;
  const std::uint64_t frame =
      mainwindow::PageOfScrollValue(ScrollPos, wave.ScrollMax) * pageFrames + x;
  // Right of the last frame of the file there is nothing to hear.
  if (frame >= wave.DataBlockSize / wave.Hdr.nBlockAlign) return;
  PlaySelectedFileFrom(frame);
}
