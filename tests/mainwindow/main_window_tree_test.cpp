// The window at start and in its tree: drives, captions and images, lazy expansion, the
// not-ready drive, and the sorted list of a folder's wave files.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>

#include "main_window_fixture.h"
#include "mainwindow/drive_captions.h"
#include "properties/properties_win.h"
#include "wavefile/debug_mode.h"
#include "wavefile/wave_builder.h"

using namespace window_test;
using platform::DriveType;

namespace {

// Drives the real main window through its tree, list, keys and menu entries and reads the results
// back from the widgets. Cases that need files, drives or a certain sound setup arrange them
// before Open(), because the window reads all three while it starts. Message boxes do not appear
// on screen but collect in sink, so a case either clears it before the step it watches or counts
// everything since the start. Playback is likewise only recorded, in sound. The two helpers below
// read captions and image numbers from tree nodes.
QStringList ChildCaptions(const QTreeWidgetItem* node) {
  QStringList captions;
  for (int i = 0; i < node->childCount(); ++i) captions << node->child(i)->text(0);
  return captions;
}

int Image(const QTreeWidgetItem* node) {
  // The number is stored beside the icon under a role of its own, since an icon cannot be
  // compared. A node without one would read as 0.
  return node->data(0, TMainWindow::kImageRole).toInt();
}

// Sets up three drives: C with files and nested folders, E as a CD drive without a medium, and N
// as a network drive on one of C's folders.
class TreeTest : public MainWindowTest {
 protected:
  void SetUp() override {
    for (const char* name : {"b.wav", "A.WAV", "c.txt", ".hidden.wav"}) Put(name, "x");
    // The names starting with a dot must stay out of the tree, and "d.wav" is a folder that
    // belongs in the tree but not in the file list.
    for (const char* folder :
         {"d.wav", "gamma", "alpha/one", "alpha/two", "alpha/.three", "beta", ".secret"})
      MakeFolder(folder);
    cdrom_ = Native("d.wav");  // any folder will do for a drive whose medium is missing
    // The last value marks the missing medium; only E has it set.
    UseDrives({{'C', Root(), DriveType::Fixed, "Daten", "ext4", false},
               {'E', cdrom_, DriveType::CdRom, "", "", true},
               {'N', Native("gamma"), DriveType::Remote, "", "nfs", false}});
  }
  std::string cdrom_;
};

TEST_F(TreeTest, StartListsDrivesAndTheWaveFilesOfDriveC) {
  TMainWindow& w = Open();
  QTreeWidget* tree = w.TreeView1;
  ASSERT_EQ(tree->topLevelItemCount(), 3);
  const std::vector<std::pair<QString, int>> roots = {
      {"C: Daten  (ext4)", mainwindow::kImageFixedDisk},
      {"E:", mainwindow::kImageCdRom},
      {"N:", mainwindow::kImageNetwork}};
  for (int i = 0; i < 3; ++i) {
    QTreeWidgetItem* root = tree->topLevelItem(i);
    EXPECT_EQ(root->text(0), roots[i].first);
    EXPECT_EQ(Image(root), roots[i].second);
    EXPECT_FALSE(root->icon(0).isNull());
    // The placeholder "y" gives an unread drive its expand arrow. Even E gets one, although it has
    // no medium.
    EXPECT_EQ(ChildCaptions(root), QStringList{"y"}) << "one placeholder per drive";
  }
  EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
  EXPECT_EQ(w.currentFolder(), "C:\\");
  // Hidden files are listed, folders and other extensions are not.
  EXPECT_EQ(ListCaptions(), (QStringList{".hidden.wav", "A.WAV", "b.wav"}));
  // A folder is shown but no file is selected yet, so all six panels hold dots.
  EXPECT_EQ(PanelTexts(), QStringList(6, "..."));
  EXPECT_FALSE(w.MenuDebug->isVisible());
  EXPECT_TRUE(w.PlayAllButton->isEnabled());
  EXPECT_TRUE(w.Timer1->isActive());
  EXPECT_TRUE(w.windowTitle().startsWith("Sonivue  V 1.2.007 - 2021-02-14"));
  // Listing E at the start must not complain about its missing medium; that waits until the drive
  // is selected.
  EXPECT_TRUE(sink.Boxes().empty());
}

TEST_F(TreeTest, ExpandingReadsSortedVisibleSubfoldersWithPlaceholders) {
  TMainWindow& w = Open();
  QTreeWidgetItem* drive = w.TreeView1->topLevelItem(0);
  // Expanding swaps the placeholder for the real subfolders. Files and ".secret" are left out.
  drive->setExpanded(true);
  EXPECT_EQ(ChildCaptions(drive), (QStringList{"alpha", "beta", "d.wav", "gamma"}));
  QTreeWidgetItem* alpha = drive->child(0);
  // Below the drives there is one placeholder for each visible subfolder: "one" and "two" count,
  // ".three" does not.
  EXPECT_EQ(ChildCaptions(alpha), (QStringList{"y", "y"})) << "two visible subfolders";
  // Without a placeholder beta offers no expand arrow, which is right as there is nothing to open.
  EXPECT_EQ(drive->child(1)->childCount(), 0) << "beta has no subfolders";
  EXPECT_EQ(Image(alpha), mainwindow::kImageFolder);

  alpha->setExpanded(true);
  EXPECT_EQ(ChildCaptions(alpha), (QStringList{"one", "two"}));
  EXPECT_EQ(w.NodePath(alpha->child(1)), "C:\\alpha\\two\\");
  // No node gives an empty path, so callers may pass the current item even when nothing is
  // selected.
  EXPECT_EQ(w.NodePath(nullptr), "");

  // A selected folder shows the open folder; the drive keeps its own image.
  w.TreeView1->setCurrentItem(alpha->child(1));
  // The image for the selected state has a separate role; the normal one stays the closed folder.
  EXPECT_EQ(alpha->child(1)->data(0, TMainWindow::kSelectedImageRole).toInt(),
            mainwindow::kImageOpenFolder);
  EXPECT_EQ(drive->data(0, TMainWindow::kSelectedImageRole).toInt(), mainwindow::kImageFixedDisk);
  EXPECT_EQ(w.currentFolder(), "C:\\alpha\\two\\");
  // This folder is empty, so the names listed for C must have been cleared.
  EXPECT_TRUE(ListCaptions().isEmpty());

  // Expanding again reads the folder again.
  MakeFolder("alpha/aaa");
  // Collapsed first, because expanding a node that is already open does nothing in Qt and the
  // folder would not be read again.
  alpha->setExpanded(false);
  alpha->setExpanded(true);
  // The old children are replaced, not added to; otherwise "one" and "two" would appear twice.
  EXPECT_EQ(ChildCaptions(alpha), (QStringList{"aaa", "one", "two"}));
}

TEST_F(TreeTest, DriveWithoutMediumSaysSoAndListsNothing) {
  TMainWindow& w = Open();
  QTreeWidgetItem* cd = w.TreeView1->topLevelItem(1);
  // Leaves only what selecting the drive reports.
  sink.Clear();
  w.TreeView1->setCurrentItem(cd);
  EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Kein Medium eingelegt in Laufwerk E: !"});
  EXPECT_TRUE(ListCaptions().isEmpty());
  cd->setExpanded(true);
  // The placeholder is gone and nothing takes its place, so the count falls from 1 to 0.
  EXPECT_EQ(cd->childCount(), 0);
}

TEST_F(MainWindowTest, WithoutDriveCNothingIsSelected) {
  MakeFolder("d");
  // Replaces the drive table with one that has no C, the drive that is selected at the start.
  UseDrives({{'D', Native("d"), DriveType::Fixed, "", "ext4", false}});
  TMainWindow& w = Open();
  EXPECT_EQ(w.TreeView1->currentItem(), nullptr);
  EXPECT_TRUE(ListCaptions().isEmpty());
  // With no folder shown, the panels keep their initial captions; the dots appear only once a
  // folder has been listed.
  EXPECT_EQ(PanelTexts(), (QStringList{"One", "Two", "Three", "Four", "Five", "Six"}));
}

TEST_F(MainWindowTest, WithoutSoundCardSaysSoOnceAndShowsEveryFileWithoutPlaying) {
  Put("s.wav", BwfImage("Take eins"));
  // Must come before Open(), which looks for a sound card and reports its absence.
  sound.SetDeviceCounts(0, 0);
  TMainWindow& w = Open();
  EXPECT_EQ(sink.Texts(), std::vector<std::string>{
                              "Hinweis:  es wurde keine Soundkarte in Ihrem System gefunden!\r"
                              "Die Dateien werden gelesen und gezeigt, aber nicht gespielt."});
  EXPECT_FALSE(w.PlayAllButton->isEnabled());
  // Taken before a file is selected, as the picture to compare the drawn waveform with.
  const QImage empty = GrabView();
  ClickItem("s.wav");
  EXPECT_EQ(w.currentFile(), "C:\\s.wav");
  // The first five panels come from the file, with the size as it is on disk; the sixth stays on
  // dots.
  EXPECT_EQ(PanelTexts(),
            (QStringList{"16 Bit", "Stereo", "48000 Hz", "C:\\s.wav",
                         QString::number(std::filesystem::file_size(Native("s.wav"))) + " Bytes",
                         "..."}));
  EXPECT_EQ(w.BEXTmemo->toPlainText(), "Take eins");
  EXPECT_NE(GrabView(), empty) << "the waveform is drawn";
  EXPECT_TRUE(w.ActionShowFileProperties->isEnabled());
  w.ActionShowFileProperties->trigger();
  ASSERT_NE(PropertiesWin, nullptr);
  EXPECT_TRUE(PropertiesWin->isVisible());
  PropertiesWin->close();
  // Space and Shift+click are both tried here without a sound card; neither may start playback or
  // bring up another message.
  QTest::keyClick(w.ListView, Qt::Key_Space);
  QTest::mouseClick(w.PaintBox, Qt::LeftButton, Qt::ShiftModifier, w.PaintBox->rect().center());
  EXPECT_TRUE(sound.StartedPaths().empty());
  // The one text is still the notice from the start, as sink was never cleared here.
  EXPECT_EQ(sink.Texts().size(), 1u) << "no box for each try";
}

TEST_F(MainWindowTest, CtrlDShowsTheDebugEntryWhichSwitchesDebugMode) {
  TMainWindow& w = Open();
  w.ListView->setFocus();
  QTest::keyClick(w.ListView, Qt::Key_D, Qt::ControlModifier);
  EXPECT_TRUE(w.MenuDebug->isVisible());
  w.MenuDebug->trigger();
  // DebugMode is a program-wide variable, so the case also switches it off again.
  EXPECT_TRUE(DebugMode);
  EXPECT_EQ(w.MenuDebug->text(), "Debug");
  w.MenuDebug->trigger();
  EXPECT_FALSE(DebugMode);
  EXPECT_EQ(w.MenuDebug->text(), "no Debug");
  w.TreeView1->setFocus();
  // The same keys hide the entry again, this time with the focus in the tree instead of the list.
  QTest::keyClick(w.TreeView1, Qt::Key_D, Qt::ControlModifier);
  EXPECT_FALSE(w.MenuDebug->isVisible()) << "whichever control has the focus";
  QTest::keyClick(w.TreeView1, Qt::Key_D);
  EXPECT_FALSE(w.MenuDebug->isVisible()) << "D alone is an ordinary key";
}

TEST_F(MainWindowTest, InfoAndHelpShowTheirBoxes) {
  // The contact address comes from the settings; without one the box names the program.
  struct Case {
    // Null removes the setting altogether, which is a different case from a stored value of
    // blanks.
    const char* setting;
    std::string text;
  };
  const Case cases[] = {
      {nullptr, "\r\rSonivue  V 1.2.007 - 2021-02-14\r\r"},
      {"  ", "\r\rSonivue  V 1.2.007 - 2021-02-14\r\r"},
      {"klang@studio.de", "\r\rAnregungen und Meinungen bitte an klang@studio.de\r\r"},
  };
  TMainWindow& w = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(none)");
    // Uses the same organization and application names as the window, so both reach the same
    // stored settings.
    QSettings settings(TMainWindow::kSettingsOrganization, TMainWindow::kSettingsApplication);
    if (c.setting)
      settings.setValue(TMainWindow::kContactMailKey, c.setting);
    else
      settings.remove(TMainWindow::kContactMailKey);
    // Writes the value out before the window reads it. The window was opened before the loop, so
    // the address has to be read anew each time the box is shown.
    settings.sync();
    sink.Clear();
    w.findChild<QAction*>("SubMenuInfo")->trigger();
    ASSERT_EQ(sink.Boxes().size(), 1u);
    EXPECT_EQ(sink.Boxes()[0].kind, platform::BoxKind::Information);
    EXPECT_EQ(sink.Boxes()[0].caption, "Programm-Information");
    EXPECT_EQ(sink.Boxes()[0].text, c.text);
    EXPECT_EQ(sink.Boxes()[0].text.find("example"), std::string::npos);
  }
  // Stored settings outlast the window and would otherwise reach later cases.
  QSettings(TMainWindow::kSettingsOrganization, TMainWindow::kSettingsApplication).clear();

