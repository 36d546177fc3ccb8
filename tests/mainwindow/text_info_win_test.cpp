// The file list text window: its lines, its single instance, its menu, and a print into a
// PDF file whose text positions pdftotext reads back.
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "mainwindow/text_info_win.h"
#include "platform/drive_map.h"
#include "support/recording_sink.h"

namespace {

// Drives the file list window through its open and close functions and its print command, then
// compares the memo's text, the recorded message boxes and the PDF files left on disk. Printed
// output is checked by running pdftotext and turning its page and word elements into PrintedWord
// entries. The tests share the global window pointer, the PDF path, the function that replaces the
// save dialog and the test drives, which cleanup resets between tests.
struct PrintedWord {
  int page;
  double xMin;
  double yMin;
  double yMax;
  QString text;
};

// Stays at zero pages and no words when pdftotext fails, so a caller's word count fails too. Only
// the last page's height is kept, which suits pages of one size.
struct PrintedPdf {
  double pageHeight = 0;
  int pages = 0;
  QList<PrintedWord> words;
};

// Reads the words of a PDF with their boxes, in points from the page's top-left corner.
PrintedPdf ReadWordBoxes(const QString& pdfFile) {
  PrintedPdf pdf;
  QProcess pdftotext;
  pdftotext.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-bbox"), pdfFile, QStringLiteral("-")});
  if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0) return pdf;
  const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
  // One pattern matches either element, in document order: a page fills captures 1 and 2, a word
  // captures 3 to 6. An entity in a word would stay undecoded.
  static const QRegularExpression element(
      QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|"
                     "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" "
                     "yMax=\"([\\d.]+)\">([^<]*)</word>"));
  for (auto it = element.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    // Capture 1 is empty for a word. A page element comes before its words, so counting it first
    // gives the words of the first page the number 1.
    if (!m.captured(1).isEmpty()) {
      ++pdf.pages;
      pdf.pageHeight = m.captured(2).toDouble();
    } else {
      pdf.words.append({pdf.pages, m.captured(3).toDouble(), m.captured(4).toDouble(),
                        m.captured(5).toDouble(), m.captured(6)});
    }
  }
  return pdf;
}

std::vector<std::string> WaveNames(int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i)
    names.push_back(QString::asprintf("take_%03d.wav", i).toStdString());
  return names;
}

void Repaint(TTextInfoWin* window) {
  // Callers look at the menu's state after a paint, so this waits for the window and then paints
  // at once rather than queuing an update.
  QVERIFY(QTest::qWaitForWindowExposed(window));
  window->Memo->viewport()->repaint();
}

}  // namespace

