// The overview strip in the main window: its envelope for the selected file (from the
// file's "levl" chunk, or computed on a worker thread while the window goes on), the
// marker of the shown page, paging and playback from a click in it.
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "mainwindow/main_window.h"
#include "mainwindow/overview_job.h"
#include "mainwindow/overview_strip.h"
#include "mainwindow/waveform_trace.h"
#include "mainwindow/waveform_view.h"
#include "wavefile/envelope.h"

namespace {
// How often the strip shows what the worker has filled meanwhile.
constexpr int kOverviewRefreshMs = 40;
// A computation that takes longer than this shows how far it is.
constexpr int kOverviewProgressAfterMs = 1000;
}  // namespace

void TMainWindow::ConnectOverview() {
  overviewTimer_ = new QTimer(this);
  overviewTimer_->setObjectName(QStringLiteral("OverviewTimer"));
  overviewTimer_->setInterval(kOverviewRefreshMs);
  connect(overviewTimer_, &QTimer::timeout, this, [this] { OverviewTick(); });
  Overview->onFrameChosen = [this](std::uint64_t frame) { ShowPageAtFrame(frame); };
  Overview->onPlayFrom = [this](std::uint64_t frame) { PlaySelectedFileFrom(frame); };
}

void TMainWindow::ShowOverview() {
  // The last file's computation stops at its next block; nothing of it is drawn any more.
  overviewJob_.reset();
  overviewTimer_->stop();
  const RWave& wave = Selected.Wave();
  const wavefile::EnvelopeSource source = wavefile::EnvelopeSourceOf(wave);
  if (Selected.Empty() || !wavefile::EnvelopeCodingSupported(source) || source.dataBytes == 0) {
    Overview->SetEnvelope(nullptr, 0);
    return;
  }
  const std::uint64_t frames = source.dataBytes / source.blockAlign;
  auto envelope =
      std::make_shared<wavefile::Envelope>(std::max(Overview->width(), 1), source.channels);
  const RChunk* levl = wave.ChunkChain ? wavefile::FindLevlChunk(wave.ChunkChain) : nullptr;
  if (levl && wavefile::EnvelopeFromLevl(levl->Data, levl->Size, source, *envelope)) {
    Overview->SetEnvelope(envelope, frames);
    return;
  }
  Overview->SetEnvelope(envelope, frames);
  // The last columns are drawn as soon as they are filled, not at the next tick.
  overviewJob_ = std::make_unique<mainwindow::OverviewJob>(source, envelope, [this] {
    QMetaObject::invokeMethod(
        this, [this] { OverviewTick(); }, Qt::QueuedConnection);
  });
  overviewClock_.start();
  overviewTimer_->start();
}

void TMainWindow::OverviewTick() {
  if (!overviewJob_) {
    overviewTimer_->stop();
    return;
  }
  const bool done = overviewJob_->Done();
  Overview->RefreshFilled();
  if (done) {
    overviewTimer_->stop();
    Overview->SetProgress(std::nullopt);
    return;
  }
  if (overviewClock_.elapsed() >= kOverviewProgressAfterMs) {
    const wavefile::Envelope& envelope = *Overview->CurrentEnvelope();
    Overview->SetProgress(envelope.Filled() * 100 / std::max(envelope.Columns(), 1));
  }
}

bool TMainWindow::overviewComplete() const {
  const wavefile::Envelope* envelope = Overview->CurrentEnvelope();
  return envelope && envelope->Filled() == envelope->Columns() && !overviewTimer_->isActive();
}

void TMainWindow::ShowPageAtFrame(std::uint64_t frame) {
  if (Selected.Empty()) return;
  const std::uint32_t pageFrames = mainwindow::PageFrames(Selected.Wave(), PaintBox->width());
  if (pageFrames == 0) return;
  // Moving the thumb runs the scroll handler as a drag of it does.
  ScrollBar1->setSliderPosition(
      mainwindow::ScrollValueOfPage(frame / pageFrames, Selected.Wave().ScrollMax));
}

void TMainWindow::MarkShownPage() {
  if (Selected.Empty()) {
    Overview->SetShownRange(0, 0);
    return;
  }
  const std::uint32_t pageFrames = mainwindow::PageFrames(Selected.Wave(), PaintBox->width());
  Overview->SetShownRange(
      mainwindow::PageOfScrollValue(ScrollPos, Selected.Wave().ScrollMax) * pageFrames, pageFrames);
}
