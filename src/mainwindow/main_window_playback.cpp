// Playback through the sound service, the play-all sequence, stop, silence stripping and
// the two toggles of the waveform view.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include "mainwindow/main_window.h"
#include "mainwindow/wave_list_widget.h"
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
  if (Selected.Channels() >= 3 || PlayAllRunning || sound::Sound().OutputDeviceCount() < 1 ||
      Selected.Empty())
    return;
  const sound::PlayResult result = sound::Sound().PlayFile(Selected.CurrentFile());
  SetStatusPanel(5, result.started() ? "..." : "\"PlaySound\" failed, oh no...");
  // The panel's text stays as users know it; the reason is one hover away.
  StatusPanels[5]->setToolTip(QString::fromStdString(result.errorText));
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
    if (status == sound::PlayStatus::Started && i < ListView->count()) ListView->setCurrentRow(i);
  }
  PlayAllRunning = false;
  PlayAllButton->setEnabled(true);
}

void TMainWindow::ActionPlayStopExecute() {
  StopRequested = true;
  PlayAllRunning = false;
  if (sound::Sound().OutputDeviceCount() > 0) PlayAllButton->setEnabled(true);
  sound::Sound().StopAll();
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
  if (Selected.Empty()) return;
  ActionPlayStopExecute();
  StripSilence(Selected.Wave(), kSilenceThreshold);
  // Read the file again, so that the view and the status bar show it as it is now.
  ShowSelectedFile(Selected.Reload());
}
