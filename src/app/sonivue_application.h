// The application object: it speaks German in Qt's own texts too (the standard buttons
// of every box), catches every exception that escapes an event handler, shows it
// through the installed handler, and lets the program go on.
#pragma once

#include <QApplication>
#include <QTranslator>
#include <functional>
#include <string>

namespace app {

class SonivueApplication : public QApplication {
 public:
  using ExceptionHandler = std::function<void(const std::string& message)>;

  SonivueApplication(int& argc, char** argv);

  // Until a handler is installed, the global error box is shown directly.
  void SetExceptionHandler(ExceptionHandler handler);
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  void Report(const std::string& message);

  ExceptionHandler handler_;
  QTranslator qtTexts_;
};

// The box every escaped exception ends in: the fixed text, the exception's message as
// its caption.
void ShowGlobalErrorBox(const std::string& message);

}  // namespace app
