// Program start: the application object, the message sink, and the main window.
#include <QApplication>
#include <QMainWindow>

#include "app/qt_message_sink.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Sonivue"));
  app::QtMessageSink messageSink;
  platform::InstallMessageSink(&messageSink);

  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Sonivue"));
  window.resize(800, 600);
  window.show();
  const int exitCode = application.exec();
  platform::InstallMessageSink(nullptr);
  return exitCode;
}
