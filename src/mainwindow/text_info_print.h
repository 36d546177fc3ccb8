// Prints the text window's lines: Courier New 11 pt, one line every 44 printer pixels, or
// the font's own line spacing where the face the system puts in its place is taller.
#pragma once

#include <QString>
#include <QStringList>

class QPrinter;

namespace mainwindow {

// Printer pixels are 1/300 inch, whatever the printer's real resolution: at 300 dpi a
// 44-pixel step is one 11-point line, so the layout reads the same on every printer.
inline constexpr double kPrinterPixelsPerInch = 300.0;
inline constexpr int kPrintLeft = 100;
inline constexpr int kPrintTop = 100;
inline constexpr int kPrintLineStep = 44;

// The step from line to line, in printer pixels, for a font whose lines are
// `lineSpacing` printer pixels apart: never less than the font needs, or the next line
// would stand on the descenders and underscores of this one.
int LineStep(double lineSpacing);

// How many lines of `lineHeight` printer pixels, `step` apart, stand on a page
// `pageHeight` printer pixels high, from the top position on; at least one, so that every
// line is printed.
int LinesPerPage(double pageHeight, double lineHeight, int step);

// Prints every line, each page holding as many as fit, at the same positions on every
// page. Returns an empty text on success, otherwise why the job failed.
QString PrintLines(QPrinter& printer, const QStringList& lines);
// Prints every line into the PDF file `path`, as PrintLines does. The file is written in a
// folder of this user's alone beside it and then moved to its name: a link at the name is
// replaced, never followed, and a failed job leaves no half-written file.
QString PrintLinesToPdf(QPrinter& printer, const QString& path, const QStringList& lines);

}  // namespace mainwindow
