// The long edit's run: the worker thread, the held-back input, the relayed boxes and the
// progress dialog, polled from the window's thread.
#include "mainwindow/long_edit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <memory>

#include "mainwindow/worker_box_relay.h"
#include "wavefile/derived_file.h"

namespace mainwindow {

namespace {

constexpr int kDialogDelayMs = 500;
constexpr int kPollMs = 40;
constexpr int kDialogSteps = 1000;

bool running = false;
std::function<void()> blockHook;

// Holds back the user's input to the windows open when the edit began (the main window, its
// menus, the other windows). Windows opened during the edit, the progress dialog and the
// edit's boxes, take input as always.
class InputHold : public QObject {
 public:
  InputHold() {
    for (QWidget* window : QApplication::topLevelWidgets()) held_.insert(window);
    qApp->installEventFilter(this);
  }
  ~InputHold() override { qApp->removeEventFilter(this); }
  InputHold(const InputHold&) = delete;
  InputHold& operator=(const InputHold&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::ContextMenu:
      case QEvent::Close:
        break;
      case QEvent::Shortcut:
        // A window's actions (the menus' keys) are no widgets; a box's buttons are.
        if (!watched->isWidgetType()) return true;
        break;
      default:
        return false;
    }
    if (!watched->isWidgetType()) return false;
    if (!held_.contains(static_cast<QWidget*>(watched)->window())) return false;
    if (event->type() == QEvent::Close) event->ignore();
    return true;
  }

 private:
  QSet<QWidget*> held_;
};

}  // namespace

bool LongEditRunning() {
  return running;
}

void SetLongEditBlockHookForTests(std::function<void()> hook) {
  blockHook = std::move(hook);
}

int RunLongEdit(QWidget* window, const QString& label, const LongEdit& edit) {
  running = true;
  std::atomic<std::uint64_t> done{0};
  std::atomic<std::uint64_t> total{0};
  std::atomic<bool> cancel{false};
  int result = 0;
  const std::function<void()> hook = blockHook;
  const wavefile::EditProgress progress = [&](std::uint64_t d, std::uint64_t t) {
    total = t;
    done = d;
    if (hook) hook();
    return !cancel.load();
  };
  std::unique_ptr<QThread> worker(QThread::create([&] {
    // A cancelled edit has removed its own outputs; the files they replaced come back.
    ReplacedFiles replaced;
    result = edit(progress);
    if (result == wavefile::kEditCancelled) replaced.PutBack();
  }));
  const InputHold hold;
  WorkerBoxRelay relay(worker.get());

  QEventLoop loop;
  QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
  QPointer<QProgressDialog> dialog;
  QElapsedTimer clock;
  QTimer poll;
  poll.setInterval(kPollMs);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // No dialog while one of the edit's boxes waits for the user.
    if (!dialog && clock.elapsed() >= kDialogDelayMs && !relay.BoxOpen() && !cancel) {
      dialog = new QProgressDialog(label, QStringLiteral("Abbrechen"), 0, kDialogSteps, window);
      dialog->setObjectName(QString::fromLatin1(kEditProgressDialogName));
      dialog->setWindowTitle(QApplication::applicationName());
      dialog->setWindowModality(Qt::WindowModal);
      dialog->setAutoClose(false);
      dialog->setAutoReset(false);
      dialog->setMinimumDuration(0);
      QObject::connect(dialog, &QProgressDialog::canceled, [&] { cancel = true; });
      dialog->show();
    }
    if (dialog && !cancel) {
      const std::uint64_t t = total.load();
      dialog->setValue(t == 0 ? 0 : static_cast<int>(done.load() * kDialogSteps / t));
    }
  });
  clock.start();
  poll.start();
  worker->start();
  loop.exec();
  worker->wait();
  poll.stop();
  delete dialog;
  running = false;
  return result;
}

}  // namespace mainwindow
