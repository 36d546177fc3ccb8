// The properties window on screen (offscreen platform): its pages, what stands where, and
// the single-instance opening and closing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "properties/properties_win.h"
#include "properties/report_texts_qt.h"
#include "report_fixtures.h"
#include "wavefile/reader.h"
#include "wavefile/wave_builder.h"
#include "wavefile/wave_fixture.h"

namespace {

using namespace testing_support;
using namespace std::string_literals;

// Tests put a file image in place with Read, which loads it into the record W, and then call
// ShowPropertiesWin(W). The open window is held in the global PropertiesWin, and there is one at a
// time, so a window left over from an earlier test would be handed out again instead of a new one.
// Controls are found by object name on the overview and mostly by position on the chunk pages.
class PropertiesWindowTest : public WaveTest {
 public:
  // Cleaning up here also covers a test that a failed ASSERT leaves early. Some tests have closed
  // or deleted the window already; the global must be null by then, which makes this delete do
  // nothing.
  ~PropertiesWindowTest() override {
    delete PropertiesWin;
    QApplication::processEvents();
  }

  // A failed ASSERT here returns from Read alone: the calling test goes on with whatever W holds,
  // and is still reported as failed.
  void Read(const std::string& name, const std::string& image) {
    Put(name, image);
    ASSERT_EQ(ReadWaveFile(W), 0);
  }

  // A Broadcast Wave file with cue points, labels, a peak envelope and a sample count.
  void ReadFullFile() {
    // The description has line breaks, so its page shows a grid and not a memo, and fUBITS=A comes
    // out as 65 there. The data chunk stands between LIST and levl to check that the tabs skip it
    // without losing the file order.
    BextFields bext;
    bext.description = "sTitle=Morning take\r\nfUBITS=A\r\n";
    bext.originator = "Sonivue";
    bext.timeReferenceLow = 441000;
    bext.codingHistory = "A=PCM,F=44100,W=16,M=stereo\r\n";
    Read("full.wav",
         RiffImage({{"fmt ", FmtContent(2, 44100, 16)},
                    {"bext", BextContent(bext)},
                    {"cue ", CueContent(2, {{1, 0, "data", 0, 0, 0}, {2, 4, "data", 0, 0, 4}})},
                    {"LIST", "adtl" + SubChunk("labl", U32(1) + "Intro\0"s)},
                    {"data", Samples16(DistinctSamples(16))},
                    {"levl", LevlContent(120, "2026:12:15:10:39:12:000", {10, -10})},
                    {"fact", U32(8)}}));
  }

  static QTabWidget* Pages(TPropertiesWin* win) {
    return win->findChild<QTabWidget*>("PageControl1");
  }
};

QStringList TabCaptions(QTabWidget* pages) {
  QStringList captions;
  for (int i = 0; i < pages->count(); ++i) captions << pages->tabText(i);
  return captions;
}

// Brings the page to the front, as a click on its tab does; only then does it get its size.
QWidget* Open(QTabWidget* pages, int index) {
  pages->setCurrentIndex(index);
  QApplication::processEvents();
  return pages->widget(index);
}

// Looks at direct children because pos() is relative to the parent: a widget nested inside a grid
// or memo could have the same numbers at another place. The type is part of the search, and the
// position must match to the pixel. Without a match the result is null, so callers check it before
// using a control repeatedly.
template <typename T>
T* OnPageAt(QWidget* page, QPoint at) {
  for (T* child : page->findChildren<T*>(Qt::FindDirectChildrenOnly))
    if (child->pos() == at) return child;
  return nullptr;
}

TEST_F(PropertiesWindowTest, ShowsOnePagePerChunkInFileOrderWithTheOverviewActive) {
  ReadFullFile();
  TPropertiesWin* win = ShowPropertiesWin(W);
  ASSERT_EQ(win, PropertiesWin);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(win));

