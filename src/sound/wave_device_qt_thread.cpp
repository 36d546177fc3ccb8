// The worker thread of the Qt input devices.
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

QThread*& Shared() {
  static QThread* thread = nullptr;
  return thread;
}

void EndThread() {
  QThread*& thread = Shared();
  if (!thread) return;
  thread->quit();
  thread->wait();
  delete thread;
  thread = nullptr;
}

QThread* SharedThread() {
  QThread*& thread = Shared();
  if (!thread) {
    qAddPostRoutine(EndThread);
    thread = StartThread("sound input");
  }
  return thread;
}

}  // namespace

DeviceThread::DeviceThread() : thread_(SharedThread()), context_(std::make_unique<QObject>()) {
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
