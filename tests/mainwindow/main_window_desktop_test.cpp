// What the main window does as a desktop program: files dragged out of the list reach
// other programs as paths, the program's backups stand back in the list, and the window
// comes back where and as large as the user left it.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QSplitter>
#include <QTest>
#include <QUrl>
#include <memory>

#include "main_window_fixture.h"
#include "wavefile/wave_builder.h"

using namespace window_test;
using namespace testing_support;

namespace {

QListWidgetItem* ItemOf(TMainWindow& w, const QString& caption) {
  const auto found = w.ListView->findItems(caption, Qt::MatchExactly);
  return found.size() == 1 ? found.front() : nullptr;
}

// What a drop target gets when the user drags these list items away.
std::unique_ptr<QMimeData> DragData(TMainWindow& w, const QStringList& captions) {
  QModelIndexList indexes;
  for (const QString& caption : captions) {
    QListWidgetItem* item = ItemOf(w, caption);
    if (!item) {
      ADD_FAILURE() << "no item " << caption.toStdString();
      continue;
    }
    indexes << w.ListView->indexFromItem(item);
  }
  return std::unique_ptr<QMimeData>(w.ListView->model()->mimeData(indexes));
}

TEST_F(MainWindowTest, DraggedFilesReachOtherProgramsAsFileUrls) {
  for (const char* name : {"plain.wav", "Täke 2 #1.wav", "b_OLD.wav"})
    Put(name, PcmFile(1, DistinctSamples(10)));
  Open();
  TMainWindow& w = Window();
  EXPECT_TRUE(w.ListView->dragEnabled());
  EXPECT_EQ(w.ListView->dragDropMode(), QAbstractItemView::DragOnly);

  struct Case {
    QStringList captions;
    QStringList nativePaths;
  };
  const std::vector<Case> cases = {
      {{"plain.wav"}, {"plain.wav"}},
      {{"Täke 2 #1.wav"}, {"Täke 2 #1.wav"}},
      {{"plain.wav", "b_OLD.wav"}, {"plain.wav", "b_OLD.wav"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.captions.join(',').toStdString());
    const auto data = DragData(w, c.captions);
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasFormat("text/uri-list"));
    QList<QUrl> expected;
    for (const QString& path : c.nativePaths)
      expected << QUrl::fromLocalFile(QString::fromStdString(Native(path.toStdString())));
    EXPECT_EQ(data->urls(), expected);
    // The URL a file manager reads back names the file that is on disk.
    for (const QUrl& url : data->urls()) EXPECT_TRUE(QFile::exists(url.toLocalFile()));
  }
}

TEST_F(MainWindowTest, BackupsAreGreyedWithATooltipThatNamesTheirFile) {
  for (const char* name : {"take7.wav", "take7_OLD.wav", "take7_old.wav", "OLD.wav"})
    Put(name, PcmFile(1, DistinctSamples(10)));
  Open();
  TMainWindow& w = Window();
  const QColor greyed = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
  ASSERT_NE(greyed, QApplication::palette().color(QPalette::Active, QPalette::Text));
  struct Case {
    QString caption;
    bool backup;
  };
  for (const Case& c : std::vector<Case>{{"take7.wav", false},
                                         {"take7_OLD.wav", true},
                                         {"take7_old.wav", false},
                                         {"OLD.wav", false}}) {
    SCOPED_TRACE(c.caption.toStdString());
    QListWidgetItem* item = ItemOf(w, c.caption);
    ASSERT_TRUE(item);
    const QRect rect = w.ListView->visualItemRect(item);
    if (c.backup) {
      EXPECT_EQ(item->foreground().color(), greyed);
      EXPECT_EQ(item->toolTip(),
                QString("Sicherungskopie vor der letzten Bearbeitung von \"take7.wav\""));
    } else {
      EXPECT_NE(item->foreground().color(), greyed);
      EXPECT_TRUE(item->toolTip().isEmpty());
    }
    EXPECT_FALSE(rect.isEmpty());
  }
  // The grey is on the screen, not only in the item's data: the backup's name is drawn in
  // it, the file's own name is not.
  const QImage list = w.ListView->viewport()->grab().toImage();
  auto drawnIn = [&](const QString& caption, QColor colour) {
    const QRect rect = w.ListView->visualItemRect(ItemOf(w, caption));
    for (int y = rect.top(); y <= rect.bottom(); ++y)
      for (int x = rect.left() + 20; x <= rect.right(); ++x)
        if (list.pixelColor(x, y) == colour) return true;
    return false;
  };
  EXPECT_TRUE(drawnIn("take7_OLD.wav", greyed));
  EXPECT_FALSE(drawnIn("take7.wav", greyed));
}

TEST_F(MainWindowTest, ARenameToABackupNameGreysTheItem) {
  Put("take.wav", PcmFile(1, DistinctSamples(10)));
  Open();
  TMainWindow& w = Window();
  ClickItem("take.wav", Qt::RightButton);
  w.ListViewPopupMenu->close();
  w.findChild<QAction*>("Rename")->trigger();
  auto* editor = w.ListView->viewport()->findChild<QLineEdit*>();
  ASSERT_TRUE(editor);
  editor->selectAll();
  QTest::keyClicks(editor, "take_OLD");
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  QListWidgetItem* item = ItemOf(w, "take_OLD.wav");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->toolTip(),
            QString("Sicherungskopie vor der letzten Bearbeitung von \"take.wav\""));
}

TEST_F(MainWindowTest, SizePositionAndSplittersAreKeptToTheNextRun) {
  std::vector<QList<int>> left;
  std::vector<QList<int>> designed;
  {
    TMainWindow first;
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    first.resize(820, 560);
    for (QSplitter* s : {first.Splitter1, first.Splitter2, first.Splitter3})
      designed.push_back(s->sizes());
    first.Splitter1->setSizes({330, 486});
    first.Splitter2->setSizes({150, 300});
    first.Splitter3->setSizes({140, 300});
    QApplication::processEvents();
    for (QSplitter* s : {first.Splitter1, first.Splitter2, first.Splitter3})
      left.push_back(s->sizes());
    first.close();
  }
  TMainWindow second;
  second.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
  QApplication::processEvents();
  EXPECT_EQ(second.size(), QSize(820, 560));
  // The sizes the user left, not the designed ones.
  const std::vector<QSplitter*> splitters = {second.Splitter1, second.Splitter2, second.Splitter3};
  for (std::size_t i = 0; i < splitters.size(); ++i) {
    SCOPED_TRACE(splitters[i]->objectName().toStdString());
    EXPECT_NE(left[i], designed[i]);
    EXPECT_EQ(splitters[i]->sizes(), left[i]);
  }
  // Kept in the desktop's config folder, which this test run points at a folder of its own.
  const QSettings settings(TMainWindow::kSettingsOrganization, TMainWindow::kSettingsApplication);
  EXPECT_TRUE(settings.fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")))
      << settings.fileName().toStdString();
}

}  // namespace
