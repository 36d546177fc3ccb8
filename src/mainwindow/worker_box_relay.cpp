// The box relay: a blocking queued call per box from the worker, straight through for the
// rest.
#include "mainwindow/worker_box_relay.h"

#include <QMetaObject>
#include <QThread>

namespace mainwindow {

WorkerBoxRelay::WorkerBoxRelay(const QThread* worker)
    : sink_(platform::Messages()), worker_(worker) {
  // The initialiser has already taken the sink in use; taken after this call, sink_ would lead
  // back to the relay itself.
  platform::InstallMessageSink(this);
}

WorkerBoxRelay::~WorkerBoxRelay() {
  platform::InstallMessageSink(&sink_);
}

template <typename Show>
void WorkerBoxRelay::Relay(Show show) {
  // The window's own thread must take this direct path, because a blocking queued call to itself
  // would wait forever.
  if (QThread::currentThread() != worker_) {
    show();
    return;
  }
  // Capturing by reference works because the worker stays blocked here until the lambda has
  // finished, which also means AskYesNo has its answer when Relay returns.
  QMetaObject::invokeMethod(
      &windowThread_,
      [&] {
        boxOpen_ = true;
        show();
        boxOpen_ = false;
      },
      Qt::BlockingQueuedConnection);
}

void WorkerBoxRelay::ShowMessage(const std::string& text) {
  Relay([&] { sink_.ShowMessage(text); });
}

void WorkerBoxRelay::WarningBox(const std::string& text) {
  Relay([&] { sink_.WarningBox(text); });
}

void WorkerBoxRelay::ErrorBox(const std::string& text, const std::string& caption) {
  Relay([&] { sink_.ErrorBox(text, caption); });
}

bool WorkerBoxRelay::AskYesNo(const std::string& text, const std::string& caption) {
  bool yes = false;
  Relay([&] { yes = sink_.AskYesNo(text, caption); });
  return yes;
}

void WorkerBoxRelay::InformationBox(const std::string& text, const std::string& caption) {
  Relay([&] { sink_.InformationBox(text, caption); });
}

}  // namespace mainwindow