  QTabWidget* pages = Pages(win);
  ASSERT_NE(pages, nullptr);
  // The fmt and data chunks get no tab. The caption "cue " keeps the blank of its four-byte ID.
  EXPECT_EQ(TabCaptions(pages), (QStringList{"Overview", "bext", "cue ", "LIST", "levl", "fact"}));
  EXPECT_EQ(pages->currentIndex(), 0);
  EXPECT_EQ(win->windowTitle(), QString::fromStdString("Eigenschaften von  " + W.FileName));
  EXPECT_EQ(win->findChild<QLineEdit*>("Edit1")->text(), QString::fromStdString(W.FileName));
  EXPECT_EQ(win->findChild<QLabel*>("Label1")->text(), "Stereo 16 Bit");
  EXPECT_EQ(win->findChild<QLabel*>("Label2")->text(), "Sampling-Frequenz  44100 Hz");
  EXPECT_EQ(win->findChild<QLabel*>("Label3")->text(), "default");
  EXPECT_EQ(win->findChild<QLabel*>("Label4")->text(), "wFormatTag = 1");
  // The count of 5 is that of the chunks with a page, so it is one less than the number of tabs.
  EXPECT_TRUE(win->findChild<QPlainTextEdit*>("Memo1")->toPlainText().startsWith(
      "Anzahl der Chunks = \t5\n\nChunk 1\tChunkType = \tbext"));
  // The only thing the window writes into the record.
  EXPECT_EQ(W.CuePointCount, 2u);
}

TEST_F(PropertiesWindowTest, PlacesEachChunksControlsWhereTheDesignPutsThem) {
  ReadFullFile();
  TPropertiesWin* win = ShowPropertiesWin(W);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
  QTabWidget* pages = Pages(win);

  QWidget* bext = Open(pages, 1);
  QLineEdit* header = OnPageAt<QLineEdit>(bext, {8, 8});
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->text(), "BWF-Chunk  (bext)    Länge = 631 Bytes");
  // The field starts at x = 8, so a width of 18 less than the page leaves 10 pixels free on the
  // right at any page width.
  EXPECT_EQ(header->width(), bext->width() - 18);  // anchored to both sides
  QLineEdit* originator = OnPageAt<QLineEdit>(bext, {108, 272});
  ASSERT_NE(originator, nullptr);
  EXPECT_EQ(originator->text(), "Sonivue");
  EXPECT_EQ(originator->size(), QSize(240, 14));
  EXPECT_EQ(OnPageAt<QLineEdit>(bext, {488, 272})->text(), "441000");
  EXPECT_EQ(OnPageAt<QLabel>(bext, {8, 364})->text(), "Coding History");
  QTableView* description = OnPageAt<QTableView>(bext, {8, 52});
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(description->model()->rowCount(), 2);
  // Qt's index takes the row first, then the column, the reverse of Grid::Cell. Row 1, column 1 is
  // the value of fUBITS, the code of "A".
  EXPECT_EQ(description->model()->index(1, 1).data().toString(), "65");
  EXPECT_EQ(OnPageAt<QPlainTextEdit>(bext, {8, 382})->toPlainText(),
            "A=PCM,F=44100,W=16,M=stereo\n");

  QWidget* cuePage = Open(pages, 2);
  QTableView* cue = OnPageAt<QTableView>(cuePage, {8, 52});
  ASSERT_NE(cue, nullptr);
  // The cue grid's fixed title row becomes the view's horizontal header and is not counted among
  // the model's rows: two points, two rows, and the titles come from headerData.
  EXPECT_EQ(cue->model()->rowCount(), 2);
  EXPECT_EQ(cue->model()->headerData(6, Qt::Horizontal).toString(), "dw SampleOffset");
  EXPECT_EQ(cue->horizontalHeader()->sectionSize(1), 74);
  // Anchored on all sides, the grid fills the page a larger window gives it.
  EXPECT_GT(cuePage->height(), 295);
  // QRect::bottom() is the last pixel row inside the rectangle, top + height - 1. A bottom at
  // height - 7 therefore leaves six free pixels under the grid.
  EXPECT_EQ(cue->geometry().bottom(), cuePage->height() - 7);

  QWidget* list = Open(pages, 3);
  QTableView* listGrid = OnPageAt<QTableView>(list, {8, 52});
  ASSERT_NE(listGrid, nullptr);
  EXPECT_EQ(listGrid->model()->index(1, 2).data().toString(), "Intro");
  EXPECT_EQ(listGrid->model()->index(1, 1).data().toString(), "1");
  // The design's widths, where they show the cells whole.
  EXPECT_GE(listGrid->horizontalHeader()->sectionSize(0), 100);
  EXPECT_EQ(listGrid->horizontalHeader()->sectionSize(1), 25);
  // The hex dump keeps its distance to the bottom, below the grid.
  auto* dump = list->findChild<QPlainTextEdit*>();
  ASSERT_NE(dump, nullptr);
  // On the design's page of 295 pixels the dump ends at 291, which leaves 4 free below it. The
  // further 1 is there because QRect::bottom() names the last pixel inside.
  EXPECT_EQ(dump->geometry().bottom(), list->height() - (295 - 291) - 1);
  EXPECT_GT(dump->y(), listGrid->geometry().bottom());

  QWidget* levl = Open(pages, 4);
  QTableView* peaks = OnPageAt<QTableView>(levl, {8, 290});
  ASSERT_NE(peaks, nullptr);
  // Unlike the cue grid, the peak grid keeps its titles as row 0 of the model, so the second peak,
  // -10, is in row 2.
  EXPECT_EQ(peaks->model()->index(2, 1).data().toString(), "-10");
  QTableView* levlHeader = OnPageAt<QTableView>(levl, {8, 52});
  EXPECT_EQ(levlHeader->model()->index(8, 1).data().toString(), "2026:12:15:10:39:12:000");
  // The peak list below the header grid gets the room of the larger window.
  EXPECT_GT(peaks->height(), 100);
  EXPECT_LT(levlHeader->geometry().bottom(), peaks->y());

  QWidget* fact = Open(pages, 5);
  auto* line = fact->findChild<QPlainTextEdit*>();
  ASSERT_NE(line, nullptr);
  EXPECT_GT(line->height(), 0);  // the line under the grid is visible in the window's size
  EXPECT_GT(line->y(), OnPageAt<QTableView>(fact, {8, 52})->geometry().bottom());
}

