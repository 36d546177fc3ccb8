// Playback through the sound service, the play-all sequence, stop, silence stripping and
// the two toggles of the waveform view.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include "mainwindow/main_window.h"
#include "mainwindow/overview_strip.h"
#include "mainwindow/play_line.h"
#include "mainwindow/wave_list_widget.h"
#include "mainwindow/waveform_trace.h"
#include "mainwindow/waveform_view.h"
#include "sound/sound_service.h"
#include "wavefile/strip_silence.h"

namespace {

constexpr std::uint32_t kSilenceThreshold = 24;
constexpr int kPlayAllPollMs = 40;

// Lets the window handle everything that comes in for `ms` milliseconds, so that Stop,
// clicks and scrolling work while the play-all sequence waits for a file to end. One
// dispatch round per wake-up: a flood of posted events cannot hold the sequence.
void HandleEventsFor(int ms) {
  const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
  QTimer wakeUp;
  wakeUp.setSingleShot(true);
  wakeUp.setTimerType(Qt::PreciseTimer);
  wakeUp.start(ms);
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  } while (!deadline.hasExpired());
}

}  // namespace

void TMainWindow::PlaySelectedFile() {
  if (PlayAllRunning || sound::Sound().OutputDeviceCount() < 1 || Selected.Empty()) return;
  const sound::PlayResult result = sound::Sound().PlayFile(Selected.CurrentFile());
  SetStatusPanel(5, result.started() ? "..." : "\"PlaySound\" failed, oh no...");
  // The panel's text stays as users know it; the reason is one hover away.
  StatusPanels[5]->setToolTip(QString::fromStdString(result.errorText));
  if (result.started())
    NotePlayStart(Selected.CurrentFile(), 0);
  else
    ForgetPlayStart();
}

void TMainWindow::PlaySelectedFileFrom(std::uint64_t frame) {
  if (PlayAllRunning || sound::Sound().OutputDeviceCount() < 1 || Selected.Empty()) return;
  const sound::PlayResult result = sound::Sound().PlayFileFrom(Selected.CurrentFile(), frame);
  SetStatusPanel(5, result.started() ? "..." : "\"PlaySound\" failed, oh no...");
  StatusPanels[5]->setToolTip(QString::fromStdString(result.errorText));
  if (result.started())
    NotePlayStart(Selected.CurrentFile(), frame);
  else
    ForgetPlayStart();
}

QColor TMainWindow::PlayLineColour() {
  return mainwindow::OverviewStrip::PlayLineColour();
}

void TMainWindow::NotePlayStart(const std::string& path, std::uint64_t frame) {
  playStart_ = PlayStart{path, frame};
  playClock_.start();
  if (!playLineTimer_) {
    playLineTimer_ = new QTimer(this);
    playLineTimer_->setObjectName(QStringLiteral("PlayLineTimer"));
    playLineTimer_->setInterval(30);
    connect(playLineTimer_, &QTimer::timeout, this, [this] { UpdatePlayLine(); });
  }
  playLineTimer_->start();
  UpdatePlayLine();
}

void TMainWindow::ForgetPlayStart() {
  playStart_.reset();
  if (playLineTimer_) playLineTimer_->stop();
  UpdatePlayLine();
}

std::optional<std::uint64_t> TMainWindow::PlayingFrame() const {
  // The line belongs to the sound of the file that is shown, and ends with it.
  if (!playStart_ || playStart_->path != Selected.CurrentFile() || !sound::Sound().IsPlaying())
    return std::nullopt;
  return mainwindow::FrameReached(playStart_->frame, Selected.Wave().Hdr.nSamplesPerSec,
                                  playClock_.nsecsElapsed() / 1000);
}

void TMainWindow::UpdatePlayLine() {
  if (playStart_ && !sound::Sound().IsPlaying()) {
    playStart_.reset();
    playLineTimer_->stop();
  }
  std::optional<int> column;
  if (const auto frame = PlayingFrame()) {
    column = mainwindow::PageColumnOf(
        *frame, mainwindow::PageOfScrollValue(ScrollPos, Selected.Wave().ScrollMax),
        mainwindow::PageFrames(Selected.Wave(), PaintBox->width()), PaintBox->width());
  }
  Overview->SetPlayFrame(PlayingFrame());
  if (column == playLineColumn_) return;
  const int height = PaintBox->height();
  if (playLineColumn_) PaintBox->update(QRect(*playLineColumn_, 0, 1, height));
  if (column) PaintBox->update(QRect(*column, 0, 1, height));
  playLineColumn_ = column;
}

void TMainWindow::ActionPlayAllExecute() {
  // The action may be triggered while its button is disabled; one sequence at a time.
  if (PlayAllRunning) return;
  if (sound::Sound().OutputDeviceCount() < 1 || ListView->count() == 0) return;
  PlayAllButton->setEnabled(false);
  PlayAllRunning = true;
  StopRequested = false;
  sound::Sound().StopAll();
  ListView->setFocus();
  ListView->setCurrentRow(0);
  // Closing the window ends the sequence: a hidden program would play on with no Stop.
  const bool windowWasOpen = isVisible();
  const int count = ListView->count();
  for (int i = 0; i < count && i < ListView->count(); ++i) {
    // The file to start next; the selection moves to it once it sounds, and a click on
    // another file meanwhile does not change it.
    const std::string file = PathOf(ListView->item(i));
    sound::PlayStatus status = sound::PlayStatus::Busy;
    // Each start is refused while the previous file still plays.
    while (status == sound::PlayStatus::Busy) {
      if (!PlayAllRunning || StopRequested) return;  // Stop has enabled the button again
      if (windowWasOpen && !isVisible()) {
        PlayAllRunning = false;
        return;
      }
      status = sound::Sound().TryPlayFile(file).status;
      HandleEventsFor(kPlayAllPollMs);
    }
    // A file that cannot play at all is passed over instead of being polled forever.
    if (status == sound::PlayStatus::Started && i < ListView->count()) {
      NotePlayStart(file, 0);
      ListView->setCurrentRow(i);
    }
  }
  PlayAllRunning = false;
  PlayAllButton->setEnabled(true);
}

void TMainWindow::ActionPlayStopExecute() {
  StopRequested = true;
  PlayAllRunning = false;
  if (sound::Sound().OutputDeviceCount() > 0) PlayAllButton->setEnabled(true);
  sound::Sound().StopAll();
  ForgetPlayStart();
  update();
  PaintBox->update();
}

void TMainWindow::SQButtonClick() {
  SquareRootView = SQButton->isChecked();
  PaintBox->update();
}

void TMainWindow::SpeedButton1Click() {
  EditMode = SpeedButton1->isChecked();
  PaintBox->repaint();
}

void TMainWindow::stripSilencevornehinten1Click() {
  if (Selected.Empty() || mainwindow::LongEditRunning()) return;
  ActionPlayStopExecute();
  RWave& wave = Selected.Wave();
  RunEdit(QStringLiteral("Die Stille am Anfang und am Ende wird entfernt …"),
          [&wave](const wavefile::EditProgress& progress) {
            return StripSilence(wave, kSilenceThreshold, progress);
          });
  // Read the file again, so that the view and the status bar show it as it is now.
  ShowSelectedFile(Selected.Reload());
}
