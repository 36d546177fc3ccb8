// Boxes that an edit raises on its worker thread, shown by the window's thread as if the
// edit ran there: the worker waits for each box, and for the answer to each question.
#pragma once

#include <QObject>
#include <atomic>
#include <string>

#include "platform/message_sink.h"

class QThread;

namespace mainwindow {

class WorkerBoxRelay : public platform::MessageSink {
 public:
  // Stands in for the sink in use while it lives, on behalf of boxes from `worker`; boxes
  // from any other thread go straight on to that sink. Made on the window's thread.
  explicit WorkerBoxRelay(const QThread* worker);
  ~WorkerBoxRelay() override;
  WorkerBoxRelay(const WorkerBoxRelay&) = delete;
  WorkerBoxRelay& operator=(const WorkerBoxRelay&) = delete;

  void ShowMessage(const std::string& text) override;
  void WarningBox(const std::string& text) override;
  void ErrorBox(const std::string& text, const std::string& caption) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  void InformationBox(const std::string& text, const std::string& caption) override;

  // A box of the worker is open on the window's thread now.
  bool BoxOpen() const { return boxOpen_.load(); }

 private:
  template <typename Show>
  void Relay(Show show);

  platform::MessageSink& sink_;
  const QThread* worker_;
  QObject windowThread_;  // the queued calls' receiver, living on the window's thread
  std::atomic<bool> boxOpen_{false};
};

}  // namespace mainwindow
