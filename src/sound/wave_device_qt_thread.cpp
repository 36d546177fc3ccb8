// The worker threads of the Qt devices.
#include "sound/wave_device_qt_thread.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace sound {

namespace {

QThread* StartThread(const char* name) {
  auto* thread = new QThread;  // ended with the application, below
  thread->setObjectName(name);
  thread->start(QThread::TimeCriticalPriority);
  return thread;
}

QThread*& Shared(DeviceThread::Kind kind) {
  static QThread* input = nullptr;
  static QThread* output = nullptr;
  return kind == DeviceThread::Kind::Input ? input : output;
}

void EndThreads() {
  for (const auto kind : {DeviceThread::Kind::Input, DeviceThread::Kind::Output}) {
    QThread*& thread = Shared(kind);
    if (!thread) continue;
    thread->quit();
    thread->wait();
    delete thread;
    thread = nullptr;
  }
}

QThread* ThreadFor(DeviceThread::Kind kind) {
  QThread*& thread = Shared(kind);
  if (!thread) {
    if (!Shared(DeviceThread::Kind::Input) && !Shared(DeviceThread::Kind::Output))
      qAddPostRoutine(EndThreads);
    thread = StartThread(kind == DeviceThread::Kind::Input ? "sound input" : "sound output");
  }
  return thread;
}

}  // namespace

DeviceThread::DeviceThread(Kind kind)
    : thread_(ThreadFor(kind)), context_(std::make_unique<QObject>()) {
  context_->moveToThread(thread_);
}

DeviceThread::~DeviceThread() {
  // Deleted on its own thread, after whatever that thread still has to do for it.
  context_.release()->deleteLater();
}

void DeviceThread::Run(const std::function<void()>& call) {
  Q_ASSERT(QThread::currentThread() != thread_);
  QMetaObject::invokeMethod(context_.get(), call, Qt::BlockingQueuedConnection);
}

}  // namespace sound
