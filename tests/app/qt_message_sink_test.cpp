// The Qt message sink: boxes show on the user-interface thread, a box asked for on another
// thread does not block it, questions are answered from there, "\r" breaks lines.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <thread>

#include "app/qt_message_sink.h"

namespace {

// Watches for the modal box, notes what it shows and answers it with `button`.
class BoxWatcher {
 public:
  explicit BoxWatcher(QMessageBox::StandardButton button) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this, button] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      text = box->text();
      title = box->windowTitle();
      icon = box->icon();
      onUiThread = QThread::currentThread() == qApp->thread();
      ++seen;
      if (QAbstractButton* b = box->button(button)) b->click();
    });
    timer_.start();
  }
  QString text;
  QString title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool onUiThread = false;
  int seen = 0;

 private:
  QTimer timer_;
};

}  // namespace

class QtMessageSinkTest : public QObject {
  Q_OBJECT

 private slots:
  void warningFromWorkerThreadDoesNotBlockIt() {
    app::QtMessageSink sink;
    BoxWatcher watcher(QMessageBox::Ok);
    std::thread worker([&] { sink.WarningBox("function X\rBlockRead  (Code 5)"); });
    worker.join();  // would hang if the worker waited for the box: this thread shows it
    QTRY_COMPARE(watcher.seen, 1);
    QCOMPARE(watcher.text, QString("function X\nBlockRead  (Code 5)"));
    QCOMPARE(watcher.icon, QMessageBox::Warning);
    QVERIFY(watcher.onUiThread);
  }

  void questionsAreAnsweredOnAnyThread() {
    app::QtMessageSink sink;
    {
      BoxWatcher yes(QMessageBox::Yes);
      QVERIFY(sink.AskYesNo("Multichannel-Wavefile:C:\\a.wav\rZerlegen?", "Frage"));
      QCOMPARE(yes.title, QString("Frage"));
      QCOMPARE(yes.text, QString("Multichannel-Wavefile:C:\\a.wav\nZerlegen?"));
    }

    std::atomic<bool> answered{false};
    std::atomic<bool> answer{true};
    BoxWatcher no(QMessageBox::No);
    std::thread worker([&] {
      answer = sink.AskYesNo("Weiter?", "Frage");
      answered = true;
    });
    QTRY_VERIFY(answered.load());
    worker.join();
    QVERIFY(!answer.load());
  }

  void captionedBoxesKeepTheirCaptionAndIcon() {
    app::QtMessageSink sink;
    BoxWatcher watcher(QMessageBox::Ok);
    sink.ErrorBox("Bitte beenden Sie diese Anwendung.", "Ein Fehler ist aufgetreten.");
    QCOMPARE(watcher.title, QString("Ein Fehler ist aufgetreten."));
    QCOMPARE(watcher.icon, QMessageBox::Critical);
    sink.InformationBox("Sonivue", "Info");
    QCOMPARE(watcher.title, QString("Info"));
    QCOMPARE(watcher.icon, QMessageBox::NoIcon);
  }
};

QTEST_MAIN(QtMessageSinkTest)
#include "qt_message_sink_test.moc"
