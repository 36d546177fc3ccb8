// The file list text window: a snapshot of the folder's names that the user may edit and
// print.
#include "mainwindow/text_info_win.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenuBar>
#include <QPageLayout>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QShortcut>
#include <optional>

#include "mainwindow/text_info_print.h"
#include "platform/drive_map.h"
#include "platform/message_sink.h"

// Shows a folder's names in an editable text window and prints whatever the text then holds.
// ShowFileListText creates the window, keeps it in TextInfoWin and fills Memo with the folder, a
// blank line and the captions; the menu action reads Memo back, so edits reach the paper. A print
// job goes to a preset PDF file, else to the default printer, else to a PDF file the user picks.
// The preset path and the chooser are shared by the whole program, and closing the window empties
// TextInfoWin.
TTextInfoWin* TextInfoWin = nullptr;

namespace {

// Built on the first call, so it is ready whatever the order in which the program's statics start;
// the reference lets PrintToPdfFile write what DruckenClick reads.
QString& PdfFileForPrinting() {
  static QString path;
  return path;
}

std::function<QString(const QString&)>& PdfFileChooser() {
  static std::function<QString(const QString&)> chooser;
  return chooser;
}

void ShowPrintFailure(const QString& reason) {
  platform::Messages().WarningBox(
      ("Die Dateiliste wurde nicht gedruckt.\r" + reason).toStdString());
}

}  // namespace

TTextInfoWin::TTextInfoWin(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("TextInfoWin"));
  setWindowTitle(QStringLiteral("TextInfo-Fenster"));
  setAttribute(Qt::WA_DeleteOnClose);
  // Closing the main window ends the program even while this window is open.
  setAttribute(Qt::WA_QuitOnClose, false);
  QFont windowFont = font();
  windowFont.setPixelSize(11);
  setFont(windowFont);

  Memo = new QPlainTextEdit(this);
  Memo->setObjectName(QStringLiteral("Memo"));
  QFont memoFont(QStringLiteral("Arial"));
  memoFont.setStyleHint(QFont::SansSerif);
  memoFont.setPixelSize(12);
  Memo->setFont(memoFont);
  Memo->setPlainText(QStringLiteral("Memo1"));
  // A scroll area paints its text on the viewport, so the paint events that drive FormPaint arrive
  // there and not at Memo itself.
  Memo->viewport()->installEventFilter(this);
  setCentralWidget(Memo);

  Dateiliste = menuBar()->addMenu(QStringLiteral("&Dateiliste"));
  Dateiliste->setObjectName(QStringLiteral("Dateiliste"));
  Drucken = Dateiliste->addAction(QStringLiteral("&drucken"));
  Drucken->setObjectName(QStringLiteral("Drucken"));
  connect(Drucken, &QAction::triggered, this, &TTextInfoWin::DruckenClick);
  // Escape closes the list as it closes a dialog, also while the text has focus.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);

  resize(319, 460 + menuBar()->sizeHint().height());
  move(903, 110);
}

void TTextInfoWin::PrintToPdfFile(const QString& path) {
  PdfFileForPrinting() = path;
}

void TTextInfoWin::ChoosePdfFileWith(std::function<QString(const QString&)> chooser) {
  PdfFileChooser() = std::move(chooser);
}

QString TTextInfoWin::AskForPdfFile() {
  if (!platform::Messages().AskYesNo("Es ist kein Standarddrucker eingerichtet.\r"
                                     "Die Dateiliste stattdessen als PDF-Datei speichern?",
                                     "Drucken"))
    return {};
  // Beside the listed files, where the list belongs; home when that folder is gone.
  QDir start = QDir::home();
  if (const std::optional<std::string> folder = platform::ToNativePath(listedFolder_);
      folder && !listedFolder_.empty()) {
    const QDir listed(QFile::decodeName(QByteArray::fromStdString(*folder)));
    if (listed.exists()) start = listed;
  }
  const QString suggested = start.filePath(QStringLiteral("Dateiliste.pdf"));
  // The chooser's answer is taken as it is; the default suffix below is added by the dialog alone.
  if (PdfFileChooser()) return PdfFileChooser()(suggested);
  QFileDialog dialog(this, QStringLiteral("Dateiliste als PDF-Datei speichern"), suggested,
                     QStringLiteral("PDF-Dateien (*.pdf)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("pdf"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

void TTextInfoWin::SetListedFolder(const std::string& programFolder) {
  listedFolder_ = programFolder;
}

void TTextInfoWin::DruckenClick() {
  // The folder and the blank line make two blocks, so a single caption gives three and prints. The
  // count is taken at the click and follows the user's edits.
  if (Memo->document()->blockCount() <= 2) return;
  QPrinter printer(QPrinter::HighResolution);
  QString pdfFile = PdfFileForPrinting();
  if (pdfFile.isEmpty()) {
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    if (defaultPrinter.isNull()) {
      pdfFile = AskForPdfFile();
      if (pdfFile.isEmpty()) return;
    } else {
      printer.setPrinterName(defaultPrinter.printerName());
    }
  }
  if (!pdfFile.isEmpty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {}));
  }
  // toPlainText breaks between blocks, not where the window wraps a long line, so a wrapped name
  // stays one entry.
  const QStringList lines = Memo->toPlainText().split(QLatin1Char('\n'));
  const QString failure = pdfFile.isEmpty() ? mainwindow::PrintLines(printer, lines)
                                            : mainwindow::PrintLinesToPdf(printer, pdfFile, lines);
  if (!failure.isEmpty()) ShowPrintFailure(failure);
}

void TTextInfoWin::closeEvent(QCloseEvent* event) {
  // Qt deletes a WA_DeleteOnClose window later, from the event loop. Emptying the pointer already
  // here lets ShowFileListText open a new window at once and keeps CloseFileListText off the old
  // one.
  if (TextInfoWin == this) TextInfoWin = nullptr;
  QMainWindow::closeEvent(event);
}

bool TTextInfoWin::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Memo->viewport() && event->type() == QEvent::Paint) FormPaint();
  // The base's answer lets the paint go on to the viewport; returning true would leave the text
  // undrawn.
  return QMainWindow::eventFilter(watched, event);
}

void TTextInfoWin::FormPaint() {
  // An empty folder leaves nothing to print; the menu stays off for this window.
  if (Memo->document()->blockCount() < 3) Dateiliste->menuAction()->setEnabled(false);
}

void ShowFileListText(const std::string& currentFolder, const std::vector<std::string>& captions) {
  if (TextInfoWin != nullptr) return;
  TextInfoWin = new TTextInfoWin();
  TextInfoWin->SetListedFolder(currentFolder);
  TextInfoWin->show();
  QStringList lines;
  lines.reserve(static_cast<int>(captions.size()) + 2);
  // The block counts in DruckenClick and FormPaint allow for these two lines: three captions give
  // five blocks, none gives two.
  lines << QString::fromStdString(currentFolder) << QString();
  for (const std::string& caption : captions) lines << QString::fromStdString(caption);
  TextInfoWin->Memo->setPlainText(lines.join(QLatin1Char('\n')));
}

void CloseFileListText() {
  if (TextInfoWin != nullptr) TextInfoWin->close();
}
