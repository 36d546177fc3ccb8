// The level-bar worker.
#include "recorder/volume_bar_thread.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <algorithm>

#include "recorder/rec_state.h"

// The worker touches no bar itself: it sleeps, then blocks while the thread this object lives in
// copies RecState's levels, and it ends once Terminate's request is seen.
TVolumeBarThread::TVolumeBarThread(QProgressBar* leftBar, QProgressBar* rightBar)
    : LeftBar(leftBar), RightBar(rightBar) {}

TVolumeBarThread::~TVolumeBarThread() {
  Terminate();
  WaitFor();
}

void TVolumeBarThread::Terminate() {
  requestInterruption();
}

void TVolumeBarThread::WaitFor() {
  Q_ASSERT(QThread::currentThread() == thread());
  while (!wait(5)) QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void TVolumeBarThread::run() {
  while (!isInterruptionRequested()) {
    msleep(50);
    // An end asked for during the sleep is seen here, before another blocking call is posted.
    if (isInterruptionRequested()) break;
    QMetaObject::invokeMethod(
        this, [this] { UpdateBars(); }, Qt::BlockingQueuedConnection);
  }
}

void TVolumeBarThread::UpdateBars() {
  // Integer division: a level of 457 moves the bar to 45.
  SetBarLevel(LeftBar, RecState.LevelLeft / 10);
  SetBarLevel(RightBar, RecState.LevelRight / 10);
}

void SetBarLevel(QProgressBar* bar, int position) {
  bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
}
