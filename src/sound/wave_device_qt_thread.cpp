// The worker thread of one Qt device.
#include "sound/wave_device_qt_thread.h"

#include <QMetaObject>

namespace sound {

DeviceThread::DeviceThread() : context_(std::make_unique<QObject>()) {
  thread_.setObjectName("sound device");
  context_->moveToThread(&thread_);
  thread_.start(QThread::TimeCriticalPriority);
}

DeviceThread::~DeviceThread() {
  thread_.quit();
  thread_.wait();
}

void DeviceThread::Run(const std::function<void()>& call) {
  Q_ASSERT(QThread::currentThread() != &thread_);
  QMetaObject::invokeMethod(context_.get(), call, Qt::BlockingQueuedConnection);
}

}  // namespace sound