TEST_F(PropertiesWindowTest, ASecondOpeningBringsTheSameWindowToTheFrontUnchanged) {
  ReadFullFile();
  // A QPointer turns null when its window is destroyed, so the checks below cannot follow a
  // dangling pointer if the second opening should replace the window.
  QPointer<TPropertiesWin> first = ShowPropertiesWin(W);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
  const QString caption = first->windowTitle();

  // Another window has to take the activation first; otherwise the first would be active anyway
  // and the later wait would prove nothing.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  ASSERT_FALSE(first->isActiveWindow());

  // W now describes another file without extra chunks. The open window must go on showing the old
  // caption and its six tabs, the overview and five chunks.
  Read("other.wav", PcmFile(1, {1, 2, 3}));
  EXPECT_EQ(ShowPropertiesWin(W), first.data());
  EXPECT_TRUE(QTest::qWaitForWindowActive(first));
  EXPECT_EQ(first->windowTitle(), caption);
  EXPECT_EQ(Pages(first)->count(), 6);
}

TEST_F(PropertiesWindowTest, OkClosesTheWindowAndTheNextOpeningReportsTheCurrentFile) {
  ReadFullFile();
  QPointer<TPropertiesWin> first = ShowPropertiesWin(W);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(first));

  QTest::mouseClick(first->findChild<QPushButton*>("OkButton"), Qt::LeftButton);
  // The global is null as soon as the click has been handled, while the window object itself may
  // go a little later; that is why its destruction is waited for and not checked at once.
  EXPECT_EQ(PropertiesWin, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }));

  Read("mono.wav", RiffImage({{"fmt ", FmtContent(1, 8000, 8)}, {"data", "\x80\x81"s}}));
  TPropertiesWin* second = ShowPropertiesWin(W);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(TabCaptions(Pages(second)), QStringList{"Overview"});
  EXPECT_EQ(second->findChild<QLabel*>("Label1")->text(), "Mono 8 Bit");
  EXPECT_EQ(second->findChild<QPlainTextEdit*>("Memo1")->toPlainText(),
            "Anzahl der Chunks = \t0\n");

  second->close();  // the window's close box
  EXPECT_EQ(PropertiesWin, nullptr);
}

