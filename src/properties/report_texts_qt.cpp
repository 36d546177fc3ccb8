// Report texts as Qt strings.
#include "properties/report_texts_qt.h"

QString MemoText(const std::string& text) {
  QString shown = ReportText(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QChar('\r'), QChar('\n'));
  return shown;
}
