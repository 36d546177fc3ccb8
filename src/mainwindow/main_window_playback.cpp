// Playback through the sound service, the play-all sequence, stop, silence stripping and
// the two toggles of the waveform view.
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QThread>
#include <QToolButton>

#include "mainwindow/global_wave.h"
#include "mainwindow/main_window.h"
#include "mainwindow/wave_list_widget.h"
#include "sound/sound_service.h"
#include "wavefile/strip_silence.h"

namespace {
constexpr std::uint32_t kSilenceThreshold = 24;
}

void TMainWindow::PlaySelectedFile() {
  if (GlobalWave().Hdr.nChannels >= 3 || PlayAllRunning || sound::Sound().OutputDeviceCount() < 1 ||
      CurrentFile.empty())
    return;
  const sound::PlayResult result = sound::Sound().PlayFile(CurrentFile);
  SetStatusPanel(5, result.started() ? "..." : "\"PlaySound\" failed, oh no...");
}

void TMainWindow::ActionPlayAllExecute() {
  if (sound::Sound().OutputDeviceCount() < 1 || ListView->count() == 0) return;
  PlayAllButton->setEnabled(false);
  PlayAllRunning = true;
  StopRequested = false;
  sound::Sound().StopAll();
  ListView->setFocus();
  ListView->setCurrentRow(0);
  const int count = ListView->count();
  for (int i = 0; i < count && i < ListView->count(); ++i) {
    CurrentFile = CurrentFolder + ListView->item(i)->text().toStdString();
    // Each start fails while the previous file still plays; the window stays usable
    // between the attempts, and Stop ends the sequence through the two flags.
    for (;;) {
      if (!PlayAllRunning || StopRequested) return;
      if (sound::Sound().TryPlayFile(CurrentFile).started()) break;
      QApplication::processEvents();
      QThread::msleep(40);
    }
    ListView->setCurrentRow(i);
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
  if (GlobalWave().FileName.empty()) return;
  ActionPlayStopExecute();
  StripSilence(GlobalWave(), kSilenceThreshold);
}