// A chunk of megabytes (an iXML of a long take's history, a JUNK reserve) shows its first
// 64 KiB and a line that says what is left out: the page opens at once, at any size.
TEST_F(PropertiesWindowTest, ALargeChunkShowsItsStartAndHowMuchIsLeftOut) {
  const std::size_t size = 8 << 20;
  std::string xml = "<?xml version=\"1.0\"?>\n<BWFXML>\n";
  while (xml.size() < size) xml += "  <NOTE>Größe</NOTE>\n";
  xml.resize(size);
  struct Case {
    const char* id;
    std::string content;
    QString first;  // the start of the page's text
    // The dump puts four bytes on a line, so 64 KiB make 16384 lines. For iXML the value is 0,
    // which leaves the line count unchecked.
    int lines;      // shown, up to the line of what is left out
  };
  const Case cases[] = {
      {"JUNK", std::string(size, 'x'), "78787878 xxxx\n78787878 xxxx\n", 64 * 1024 / 4},
      {"iXML", xml, QString::fromUtf8("<?xml version=\"1.0\"?>\n<BWFXML>\n  <NOTE>Größe</NOTE>\n"),
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Read("big.wav",
         RiffImage({{"fmt ", FmtContent(2, 44100, 16)}, {c.id, c.content}, {"data", ""}}));
    TPropertiesWin* win = ShowPropertiesWin(W);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    auto* memo = Pages(win)->widget(1)->findChild<QPlainTextEdit*>();
    ASSERT_NE(memo, nullptr);
    Open(Pages(win), 1);
    const QString text = memo->toPlainText();
    EXPECT_TRUE(text.startsWith(c.first)) << text.left(200).toStdString();
    const QStringList lines = text.split('\n');
    if (c.lines > 0) {
      EXPECT_EQ(lines.size(), c.lines + 3);  // a blank line, the note, the empty one after
    }
    // A dump line has 14 characters with its line end, and 16384 of them make 229376, below the
    // limit of 307200. Text of the full 8 MiB would be far above it.
    EXPECT_LT(text.size(), 300 * 1024);
    // What the page shows of the text and what it leaves out add up to the chunk.
    const QString note = lines.at(lines.size() - 2);
    const QRegularExpressionMatch match =
        QRegularExpression("^\\.\\.\\. (\\d+) weitere Bytes werden nicht gezeigt \\((\\d+) von " +
                           QString::number(size) + " Bytes gezeigt\\)\\.$")
            .match(note);
    ASSERT_TRUE(match.hasMatch()) << note.toStdString();
    EXPECT_EQ(match.captured(1).toULongLong() + match.captured(2).toULongLong(), size);
    // At most and not exactly 64 KiB: the iXML text has two-byte letters, and the cut may come
    // earlier so as not to split one.
    EXPECT_LE(match.captured(2).toULongLong(), 64u * 1024);
    // Without this the next ShowPropertiesWin would return the open window, still showing the
    // previous case's chunk.
    delete PropertiesWin;
  }
}

// Every cell of a grid on the screen, row by row.
QList<QStringList> ShownCells(QTableView* view) {
  QList<QStringList> rows;
  for (int r = 0; r < view->model()->rowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < view->model()->columnCount(); ++c)
      row << view->model()->index(r, c).data().toString();
    rows << row;
  }
  return rows;
}

