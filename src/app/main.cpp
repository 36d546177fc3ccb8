// Program start: the application object with its exception handler, the back ends (the
// message sink, the sound service, the recorder's sound-card devices), and the main
// window; closing the main window ends the program. Every back end is installed here and
// nowhere else: the windows and the engine only use what they find installed.
#include "app/qt_message_sink.h"
#include "app/sonivue_application.h"
#include "mainwindow/main_window.h"
#include "sound/pulse_sound_service.h"
#include "sound/pulse_wave_devices.h"
#include "wavefile/debug_mode.h"

int main(int argc, char* argv[]) {
  DebugMode = false;
  // Qt 6 always scales windows to the screen's pixel density; nothing to switch on.
  app::SonivueApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Sonivue"));
  QApplication::setDesktopFileName(QStringLiteral("sonivue"));
  QApplication::setWindowIcon(
      QIcon::fromTheme(QStringLiteral("sonivue"), QIcon(QStringLiteral(":/sonivue.svg"))));
  app::QtMessageSink messageSink;
  platform::InstallMessageSink(&messageSink);
  sound::PulseSoundService soundService;
  sound::InstallSoundService(&soundService);
  sound::InstallWaveDevices(&sound::PulseWaveDevices());

  int exitCode = 0;
  {
    TMainWindow window;
    application.SetExceptionHandler(
        [&window](const std::string& message) { window.GlobalExceptionHandler(message); });
    // The properties and text windows have no owner; they must not keep the program alive.
    QObject::connect(&window, &TMainWindow::closed, &application, &QApplication::quit,
                     Qt::QueuedConnection);
    window.show();
    exitCode = application.exec();
    application.SetExceptionHandler(nullptr);
  }
  sound::InstallWaveDevices(nullptr);
  sound::InstallSoundService(nullptr);
  platform::InstallMessageSink(nullptr);
  return exitCode;
}
