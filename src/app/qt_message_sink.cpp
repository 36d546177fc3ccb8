// Qt message boxes for the program's messages; "\r" in the program's texts is a line break.
#include "app/qt_message_sink.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

namespace app {

namespace {

QString BoxText(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
      .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

QString ApplicationTitle() {
  return QApplication::applicationName();
}

bool OnUiThread() {
  return QThread::currentThread() == qApp->thread();
}

// Runs `show` on the user-interface thread: at once there, queued from anywhere else.
template <typename Show>
void ShowOnUiThread(Show show) {
  if (OnUiThread())
    show();
  else
    QMetaObject::invokeMethod(qApp, show, Qt::QueuedConnection);
}

}  // namespace

void QtMessageSink::ShowMessage(const std::string& text) {
  ShowOnUiThread([t = BoxText(text)] {
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), t, QMessageBox::Ok);
    box.exec();
  });
}

void QtMessageSink::WarningBox(const std::string& text) {
  ShowOnUiThread([t = BoxText(text)] {
    QMessageBox::warning(nullptr, ApplicationTitle(), t, QMessageBox::Ok);
  });
}

void QtMessageSink::ErrorBox(const std::string& text, const std::string& caption) {
  ShowOnUiThread([t = BoxText(text), c = BoxText(caption)] {
    QMessageBox::critical(nullptr, c, t, QMessageBox::Ok);
  });
}

bool QtMessageSink::AskYesNo(const std::string& text, const std::string& caption) {
  const auto ask = [t = BoxText(text), c = BoxText(caption)] {
    return QMessageBox::question(nullptr, c, t, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
  };
  if (OnUiThread()) return ask();
  bool yes = false;
  QMetaObject::invokeMethod(
      qApp, [&] { yes = ask(); }, Qt::BlockingQueuedConnection);
  return yes;
}

// The program's information box has a caption and an OK button, but no icon.
void QtMessageSink::InformationBox(const std::string& text, const std::string& caption) {
  ShowOnUiThread([t = BoxText(text), c = BoxText(caption)] {
    QMessageBox box(QMessageBox::NoIcon, c, t, QMessageBox::Ok);
    box.exec();
  });
}

}  // namespace app
