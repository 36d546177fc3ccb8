// xdg-email reports a missing mail program only through its exit status and its error
// output, so the program is watched until it ends instead of being let go at its start.
// A mail program it starts may run on for as long as the user writes; nothing waits for
// that, and nothing ends it.
#include "mainwindow/mail_attachment.h"

#include <QProcess>

#include "platform/message_sink.h"

namespace mainwindow {

namespace {

std::string WhereTheFileLies(const std::string& nativePath) {
  return "\rDie Datei liegt hier:\r" + nativePath;
}

}  // namespace

void MailFileAsAttachment(const std::string& nativePath) {
  // Without a parent: closing the window must not end a mail program still being written in.
  auto* process = new QProcess();
  process->setProcessChannelMode(QProcess::SeparateChannels);
  process->setStandardOutputFile(QProcess::nullDevice());
  QObject::connect(process, &QProcess::errorOccurred, process,
                   [process, nativePath](QProcess::ProcessError error) {
                     if (error != QProcess::FailedToStart) return;
                     platform::Messages().ShowMessage(
                         "Es wurde kein E-Mail-Programm gefunden (xdg-email fehlt)." +
                         WhereTheFileLies(nativePath));
                     process->deleteLater();
                   });
  QObject::connect(
      process, &QProcess::finished, process,
      [process, nativePath](int exitCode, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || exitCode != 0) {
          const QString reason = QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
          platform::Messages().ShowMessage(
              "Die E-Mail konnte nicht angelegt werden: vermutlich ist kein E-Mail-Programm "
              "eingerichtet." +
              (reason.isEmpty() ? std::string() : "\r(" + reason.toStdString() + ")") +
              WhereTheFileLies(nativePath));
        }
        process->deleteLater();
      });
  process->start(QStringLiteral("xdg-email"),
                 {QStringLiteral("--attach"), QString::fromStdString(nativePath)});
}

}  // namespace mainwindow
