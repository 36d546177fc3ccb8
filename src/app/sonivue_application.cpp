// Exceptions that escape a handler end here instead of ending the program.
#include "app/sonivue_application.h"

#include <QLibraryInfo>
#include <exception>

#include "platform/message_sink.h"

namespace app {

SonivueApplication::SonivueApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // German whatever the user's locale says: every text of the program is German, and an
  // English "Cancel" beside it would only confuse.
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (qtTexts_.load(QStringLiteral("qtbase_de"), folder))
    installTranslator(&qtTexts_);
  else
    qWarning("Qt's German texts (qtbase_de) are missing in %s", qPrintable(folder));
}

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
