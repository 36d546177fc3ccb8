// Prints the file list page by page onto a QPrinter.
#include "mainwindow/text_info_print.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "platform/error_text.h"
#include "platform/io_status.h"

namespace mainwindow {

// Lays out lines in units of 1/300 inch and converts to device pixels only for drawing. PrintLines
// takes its spacing and page breaks from LineStep and LinesPerPage; PrintLinesToPdf runs it on a
// draft file and then renames that. Both return a message for the user, empty on success.
int LineStep(double lineSpacing) {
  return std::max(kPrintLineStep, static_cast<int>(std::ceil(lineSpacing)));
}

int LinesPerPage(double pageHeight, double lineHeight, int step) {
  // Room left below the first line: height 3300 with lines of 44, 44 apart, leaves 3156, so 71
  // more lines fit, 72 in all.
  const double room = pageHeight - kPrintTop - lineHeight;
  // Never 0, since PrintLines divides by the result.
  if (room < 0) return 1;
  return static_cast<int>(std::floor(room / step)) + 1;
}

QString PrintLines(QPrinter& printer, const QStringList& lines) {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);  // a monospace face where Courier New is missing
  font.setPointSize(11);

  QPainter painter;
  if (!painter.begin(&printer))
    return QStringLiteral("Der Drucker \"%1\" nimmt keinen Auftrag an.")
        .arg(printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName());
  painter.setFont(font);
  // Device pixels per printer pixel.
  const double scale = printer.resolution() / kPrinterPixelsPerInch;
  // Measured for the printer, so in device pixels; dividing by scale gives layout units.
  const QFontMetricsF metrics(painter.font(), &printer);
  const double pageHeight = printer.pageLayout().paintRectPixels(printer.resolution()).height();
  const int step = LineStep(metrics.lineSpacing() / scale);
  const int perPage = LinesPerPage(pageHeight / scale, metrics.height() / scale, step);

  for (int i = 0; i < lines.size(); ++i) {
    const int onPage = i % perPage;
    // begin() has already opened the first page, hence i > 0.
    if (i > 0 && onPage == 0 && !printer.newPage()) {
      painter.end();
      return QStringLiteral("Der Drucker hat keine neue Seite begonnen.");
    }
    // The position is the top-left corner of the line; Qt places text by its baseline.
    const double top = (kPrintTop + step * onPage) * scale;
    painter.drawText(QPointF(kPrintLeft * scale, top + metrics.ascent()), lines[i]);
  }
  // The job is closed before the state is read, so errors raised on finishing count too.
  if (!painter.end() || printer.printerState() == QPrinter::Error)
    return QStringLiteral("Der Druckauftrag ist fehlgeschlagen.");
  return {};
}

QString PrintLinesToPdf(QPrinter& printer, const QString& path, const QStringList& lines) {
  const QString where = QFileInfo(path).absolutePath();
  // Beside the target, so the rename stays on one file system; the folder and a leftover draft are
  // removed on return.
  QTemporaryDir folder(where + QStringLiteral("/.Dateiliste-XXXXXX"));
  if (!folder.isValid()) {
    const int code =
        QFileInfo(where).isDir() ? platform::kErrAccessDenied : platform::kErrPathNotFound;
    return QStringLiteral("Die PDF-Datei \"%1\" kann nicht angelegt werden: %2")
        .arg(path, QString::fromStdString(platform::SysErrorSentence(code)));
  }
  const QString draft = folder.filePath(QStringLiteral("Dateiliste.pdf"));
  printer.setOutputFileName(draft);
  QString failure = PrintLines(printer, lines);
  // Restored on failure as well, so the caller's printer does not keep the draft's name.
  printer.setOutputFileName(path);
  // PrintLines may name the draft in its message; the user should see the chosen path.
  if (!failure.isEmpty()) return failure.replace(draft, path);
  // QFile::rename would refuse an existing target.
  if (std::rename(QFile::encodeName(draft).constData(), QFile::encodeName(path).constData()) != 0)
    return QStringLiteral("Die PDF-Datei \"%1\" kann nicht gespeichert werden: %2")
        .arg(path,
             QString::fromStdString(platform::SysErrorSentence(platform::ErrorFromErrno(errno))));
  return {};
}

}  // namespace mainwindow