// An "INFO" list of odd-length texts with their pad bytes, and labels of cue points with
// large identifiers, as other programs write them.
std::string ListFile(std::uint32_t listSizeStated = 0) {
  // The parity that decides on a pad byte is that of the bytes, the NUL included, and not of the
  // letters: "Take 7" has 7 bytes with its NUL and gets one, "Ann" has 4 and gets none.
  std::string info = "INFO";
  for (const auto& [id, text] : std::vector<std::pair<std::string, std::string>>{
           {"INAM", "Take 7\0"s},
           {"ICOP", "(C) nobody\0"s},
           {"ICRD", "2024-05-06\0"s},
           {"ICMT",
            "Aufnahme im großen Saal der Musikhochschule, zweiter Durchgang mit "
            "Publikum, Mikrofone AB in 4 m Höhe\0"s},
           {"ISFT", "Lavf60.3.100\0"s},
           {"IART", "Ann\0"s}}) {
    info += SubChunk(id, text);
    if (text.size() % 2 == 1) info += '\0';
  }
  std::string adtl = "adtl";
  for (const auto& [id, text] : std::vector<std::pair<std::uint32_t, std::string>>{
           {4000000000u, "Refrain\0"s}, {17, "Ende\0"s}}) {
    adtl += SubChunk("labl", U32(id) + text);
    // The four bytes of the identifier do not change the parity, so testing the text alone is
    // enough: "Ende" with its NUL has 5 bytes and its label 9.
    if (text.size() % 2 == 1) adtl += '\0';
  }
  // With a stated size the LIST goes last, so that the bytes it claims beyond its real content lie
  // past the end of the file and not in a following chunk. With 0 the file holds two lists whose
  // sizes fit.
  if (listSizeStated != 0)
    return RiffImage({{"fmt ", FmtContent(2, 44100, 16)},
                      {"data", Samples16({1, 2})},
                      {"LIST", info, listSizeStated}});
  return RiffImage({{"fmt ", FmtContent(2, 44100, 16)},
                    {"LIST", info},
                    {"data", Samples16({1, 2})},
                    {"LIST", adtl}});
}

const QString kListHelp =
    "adtl = associated data list,  info = text information about copyright, authorship, etc.";

const QList<QStringList> kInfoCells = {
    {"INFO", "", kListHelp},
    {"INAM  (sub-chunk ID)", "", "Take 7"},
    {"ICOP", "", "(C) nobody"},
    {"ICRD", "", "2024-05-06"},
    {"ICMT", "",
     QString::fromUtf8("Aufnahme im großen Saal der Musikhochschule, zweiter Durchgang mit "
                       "Publikum, Mikrofone AB in 4 m Höhe")},
    {"ISFT", "", "Lavf60.3.100"},
    {"IART", "", "Ann"}};