  sink.Clear();
  w.findChild<QAction*>("SubMenuHelp")->trigger();
  ASSERT_EQ(sink.Boxes().size(), 1u);
  EXPECT_EQ(sink.Boxes()[0].caption, "Hilfe");
  // Each way of working the window offers is named, Ctrl+M without a width it no longer has.
  const std::string help = sink.Boxes()[0].text;
  for (const char* named :
       {"Strg+M\tStille am Anfang und Ende entfernen (PCM und Gleitkomma, jede Bittiefe",
        "Umschalt+Klick", "Streifen über der Wellenform", "Bild↑ Bild↓", "Pos1 Ende", "← →",
        "Eingabe", "Esc", "sonivue-batch", "Ohne Soundkarte"})
    EXPECT_NE(help.find(named), std::string::npos) << named;
  // The help must not limit the trimming to one bit depth, as the entry above promises every one.
  EXPECT_EQ(help.find("16 Bit"), std::string::npos);
  EXPECT_FALSE(w.findChild<QAction*>("MenuOpen")->isEnabled());
}

TEST_F(MainWindowTest, EveryControlCarriesItsName) {
  TMainWindow& w = Open();
  // Names are looked up as Qt object names, the same way other cases find controls that have no
  // member, such as "SubMenuInfo".
  for (const char* name :
       {"PanelButtons",      "ComboBox1", "PlayAllButton", "StopButton",   "BitBtn1",
        "GeneratorButton",   "SQButton",  "SpeedButton1",  "SpeedButton2", "PanelLeft",
        "TreeView1",         "Splitter2", "ListView",      "Splitter1",    "PanelRight",
        "PanelSubTop",       "PanelBWF",  "BEXTbutton",    "BEXTmemo",     "Splitter4",
        "Splitter3",         "PaintBox",  "ScrollBar1",    "MyStatusBar",  "ListViewPopupMenu",
        "TreeViewPopupMenu", "Timer1"})
    EXPECT_NE(w.findChild<QObject*>(name), nullptr) << name;
  // Searched as QAction, so a widget that merely has the right name does not pass.
  for (const char* name :
       {"ActionDeleteFile", "ActionPlayAll", "ActionPlayStop", "ActionShowFileList",
        "ActionShowFileProperties", "ActionSendMail", "ActionOpenRecordWindow", "MenuDebug"})
    EXPECT_NE(w.findChild<QAction*>(name), nullptr) << name;
  // Ties the shortcut to the help text, which calls it Strg+M after the German name of the Ctrl
  // key.
  EXPECT_EQ(w.findChild<QAction*>("stripSilencevornehinten1")->shortcut(),
            QKeySequence(Qt::CTRL | Qt::Key_M));
  EXPECT_EQ(w.ActionShowFileList->text(), "Dateiliste anzeigen");
}

}  // namespace