// Qt Test runs each private slot as a test, except cleanup, which it calls after each of them,
// also after a failed one.
class TextInfoWinTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() {
    // The window goes first, and its pointer must be empty before the next test, because opening
    // while one is shown does nothing.
    CloseFileListText();
    QTRY_VERIFY(TextInfoWin == nullptr);
    TTextInfoWin::PrintToPdfFile({});
    TTextInfoWin::ChoosePdfFileWith({});
    platform::ClearTestDrives();
  }

  void listsFolderEmptyLineAndNames() {
    ShowFileListText("/daten/klang/", WaveNames(3));
    QVERIFY(TextInfoWin != nullptr);
    QVERIFY(TextInfoWin->isVisible());
    QCOMPARE(TextInfoWin->windowTitle(), QStringLiteral("TextInfo-Fenster"));
    QCOMPARE(TextInfoWin->Memo->toPlainText(),
             QStringLiteral("/daten/klang/\n\ntake_001.wav\ntake_002.wav\ntake_003.wav"));
    Repaint(TextInfoWin);
    QVERIFY(TextInfoWin->Dateiliste->menuAction()->isEnabled());
    QCOMPARE(TextInfoWin->Drucken->text(), QStringLiteral("&drucken"));
  }

  void secondOpenWhileShownDoesNothing() {
    ShowFileListText("/a/", WaveNames(2));
    // Turns null by itself when the window object is deleted, which tells deletion apart from the
    // mere emptying of TextInfoWin.
    QPointer<TTextInfoWin> first = TextInfoWin;
    ShowFileListText("/b/", WaveNames(5));
    QCOMPARE(TextInfoWin, first.data());
    // Folder line, empty line and the two names of the first call; the second call would have made
    // seven.
    QCOMPARE(TextInfoWin->Memo->document()->blockCount(), 4);

    TextInfoWin->close();
    // The variable is empty as soon as close returns, while the object may go later in the event
    // loop, hence the waiting check below.
    QVERIFY(TextInfoWin == nullptr);
    QTRY_VERIFY(first.isNull());  // nothing of the closed window stays behind
    ShowFileListText("/b/", WaveNames(5));
    QVERIFY(TextInfoWin != nullptr);
    QCOMPARE(TextInfoWin->Memo->document()->blockCount(), 7);
    QVERIFY(TextInfoWin->Memo->toPlainText().startsWith(QStringLiteral("/b/\n")));
  }

  void closeFromTheMainWindowEmptiesTheVariable() {
    CloseFileListText();  // none open: nothing happens
    ShowFileListText("/a/", WaveNames(1));
    CloseFileListText();
    QVERIFY(TextInfoWin == nullptr);
  }

  void emptyFolderDisablesPrinting() {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    // Gives a print somewhere to go, so that the missing file below proves that none was made.
    TTextInfoWin::PrintToPdfFile(pdf);
    ShowFileListText("/leer/", {});
    QCOMPARE(TextInfoWin->Memo->document()->blockCount(), 2);
    Repaint(TextInfoWin);
    QVERIFY(!TextInfoWin->Dateiliste->menuAction()->isEnabled());
    // Called directly, past the disabled menu: the handler itself must refuse a list without
    // names.
    TextInfoWin->DruckenClick();
    QVERIFY(!QFile::exists(pdf));

    // Later text does not switch the menu on again.
    TextInfoWin->Memo->setPlainText(QStringLiteral("a\nb\nc\nd"));
    Repaint(TextInfoWin);
    QVERIFY(!TextInfoWin->Dateiliste->menuAction()->isEnabled());
  }

  void printsEveryLineAtFixedPositionsOverSeveralPages() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
      QFAIL("pdftotext (poppler-utils) is missing; scripts/setup installs it");
    QTemporaryDir dir;
    const QString pdfFile = dir.filePath(QStringLiteral("list.pdf"));
    TTextInfoWin::PrintToPdfFile(pdfFile);
    platform::RecordingSink sink;
    ShowFileListText("/daten/klang/", WaveNames(198));
    TextInfoWin->Drucken->trigger();
    QVERIFY(sink.Boxes().empty());

    const PrintedPdf pdf = ReadWordBoxes(pdfFile);
    QCOMPARE(pdf.words.size(), 199);  // the empty second line prints nothing
    QVERIFY2(pdf.pages >= 2, qPrintable(QString::number(pdf.pages)));
    QCOMPARE(pdf.words.first().text, QStringLiteral("/daten/klang/"));

    // A printer pixel is 1/300 inch: x = 100 is 24 pt, each line at least 44 pixels
    // = 10.56 pt lower, and as much lower as the font's lines need: the boxes of two lines
    // never overlap, or the next line would cover this one's underscores.
    const double firstTop = pdf.words.first().yMin;
    QVERIFY2(std::abs(firstTop - 24) < 3, qPrintable(QString::number(firstTop)));
    const double step = (pdf.words[1].yMin - firstTop) / 2;
    QVERIFY2(step >= 44 * 72.0 / 300 - 0.01, qPrintable(QString::number(step)));
    for (int i = 1; i < pdf.words.size(); ++i)
      if (pdf.words[i].page == pdf.words[i - 1].page)
        QVERIFY2(pdf.words[i - 1].yMax <= pdf.words[i].yMin + 0.01,
                 qPrintable(pdf.words[i - 1].text + " and " + pdf.words[i].text));
    int line = 0;  // index into the memo's lines
    int onPage = 0;
    int page = 1;
    int linesOnFirstPage = 0;
    for (const PrintedWord& word : pdf.words) {
      if (line == 1) line = 2;  // the empty line holds its place but shows no word
      if (word.page != page) {
        QCOMPARE(word.page, page + 1);
        if (page == 1) linesOnFirstPage = onPage;
        page = word.page;
        onPage = 0;
      }
      const QString expected = line == 0 ? QStringLiteral("/daten/klang/")
                                         : QString::asprintf("take_%03d.wav", line - 1);
      QCOMPARE(word.text, expected);
      QVERIFY2(std::abs(word.xMin - 24) < 0.5, qPrintable(expected));
      QVERIFY2(std::abs(word.yMin - (firstTop + step * onPage)) < 0.1, qPrintable(expected));
      QVERIFY2(word.yMax <= pdf.pageHeight, qPrintable(expected));
      ++line;
      ++onPage;
      // The empty line takes a position on the page: after the folder line onPage goes from 1 to
      // 2, so take_001.wav is expected two steps below the top line.
      if (line == 1) ++onPage;
    }
    QCOMPARE(page, pdf.pages);
    // A page is filled before the next begins: one more line would cross its bottom edge.
    const PrintedWord& lastOnFirst = pdf.words[linesOnFirstPage - 2];
    // linesOnFirstPage includes the empty line, which has no word: 60 lines would be 59 words, the
    // last at index 58, hence the minus 2.
    QCOMPARE(lastOnFirst.page, 1);
    QVERIFY(lastOnFirst.yMax + step > pdf.pageHeight);
  }

  void failedPrintJobSaysSo() {
    platform::RecordingSink sink;
    TTextInfoWin::PrintToPdfFile(QStringLiteral("/nonexistent-folder/list.pdf"));
    ShowFileListText("/daten/", WaveNames(3));
    TextInfoWin->DruckenClick();
    const auto boxes = sink.Boxes();
    QCOMPARE(boxes.size(), std::size_t{1});
    QCOMPARE(boxes[0].kind, platform::BoxKind::Warning);
    QVERIFY(QString::fromStdString(boxes[0].text)
                .startsWith(QStringLiteral("Die Dateiliste wurde nicht gedruckt.\r")));
  }

  // A link at the PDF's name, also one that leads nowhere, is replaced by the PDF itself:
  // nothing is written where it leads, and nothing is left beside the file.
  void aLinkAtThePdfsNameIsReplacedNeverFollowed() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
      QFAIL("pdftotext (poppler-utils) is missing; scripts/setup installs it");
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString pdfFile = dir.filePath(QStringLiteral("list.pdf"));
    const QString target = elsewhere.filePath(QStringLiteral("list.pdf"));
    // The link leads to a file that does not exist, so a writer that followed it would create the
    // target.
    QVERIFY(QFile::link(target, pdfFile));
    TTextInfoWin::PrintToPdfFile(pdfFile);
    platform::RecordingSink sink;
    ShowFileListText("/daten/", WaveNames(3));
    TextInfoWin->DruckenClick();
    QVERIFY(sink.Boxes().empty());

    QVERIFY(!QFileInfo::exists(target));
    const QFileInfo written(pdfFile);
    // isFile follows links, so this check is the one that tells a plain file from a link to one.
    QVERIFY(!written.isSymLink());
    QVERIFY(written.isFile());
    QCOMPARE(ReadWordBoxes(pdfFile).words.size(), 4);
    // Hidden entries are listed too, so a leftover temporary file would show.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("list.pdf")});
  }

  void missingPrinterOffersToSaveAPdfInstead() {
    if (!QPrinterInfo::defaultPrinter().isNull())
      QSKIP("a default printer is set up here; this test would print on it");
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
      QFAIL("pdftotext (poppler-utils) is missing; scripts/setup installs it");
    QTemporaryDir dir;
    const QString pdfFile = dir.filePath(QStringLiteral("liste.pdf"));
    QStringList suggestions;
    QString answer = pdfFile;
    // Both locals are captured by reference: changing answer steers the next call, and cleanup
    // removes the function before another test could call it.
    TTextInfoWin::ChoosePdfFileWith([&](const QString& suggested) {
      suggestions << suggested;
      return answer;
    });
    platform::RecordingSink sink;
    ShowFileListText("/daten/", WaveNames(3));
    const platform::RecordedBox question{platform::BoxKind::Question,
                                         "Es ist kein Standarddrucker eingerichtet.\r"
                                         "Die Dateiliste stattdessen als PDF-Datei speichern?",
                                         "Drucken"};

    // No: no dialog, no file.
    TextInfoWin->Drucken->trigger();
    // No answer is queued, and the sink's answer then counts as No.
    QCOMPARE(sink.Boxes(), std::vector<platform::RecordedBox>{question});
    QVERIFY(suggestions.isEmpty());
    QVERIFY(!QFile::exists(pdfFile));

    // Cancel in the save dialog: no file, nothing more said.
    answer.clear();
    sink.QueueAnswer(true);
    TextInfoWin->Drucken->trigger();
    QCOMPARE(suggestions.size(), 1);
    QVERIFY(suggestions[0].endsWith(QStringLiteral("/Dateiliste.pdf")));
    QVERIFY(!QFile::exists(pdfFile));
    // The boxes add up over the test: the second is the question again, with no message about the
    // cancelled save.
    QCOMPARE(sink.Boxes().size(), std::size_t{2});

    // Yes and a path: the list as it would have been printed.
    answer = pdfFile;
    sink.QueueAnswer(true);
    TextInfoWin->Drucken->trigger();
    QCOMPARE(sink.Boxes().size(), std::size_t{3});
    const PrintedPdf pdf = ReadWordBoxes(pdfFile);
    QStringList words;
    for (const PrintedWord& word : pdf.words) words << word.text;
    QCOMPARE(words, (QStringList{QStringLiteral("/daten/"), QStringLiteral("take_001.wav"),
                                 QStringLiteral("take_002.wav"), QStringLiteral("take_003.wav")}));
    QVERIFY2(std::abs(pdf.words.first().xMin - 24) < 0.5, "x = 100 printer pixels");
  }

  void theSaveDialogStartsInTheListedFolder() {
    if (!QPrinterInfo::defaultPrinter().isNull())
      QSKIP("a default printer is set up here; this test would print on it");
    QTemporaryDir drive;
    QVERIFY(QDir(drive.path()).mkdir(QStringLiteral("Aufnahmen")));
    // Drive C is the temporary folder, so its Aufnahmen folder exists and Weg does not.
    platform::InstallTestDrives(
        {{'C', drive.path().toStdString(), platform::DriveType::Fixed, "", "ext4", false}});
    struct Case {
      std::string folder;
      QString suggested;
    };
    const Case cases[] = {
        {"C:\\Aufnahmen\\", drive.filePath(QStringLiteral("Aufnahmen/Dateiliste.pdf"))},
        // A folder gone since it was listed: the dialog starts at home.
        {"C:\\Weg\\", QDir::home().filePath(QStringLiteral("Dateiliste.pdf"))},
    };
    for (const Case& c : cases) {
      QStringList suggestions;
      TTextInfoWin::ChoosePdfFileWith([&](const QString& suggested) {
        suggestions << suggested;
        // An empty answer cancels, so only the suggestion is observed and no PDF is written.
        return QString();
      });
      platform::RecordingSink sink;
      sink.QueueAnswer(true);
      ShowFileListText(c.folder, WaveNames(3));
      TextInfoWin->Drucken->trigger();
      QCOMPARE(suggestions, QStringList{c.suggested});
      // A window still open would make the next case's ShowFileListText do nothing.
      CloseFileListText();
    }
  }
};

// The moc include below is needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TextInfoWinTest)
#include "text_info_win_test.moc"
