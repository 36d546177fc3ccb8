// Exceptions that escape a handler end here instead of ending the program.
#include "app/sonivue_application.h"

#include <exception>

#include "platform/message_sink.h"

namespace app {

SonivueApplication::SonivueApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void SonivueApplication::SetExceptionHandler(ExceptionHandler handler) {
  handler_ = std::move(handler);
}

bool SonivueApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    Report(error.what());
  } catch (...) {
    Report("Unbekannte Ausnahme");
  }
  return false;
}

void SonivueApplication::Report(const std::string& message) {
  if (handler_)
    handler_(message);
  else
    ShowGlobalErrorBox(message);
}

void ShowGlobalErrorBox(const std::string& message) {
  platform::Messages().ErrorBox("Ein Fehler ist aufgetreten.\rBitte beenden Sie diese Anwendung.",
                                message);
}

}  // namespace app