TEST_F(PropertiesWindowTest, ListPagesShowEveryEntryWholeInColumnsWideEnough) {
  Read("lists.wav", ListFile());
  TPropertiesWin* win = ShowPropertiesWin(W);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
  QTabWidget* pages = Pages(win);
  ASSERT_EQ(TabCaptions(pages), (QStringList{"Overview", "LIST", "LIST"}));

  struct Case {
    int page;
    QList<QStringList> cells;
  };
  const Case cases[] = {
      {1, kInfoCells},
      {2,
       {{"adtl", "", kListHelp},
        {"labl  (sub-chunk ID)", "4000000000", "Refrain"},
        {"labl", "17", "Ende"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    QTableView* grid = OnPageAt<QTableView>(Open(pages, c.page), {8, 52});
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(ShownCells(grid), c.cells);
    // Every cell but the type row's help fits its column: nothing is cut to "…".
    for (int column = 0; column < 3; ++column) {
      const QFontMetrics metrics(grid->font());
      // The third column starts at row 1: row 0 holds the long help text there, which may be cut
      // off.
      for (int row = column == 2 ? 1 : 0; row < grid->model()->rowCount(); ++row) {
        const QString text = grid->model()->index(row, column).data().toString();
        EXPECT_GT(grid->columnWidth(column), metrics.horizontalAdvance(text)) << text.toStdString();
      }
      if (column < 2) {
        const QAbstractItemView* view = grid;  // its size hint is public there
        EXPECT_GE(grid->columnWidth(column), view->sizeHintForColumn(column));
      }
    }
  }
}

// A session of half a million markers and their labels: the pages open with every row
// there to scroll to, made when shown.
TEST_F(PropertiesWindowTest, PagesOfHalfAMillionCuePointsAndLabelsShowEveryRow) {
  constexpr std::uint32_t kPoints = 500000;
  std::vector<CuePoint> points;
  std::string adtl = "adtl";
  for (std::uint32_t id = 1; id <= kPoints; ++id) {
    points.push_back({id, id * 2, "data", 0, 0, id * 2});
    adtl += SubChunk("labl", U32(id) + "M" + std::to_string(id) + "\0"s);
    // The string starts with 4 bytes and each label adds an 8-byte header, so its length is odd
    // exactly when the label just added was. "M1" makes 4 + 3 = 7 bytes and needs the pad byte,
    // "M10" makes 8 and does not.
    if (adtl.size() % 2 == 1) adtl += '\0';
  }
  Read("markers.wav", RiffImage({{"fmt ", FmtContent(2, 44100, 16)},
                                 {"cue ", CueContent(kPoints, points)},
                                 {"LIST", adtl},
                                 {"data", Samples16({1, 2})}}));
  TPropertiesWin* win = ShowPropertiesWin(W);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
  QTableView* cue = OnPageAt<QTableView>(Open(Pages(win), 1), {8, 52});
  ASSERT_NE(cue, nullptr);
  ASSERT_EQ(cue->model()->rowCount(), static_cast<int>(kPoints));
  EXPECT_EQ(cue->model()->index(kPoints - 1, 2).data().toString(), QString::number(kPoints * 2));
  QTableView* list = OnPageAt<QTableView>(Open(Pages(win), 2), {8, 52});
  ASSERT_NE(list, nullptr);
  // One row more than there are labels, because the list type stands in row 0. The label with
  // identifier n is thus in row n, and the last one in row kPoints.
  ASSERT_EQ(list->model()->rowCount(), static_cast<int>(kPoints + 1));
  EXPECT_EQ(list->model()->index(kPoints, 1).data().toString(), QString::number(kPoints));
  EXPECT_EQ(list->model()->index(kPoints, 2).data().toString(), "M" + QString::number(kPoints));
  list->scrollToBottom();
  QApplication::processEvents();
  // The row under the lowest pixel of the view after scrolling to the end. The last row is 500000;
  // the 40 rows of slack allow for the height of the window. If no row lay there, rowAt would give
  // -1 and fail the check.
  EXPECT_GE(list->rowAt(list->viewport()->height() - 1), static_cast<int>(kPoints) - 40);
}

TEST_F(PropertiesWindowTest, AChunkCutOffAtTheEndGetsItsPageAndTheHint) {
  const std::string file = ListFile(1000);
  Read("cut.wav", file);
  // What comes before the list's content is subtracted: 12 bytes of RIFF header, 24 of fmt chunk
  // (8 + 16), 12 of data chunk (8 + two 16-bit samples) and 8 for the ID and size of the LIST
  // itself.
  const std::size_t present = file.size() - 12 - 24 - 12 - 8;
  const QString hint = QString("  (abgeschnitten: %1 von 1000 Bytes vorhanden)").arg(present);
  TPropertiesWin* win = ShowPropertiesWin(W);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
  QTabWidget* pages = Pages(win);
  ASSERT_EQ(TabCaptions(pages), (QStringList{"Overview", "LIST"}));
  EXPECT_EQ(win->findChild<QPlainTextEdit*>("Memo1")->toPlainText(),
            "Anzahl der Chunks = \t1\n\nChunk 1\tChunkType = \tLIST\t\tSize\t1000" + hint);

  QWidget* page = Open(pages, 1);
  EXPECT_EQ(OnPageAt<QLineEdit>(page, {8, 8})->text(),
            QString::fromUtf8("LIST-Chunk    Länge = 1000 Bytes") + hint);
  // Only the stated size is too large; the entries are complete, so the page shows the same cells
  // as for the whole file.
  EXPECT_EQ(ShownCells(OnPageAt<QTableView>(page, {8, 52})), kInfoCells);
}

// Below the chunks the overview names what the reader read past: a data chunk cut short
// as a cut LIST is, the zeros of a recording cut short, a second data chunk.
TEST_F(PropertiesWindowTest, TheOverviewNamesDamageTheChunkListDoesNotShow) {
  const std::string fmt = FmtContent(1, 8000, 16);
  const std::string head = RiffImage({{"fmt ", fmt}, {"data", Samples16({1, 2})}});
  struct Case {
    const char* what;
    std::string image;
    QString damage;
  };
  // The whole file has 12 + 24 + 12 = 48 bytes, so the zeros begin at byte 48. The RIFF size at
  // offset 4 counts what follows its own eight bytes: 48 + 1952 - 8 = 1992, which places the zeros
  // inside the RIFF chunk. In the last case the first data chunk starts at 36 and takes 8 + 2
  // bytes, hence the second at 46.
  const Case cases[] = {
      {"data cut short", RiffImage({{"fmt ", fmt}, {"data", Samples16({1, 2}), 1000}}),
       QString::fromUtf8(
           "Der \"data\"-Chunk reicht über das Dateiende hinaus: 4 von 1000 Bytes vorhanden.")},
      {"zeros behind the data",
       RiffImage({{"fmt ", fmt}, {"data", Samples16({1, 2})}}, false).replace(4, 4, U32(1992)) +
           std::string(1952, '\0'),
       "1952 Bytes ab Byte 48 bilden keinen Chunk (sie beginnen mit Nullen, wie hinter einer "
       "abgebrochenen Aufnahme in einer vorab angelegten Datei) und werden nicht gelesen."},
      {"a second data chunk", RiffImage({{"fmt ", fmt}, {"data", "ab"}, {"data", "cd"}}),
       QString::fromUtf8("Ein zweiter \"data\"-Chunk (2 Bytes bei Byte 46) wird übergangen; die "
                         "Samples sind die des ersten.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Read("damaged.wav", c.image);
    TPropertiesWin* win = ShowPropertiesWin(W);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    EXPECT_EQ(win->findChild<QPlainTextEdit*>("Memo1")->toPlainText(),
              "Anzahl der Chunks = \t0\n\n" + c.damage);
    delete PropertiesWin;
  }
  // A whole file has nothing to tell.
  Read("whole.wav", head);
  TPropertiesWin* win = ShowPropertiesWin(W);
  // The text ends after the count's line; a damage note would follow behind a blank line.
  EXPECT_EQ(win->findChild<QPlainTextEdit*>("Memo1")->toPlainText(), "Anzahl der Chunks = \t0\n");
}

// A text field ends at its first NUL: what a recorder left behind it is not shown.
TEST_F(PropertiesWindowTest, BextFieldsEndAtTheirFirstNul) {
  BextFields bext;
  bext.description = "Metacorder Demo #\0\xE0\xFE\xBF"s;
  bext.originator = "Metacorder\0old!"s;
  bext.codingHistory = "A=PCM,F=48000\r\n\0T=old"s;
  Read("meta.wav",
       RiffImage({{"fmt ", FmtContent(1, 48000, 16)}, {"bext", BextContent(bext)}, {"data", ""}}));
  TPropertiesWin* win = ShowPropertiesWin(W);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
  QWidget* page = Open(Pages(win), 1);
  // The part before the NUL has no line break, so the description is shown in a memo at the place
  // where a grid stands for several lines.
  EXPECT_EQ(OnPageAt<QPlainTextEdit>(page, {8, 52})->toPlainText(), "Metacorder Demo #");
  EXPECT_EQ(OnPageAt<QLineEdit>(page, {108, 272})->text(), "Metacorder");
  EXPECT_EQ(OnPageAt<QPlainTextEdit>(page, {8, 382})->toPlainText(), "A=PCM,F=48000\n");
}

TEST_F(PropertiesWindowTest, AnRf64FileGetsADs64PageWithItsSizes) {
  sink.Clear();
  const std::string image =
      Rf64Image({{"ds64", Ds64Content(5000000000ULL, 4999999900ULL, 1249999975ULL, {{"LIST", 4}})},
                 {"fmt ", FmtContent(2, 44100, 16)},
                 {"LIST", "INFO", 0xFFFFFFFF},
                 {"data", Samples16({1, 2}), 4}});
  Read("big.wav", image);
  TPropertiesWin* win = ShowPropertiesWin(W);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
  QTabWidget* pages = Pages(win);
  ASSERT_EQ(TabCaptions(pages), (QStringList{"Overview", "ds64", "LIST"}));
  EXPECT_EQ(win->findChild<QPlainTextEdit*>("Memo1")->toPlainText(),
            "Anzahl der Chunks = \t2\n\nChunk 1\tChunkType = \tds64\t\tSize\t40"
            "\nChunk 2\tChunkType = \tLIST\t\tSize\t4\n\n"
            "Laut RIFF-Kopf ist die Datei 5000000008 Bytes lang, sie hat aber nur " +
                QString::number(image.size()) + " Bytes.");

  QWidget* page = Open(pages, 1);
  EXPECT_EQ(OnPageAt<QLineEdit>(page, {8, 8})->text(),
            QString::fromUtf8("ds64-Chunk    Länge = 40 Bytes"));
  ASSERT_NE(OnPageAt<QLabel>(page, {8, 34}), nullptr);
  EXPECT_EQ(OnPageAt<QLabel>(page, {8, 34})->text(), "ds64");
  QTableView* grid = OnPageAt<QTableView>(page, {8, 52});
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(ShownCells(grid), (QList<QStringList>{{"riffSize", "5000000000"},
                                                  {"dataSize", "4999999900"},
                                                  {"sampleCount", "1249999975"},
                                                  {"tableLength", "1"},
                                                  {"chunkSize LIST", "4"}}));
  // Twenty digits fit, and so does every name.
  const QFontMetrics metrics(grid->font());
  // The largest 64-bit value, so the column is wide enough for whatever size a ds64 chunk can
  // hold.
  EXPECT_GT(grid->columnWidth(1), metrics.horizontalAdvance("18446744073709551615"));
  EXPECT_GT(grid->columnWidth(0), metrics.horizontalAdvance("chunkSize LIST"));
}

TEST(ReportText, ReadsUtf8AndTakesEveryOtherByteAsLatin1) {
  struct Case {
    std::string bytes;
    QString shown;
  };
  // Decoding falls back byte by byte: in the fourth text the complete sequence gives "€", while
  // the cut-off one behind it gives its two bytes as Latin-1. The chunk pages' own texts differ,
  // as one wrong byte turns them to Latin-1 as a whole. The bytes EF BF BD are a valid encoding of
  // U+FFFD and must stay one character. A NUL is kept and does not end the text.
  const Case cases[] = {
      {"Länge", QString::fromUtf8("Länge")},
      {"M\xFCller \xE4", QString::fromUtf8("Müller ä")},
      {"D\xAC  ", QString::fromUtf8("D¬  ")},
      {"\xE2\x82\xAC\xE2\x82", QString::fromUtf8("€â") + QChar(0x82)},
      {"\xC0\xAF", QString::fromUtf8("À¯")},  // an overlong "/" is two letters
      {"\xEF\xBF\xBD", QString(QChar::ReplacementCharacter)},
      {"a\0b"s, QString("a") + QChar(0) + "b"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReportText(c.bytes), c.shown) << c.bytes;
  // A lone "\r", a "\r\n" pair and a lone "\n" each become one line break; the pair must not leave
  // an empty line.
  EXPECT_EQ(MemoText("a\rb\r\nc\nd"), "a\nb\nc\nd");
}

}  // namespace

int main(int argc, char** argv) {
  // Widgets need a QApplication that exists before them and outlives them, so this program has its
  // own main instead of the one GoogleTest supplies. Qt takes its own arguments out of argv first,
  // and GoogleTest then sees the rest.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
