// The file list: a selection reads the file and fills status bar and description panel,
// a left click plays it and offers to split a multichannel file; renaming, moving to the
// trash and saving the BWF description.
#include <gmock/gmock.h>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "app/qt_message_sink.h"
#include "main_window_fixture.h"
#include "mainwindow/wave_list_widget.h"
#include "properties/properties_win.h"
#include "support/temp_drive.h"
#include "wavefile/wave_builder.h"

using namespace window_test;
using namespace testing_support;

namespace {

// Four channels of 100 frames each, 400 samples in all: more than two channels is what makes the
// window ask about splitting, so a test that clicks this file leaves a question in the sink.
std::string Quad() {
  return PcmFile(4, DistinctSamples(4 * 100));
}

// The background colour behind the description text, read from the palette and not from pixels, so
// it needs no repaint.
QColor MemoColour(TMainWindow& w) {
  return w.BEXTmemo->palette().color(QPalette::Base);
}

// SetUp writes the files but opens no window. The window lists drive C: on its first show, so a
// test that needs further files in the list puts them there before it calls Open(), and a Put()
// after that changes a file behind the window's back.
class ListTest : public MainWindowTest {
 protected:
  void SetUp() override {
    Put("plain.wav", PcmFile(2, DistinctSamples(2 * 50)));
    Put("bwf.wav", BwfImage("Take eins"));
    Put("empty.wav", BwfImage(""));
    Put("quad.wav", Quad());
    // Three bytes of 8-bit mono are three whole frames, although the chunk has an odd length.
    Put("mono8.wav", RiffImage({{"fmt ", FmtContent(1, 22050, 8)}, {"data", "abc"}}));
  }
  // Opens the in-place editor through the list's menu, as a user does.
  QLineEdit* OpenEditor(const QString& caption) {
    // The right click is needed, not just the action: it is what allows renaming, as
    // EditingNeedsARightClickFirst shows. The menu is then closed and its action triggered
    // directly. The editor is a child of the list's viewport; the result is null when none opened,
    // so callers check it.
    ClickItem(caption, Qt::RightButton);
    Window().ListViewPopupMenu->close();
    Window().findChild<QAction*>("Rename")->trigger();
    return Window().ListView->viewport()->findChild<QLineEdit*>();
  }
  // Renames through the list's menu and the in-place editor.
  void RenameTo(const QString& caption, const QString& edited) {
    QLineEdit* editor = OpenEditor(caption);
    // A failed ASSERT leaves this helper but not the test that called it; the test's own checks on
    // names and files then fail too.
    ASSERT_NE(editor, nullptr) << "no editor opened";
    editor->setText(edited);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
  }
};

// Answers every message box as a user does, with its button, and notes its text.
class BoxAnswerer {
 public:
  // A modal box can hold the test inside its own event loop, where the next line of the test
  // doesn't run but timers still fire. So a timer looks every 50 ms for an active message box,
  // notes its text before the key closes it, and presses Enter. It must be created before the step
  // that opens the box. A box still open at the next tick would be noted a second time.
  BoxAnswerer() {
    timer_.callOnTimeout([this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      texts << box->text();
      QTest::keyClick(box, Qt::Key_Enter);
    });
    timer_.start(50);
  }
  QStringList texts;

 private:
  QTimer timer_;
};

TEST_F(ListTest, SelectionShowsFormatAndDescriptionPanel) {
  TMainWindow& w = Open();
  // Taken before the first selection, because selecting a file without a bext chunk turns the memo
  // grey for good. The later comparison with this colour proves that the grey was set by the
  // selection and was not there by design.
  const QColor designColour = MemoColour(w);
  ClickItem("plain.wav");
  // The fifth panel is the file size: 50 stereo frames of 16 bits are 200 bytes, and with the 44
  // bytes of headers that makes 244.
  EXPECT_EQ(PanelTexts(),
            (QStringList{"16 Bit", "Stereo", "44100 Hz", "C:\\plain.wav", "244 Bytes", "..."}));
  EXPECT_EQ(w.BEXTmemo->toPlainText(), "(Keine BWF-Datei)");
  EXPECT_EQ(MemoColour(w), QColor(238, 238, 238));
  EXPECT_NE(designColour, QColor(238, 238, 238));
  // The panel beside the memo is narrowed to 10 pixels for a file without a bext chunk and opened
  // to 212 for one that has it.
  EXPECT_EQ(w.PanelBWF->width(), 10);
  EXPECT_TRUE(w.SQButton->isEnabled());
  EXPECT_TRUE(w.SpeedButton2->isEnabled());
  // The sound service gets the path on the mapped drive, not the native one behind it.
  EXPECT_EQ(sound.StartedPaths(), std::vector<std::string>{"C:\\plain.wav"});

  ClickItem("bwf.wav");
  EXPECT_EQ(w.BEXTmemo->toPlainText(), "Take eins");
  EXPECT_EQ(w.PanelBWF->width(), 212);
  EXPECT_EQ(MemoColour(w), QColor(238, 238, 238)) << "the grey is never taken back";
  EXPECT_EQ(PanelTexts()[2], "48000 Hz");

  ClickItem("empty.wav");
  // A bext chunk with an empty description has a text of its own, different from the one for a
  // file that has no bext chunk.
  EXPECT_EQ(w.BEXTmemo->toPlainText(), "Keine Beschreibung vorhanden");
  ClickItem("mono8.wav");
  EXPECT_EQ(PanelTexts().mid(0, 3), (QStringList{"8 Bit", "Mono", "22050 Hz"}));
  ClickItem("quad.wav");
  EXPECT_EQ(PanelTexts()[1], "4 Kanäle");
}

// The window goes by the name of the loaded file, not by its content. The file is replaced by one
// of 8000 Hz, yet the panel keeps 44100 Hz until another file has been loaded in between.
TEST_F(ListTest, TheLoadedFileIsNotReadAgain) {
  TMainWindow& w = Open();
  ClickItem("plain.wav");
  // Changed behind the program's back: a new selection of the same name reads nothing.
  Put("plain.wav", PcmFile(1, {1, 2, 3}, 8000));
  // Without this the item would still be selected, and the click would be no new selection at all.
  w.ListView->clearSelection();
  ClickItem("plain.wav");
  EXPECT_EQ(PanelTexts()[2], "44100 Hz");
  // Another file and back: read again.
  ClickItem("bwf.wav");
  ClickItem("plain.wav");
  EXPECT_EQ(PanelTexts()[2], "8000 Hz");
}

// RefreshFileState() is called directly here; AFileDeletedByAnotherProgramLeavesOneNoFileState
// reaches the same state through a paint. All six panels fall back to their placeholder.
TEST_F(ListTest, FileThatVanishesEmptiesTheStatus) {
  TMainWindow& w = Open();
  ClickItem("plain.wav");
  std::filesystem::remove(Native("plain.wav"));
  w.RefreshFileState();
  EXPECT_EQ(w.currentFile(), "");
  EXPECT_EQ(Record().FileName, "");
  EXPECT_EQ(PanelTexts(), QStringList(6, "..."));
  EXPECT_FALSE(w.SQButton->isEnabled());
}

TEST_F(ListTest, MultichannelFileIsPlayedAndOffersSplittingOnce) {
  Open();
  ClickItem("quad.wav");
  // The texts are compared as the program hands them to the sink, where a bare \r separates the
  // lines.
  const std::string question =
      "Multichannel-Wavefile:C:\\quad.wav\rMöchten Sie diese Datei in einzelne Spuren zerlegen?";
  ASSERT_EQ(sink.Boxes().size(), 1u);
  EXPECT_EQ(sink.Boxes()[0].kind, platform::BoxKind::Question);
  EXPECT_EQ(sink.Boxes()[0].text, question);
  EXPECT_EQ(sound.StartedPaths(), std::vector<std::string>{"C:\\quad.wav"});
  EXPECT_FALSE(NativeExists(Native("quad1.wav"))) << "answered No";

  ClickItem("quad.wav");
  EXPECT_EQ(sink.Boxes().size(), 1u) << "not asked again for the same file";

  // Selecting another file in between makes quad.wav new again, so it is asked about a second
  // time. The sink says No while no answer is queued; the queued Yes goes to the next question.
  // The boxes are not cleared, so the count goes from 1 to 2.
  ClickItem("plain.wav");
  sink.QueueAnswer(true);
  ClickItem("quad.wav");
  EXPECT_EQ(sink.Boxes().size(), 2u);
  for (const char* part : {"quad1.wav", "quad2.wav", "quad3.wav", "quad4.wav"})
    EXPECT_TRUE(NativeExists(Native(part))) << part;
}

// A question is wanted just where a Yes can be carried out. Each case therefore checks two things
// that must agree: whether the box came, and whether the first split file exists afterwards.
TEST_F(ListTest, OnlyFilesTheExtractionTakesAreOfferedForSplitting) {
  std::string oddAlign = FmtContent(4, 44100, 16);
  // Bytes 12 and 13 of the fmt content hold the frame size, low byte first. Four channels of 16
  // bits would need 8.
  oddAlign[12] = 10;  // 10-byte frames: not one 16-bit sample per channel
  struct Case {
    const char* name;
    std::string bytes;
    bool asked;
  };
  // The data lengths are ten whole frames each, so a refusal comes from the format and not from a
  // broken length: 24-bit in six channels is 18 bytes a frame and 180 in all, float is 24 and 240,
  // and the odd file has 100 bytes in frames of 10. The appended U16(0) is the size field that
  // follows the fmt content of formats other than PCM.
  const Case cases[] = {
      {"six24.wav",
       RiffImage({{"fmt ", FmtContent(6, 44100, 24)}, {"data", std::string(180, 'x')}}), true},
      {"six8.wav", RiffImage({{"fmt ", FmtContent(6, 44100, 8)}, {"data", std::string(60, 'x')}}),
       true},
      {"sixfloat.wav",
       RiffImage({{"fmt ", FmtContent(6, 44100, 32, 3) + U16(0)}, {"data", std::string(240, 'x')}}),
       true},
      {"sixmulaw.wav",
       RiffImage({{"fmt ", FmtContent(6, 8000, 8, 7) + U16(0)}, {"data", std::string(60, 'x')}}),
       false},
      {"odd.wav", RiffImage({{"fmt ", oddAlign}, {"data", std::string(100, 'x')}}), false},
      {"six16.wav", PcmFile(6, DistinctSamples(6 * 10)), true},
  };
  for (const Case& c : cases) Put(c.name, c.bytes);
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink.Clear();
    // The Yes is queued even where no question is expected: if one came anyway, it would be
    // carried out and the check for the split file would fail as well.
    sink.QueueAnswer(true);
    ClickItem(c.name);
    QTest::qWait(10);
    if (c.asked) {
      ASSERT_EQ(sink.Boxes().size(), 1u);
      EXPECT_EQ(sink.Boxes()[0].kind, platform::BoxKind::Question);
    } else {
      // The text after << is evaluated only when the check fails, so Boxes()[0] is not touched
      // while the list is empty.
      EXPECT_TRUE(sink.Boxes().empty()) << sink.Boxes()[0].text;
    }
    // Cuts the four characters of ".wav": "six24.wav" becomes "six24", whose first track is
    // "six241.wav".
    const std::string stem = std::string(c.name).substr(0, std::strlen(c.name) - 4);
    EXPECT_EQ(NativeExists(Native(stem + "1.wav")), c.asked) << "a Yes is carried out";
  }
}

TEST_F(ListTest, AFileDeletedByAnotherProgramLeavesOneNoFileState) {
  TMainWindow& w = Open();
  ClickItem("bwf.wav");
  ASSERT_TRUE(w.SpeedButton2->isEnabled());
  std::filesystem::remove(Native("bwf.wav"));
  // The next paint of the view finds the file gone.
  w.PaintBox->repaint();
  // Lets whatever the paint has queued run before the state is read.
  QApplication::processEvents();
  EXPECT_EQ(w.currentFile(), "");
  EXPECT_EQ(w.BEXTmemo->toPlainText(), "Keine Datei ausgewählt");
  EXPECT_EQ(PanelTexts(), QStringList(6, "..."));
  for (QWidget* control :
       std::initializer_list<QWidget*>{w.SQButton, w.SpeedButton1, w.SpeedButton2})
    EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
  EXPECT_FALSE(w.ActionShowFileProperties->isEnabled());
  EXPECT_TRUE(w.ListView->selectedItems().isEmpty());
  // The record itself must be emptied, not just the panels: code that reads the channel count or
  // the chunk chain would otherwise go on working with a file that is gone.
  EXPECT_EQ(Record().Hdr.nChannels, 0) << "nothing of the old format stays";
  EXPECT_EQ(Record().ChunkChain, nullptr);
  // The action is triggered directly, as a shortcut could do it; with no file it must open no
  // window and show no box.
  w.ActionShowFileProperties->trigger();
  EXPECT_EQ(PropertiesWin, nullptr);
  EXPECT_TRUE(sink.Boxes().empty());

  // Another file brings everything back.
  ClickItem("plain.wav");
  EXPECT_EQ(PanelTexts()[3], "C:\\plain.wav");
  EXPECT_TRUE(w.SpeedButton2->isEnabled());
  EXPECT_TRUE(w.ActionShowFileProperties->isEnabled());
}

// The last multichannel file must not outlive a change of folder. If quad.wav stayed in the
// record, a click on empty space in the new folder could ask about it again, and the queued Yes
// would write its tracks into the root folder. The names there, taken before the click, would show
// that.
TEST_F(ListTest, AClickBesideTheNamesOfAnotherFolderOffersNothingOfTheLastFile) {
  MakeFolder("sub");
  Put("sub/x.wav", PcmFile(1, {1, 2}));
  TMainWindow& w = Open();
  ClickItem("quad.wav");  // asked, and answered No
  ASSERT_EQ(sink.Boxes().size(), 1u);
  QTreeWidgetItem* drive = w.TreeView1->topLevelItem(0);
  drive->setExpanded(true);
  ASSERT_EQ(drive->childCount(), 1);
  w.TreeView1->setCurrentItem(drive->child(0));
  ASSERT_EQ(ListCaptions(), QStringList{"x.wav"});
  const std::vector<std::string> before = NamesIn(Root());

  // No name under the pointer: no file is selected, and none is asked about.
  sink.QueueAnswer(true);
  QWidget* area = w.ListView->viewport();
  // Five pixels inside the lower right corner, far from the single short name at the top left.
  QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(area->width() - 5, area->height() - 5));
  QApplication::processEvents();
  EXPECT_EQ(w.currentFile(), "");
  EXPECT_EQ(sink.Boxes().size(), 1u) << sink.Boxes().back().text;
  EXPECT_EQ(NamesIn(Root()), before);
  EXPECT_EQ(Record().Hdr.nChannels, 0) << "nothing of quad.wav stays in the record";
}

TEST_F(ListTest, AFileWhoseNameIsNotUtf8IsReadPlayedAndRenamed) {
  const std::string latin1 = "Take \xE4.wav";  // as an older system wrote it
  Put(latin1, PcmFile(2, DistinctSamples(2 * 8)));
  TMainWindow& w = Open();
  // The byte E4 is not valid UTF-8 here, so the conversion puts a replacement character in its
  // place and the caption can't be turned back into the file name. The window must keep the bytes
  // of the name beside the caption; currentFile(), the played path and the rename below all depend
  // on that.
  const QString caption = QString::fromStdString(latin1);
  ASSERT_TRUE(ListCaptions().contains(caption));
  ClickItem(caption);
  EXPECT_EQ(w.currentFile(), "C:\\" + latin1);
  EXPECT_EQ(PanelTexts().mid(0, 3), (QStringList{"16 Bit", "Stereo", "44100 Hz"}));
  EXPECT_EQ(sound.StartedPaths(), std::vector<std::string>{"C:\\" + latin1});
  EXPECT_TRUE(sink.Boxes().empty()) << sink.Boxes()[0].text;

  RenameTo(caption, "neu");
  EXPECT_TRUE(NativeExists(Native("neu.wav")));
  EXPECT_FALSE(NativeExists(Native(latin1)));
  EXPECT_EQ(w.currentFile(), "C:\\neu.wav");
  EXPECT_TRUE(sink.Boxes().empty()) << sink.Boxes()[0].text;
}

TEST_F(ListTest, SpaceKeyPlaysTheSelectedFileWithoutAsking) {
  TMainWindow& w = Open();
  w.ListView->setFocus();
  w.ListView->setCurrentRow(int(ListCaptions().indexOf("plain.wav")));
  // Drops whatever the selection may have started, so that the list below holds the key's own
  // call.
  sound.ClearCalls();
  QTest::keyClick(w.ListView, Qt::Key_Space);
  EXPECT_EQ(sound.StartedPaths(), std::vector<std::string>{"C:\\plain.wav"});
  // Space differs from Return and from a click: it plays a multichannel file without offering to
  // split it.
  w.ListView->setCurrentRow(int(ListCaptions().indexOf("quad.wav")));
  QTest::keyClick(w.ListView, Qt::Key_Space);
  EXPECT_TRUE(sink.Boxes().empty());
}

TEST_F(ListTest, ReturnOnAnEntryDoesWhatAClickDoes) {
  TMainWindow& w = Open();
  w.ListView->setFocus();
  w.ListView->setCurrentRow(int(ListCaptions().indexOf("plain.wav")));
  sound.ClearCalls();
  QTest::keyClick(w.ListView, Qt::Key_Return);
  EXPECT_EQ(sound.StartedPaths(), std::vector<std::string>{"C:\\plain.wav"});
  // Enter on the number pad is a key of its own in Qt and has to be handled beside Return.
  QTest::keyClick(w.ListView, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(sound.StartedPaths().size(), 2u);
  // Return in the rename editor renames, and plays nothing.
  RenameTo("plain.wav", "neu");
  EXPECT_TRUE(ListCaptions().contains("neu.wav"));
  // The count stays at 2: the Return that commits the editor must not also reach the list as a
  // request to play.
  EXPECT_EQ(sound.StartedPaths().size(), 2u);
  EXPECT_TRUE(sink.Boxes().empty());

  // A multichannel file is offered for splitting, as on its first click.
  w.ListView->setCurrentRow(int(ListCaptions().indexOf("quad.wav")));
  QTest::keyClick(w.ListView, Qt::Key_Return);
  ASSERT_EQ(sink.Boxes().size(), 1u);
  EXPECT_EQ(sink.Boxes()[0].kind, platform::BoxKind::Question);
}

// The ending is added unless the name already has it, in upper or lower case, with something in
// front of it. So "Take 2" gets it, "Take 1 Größe.WAV" keeps its own, and ".wav" alone counts as a
// bare name and becomes ".wav.wav". The cases form a chain: each renames the file that the one
// before it left.
TEST_F(ListTest, RenameAppendsWavAsTheRuleSays) {
  struct Case {
    QString edited, expected;
  };
  TMainWindow& w = Open();
  QString current = "plain.wav";
  for (const Case& c : std::vector<Case>{{"Take 2", "Take 2.wav"},
                                         {"Take 1 Größe.WAV", "Take 1 Größe.WAV"},
                                         {".wav", ".wav.wav"},
                                         {"a.wav", "a.wav"}}) {
    ClickItem(current);
    RenameTo(current, c.edited);
    EXPECT_TRUE(ListCaptions().contains(c.expected)) << c.expected.toStdString();
    EXPECT_TRUE(NativeExists(Native(c.expected.toStdString())));
    EXPECT_FALSE(NativeExists(Native(current.toStdString())));
    EXPECT_EQ(w.currentFile(), "C:\\" + c.expected.toStdString());
    EXPECT_EQ(PanelTexts()[3], "C:\\" + c.expected);
    current = c.expected;
  }
  EXPECT_TRUE(sink.Boxes().empty());
}

TEST_F(ListTest, RenameNeverReplacesAFileAndKeepsTheOldName) {
  TMainWindow& w = Open();
  ClickItem("plain.wav");
  // The target's bytes are kept for comparison, since a rename that replaced it would still leave
  // a file called bwf.wav.
  const std::string before = ReadNative(Native("bwf.wav"));
  RenameTo("plain.wav", "bwf");
  EXPECT_EQ(ReadNative(Native("bwf.wav")), before);
  EXPECT_TRUE(NativeExists(Native("plain.wav")));
  EXPECT_TRUE(ListCaptions().contains("plain.wav"));
  EXPECT_EQ(ListCaptions().count("bwf.wav"), 1);
  EXPECT_EQ(w.currentFile(), "C:\\plain.wav");
  ASSERT_EQ(sink.Texts().size(), 1u);
  // Only the fixed beginning is compared; the reason follows after the \r.
  EXPECT_TRUE(sink.Texts()[0].starts_with(
      "Die Datei \"C:\\plain.wav\" konnte nicht in \"bwf.wav\" umbenannt werden:\r"));

  sink.Clear();
  // A slash would make the name a path into another folder, so it is refused with one box and the
  // file stays.
  RenameTo("plain.wav", "sub/x");
  EXPECT_TRUE(NativeExists(Native("plain.wav")));
  EXPECT_EQ(sink.Texts().size(), 1u);
}

TEST_F(ListTest, ARefusedRenameInTheEditorShowsOneRealBoxAndKeepsTheName) {
  struct Case {
    const char* typed;
    QString box;
  };
  // The expected texts have \n where the recording sink sees \r: these are read from the real box,
  // in which the line break is already converted.
  const Case cases[] = {
      {"bwf", "Die Datei \"C:\\plain.wav\" konnte nicht in \"bwf.wav\" umbenannt werden:\n"},
      {"sub/x", "Der Name \"sub/x.wav\" ist als Dateiname nicht möglich."},
  };
  TMainWindow& w = Open();
  // Real modal boxes: a box opened while the editor commits takes its focus away.
  app::QtMessageSink boxes;
  // From here on, boxes are real windows and the fixture's sink records nothing, until it is
  // installed again after the loop.
  platform::InstallMessageSink(&boxes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ClickItem("plain.wav");
    QLineEdit* editor = OpenEditor("plain.wav");
    ASSERT_NE(editor, nullptr);
    // The name is typed key by key over the old one, and not set with setText, so that the editor
    // is used and left as a user does it.
    editor->selectAll();
    QTest::keyClicks(editor, c.typed);
    BoxAnswerer answerer;
    QTest::keyClick(editor, Qt::Key_Return);
    // Long enough for eight ticks of the answerer. Had the loss of focus committed the edit a
    // second time, the second box would appear in this time and be counted.
    QTest::qWait(400);
    ASSERT_EQ(answerer.texts.size(), 1) << answerer.texts.join(" | ").toStdString();
    EXPECT_TRUE(answerer.texts[0].startsWith(c.box)) << answerer.texts[0].toStdString();
    EXPECT_FALSE(w.ListView->isEditing());
    EXPECT_TRUE(ListCaptions().contains("plain.wav"));
    EXPECT_TRUE(NativeExists(Native("plain.wav")));
    EXPECT_EQ(w.currentFile(), "C:\\plain.wav");
  }
  platform::InstallMessageSink(&sink);
  ClickItem("bwf.wav");
  EXPECT_EQ(w.currentFile(), "C:\\bwf.wav") << "the window goes on";
}

TEST_F(ListTest, AnEditEndedByAClickElsewhereRenamesOnce) {
  TMainWindow& w = Open();
  ClickItem("plain.wav");
  QLineEdit* editor = OpenEditor("plain.wav");
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "neu");
  // The click takes the focus from the editor, and that ends the edit without Return. The checks
  // below look for traces of a second commit: a doubled ending or an error box.
  QTest::mouseClick(w.TreeView1->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  QApplication::processEvents();
  EXPECT_FALSE(w.ListView->isEditing());
  EXPECT_TRUE(NativeExists(Native("neu.wav")));
  EXPECT_FALSE(NativeExists(Native("neu.wav.wav")));
  EXPECT_TRUE(sink.Boxes().empty()) << sink.Boxes()[0].text;
}

TEST_F(ListTest, EditingNeedsARightClickFirst) {
  TMainWindow& w = Open();
  ClickItem("plain.wav");
  EXPECT_FALSE(w.renameAllowed());
  ClickItem("plain.wav");  // a second slow click would start editing in a plain list
  // F2 is Qt's usual key for editing an item; without the right click it must open no editor
  // either.
  QTest::keyClick(w.ListView, Qt::Key_F2);
  EXPECT_EQ(w.ListView->viewport()->findChild<QLineEdit*>(), nullptr);
  ClickItem("plain.wav", Qt::RightButton);
  EXPECT_TRUE(w.renameAllowed());
  EXPECT_TRUE(w.ListViewPopupMenu->isVisible());
  w.ListViewPopupMenu->close();
}

TEST_F(ListTest, DeleteMovesTheFileToTheTrashAfterAsking) {
  TMainWindow& w = Open();
  ClickItem("plain.wav");
  w.ListView->setFocus();
  QTest::keyClick(w.ListView, Qt::Key_Delete);  // answered No
  EXPECT_TRUE(NativeExists(Native("plain.wav")));
  ASSERT_EQ(sink.Boxes().size(), 1u);
  EXPECT_EQ(sink.Boxes()[0].text, "Die Datei \"C:\\plain.wav\" in den Papierkorb verschieben?");

  sink.QueueAnswer(true);
  QTest::keyClick(w.ListView, Qt::Key_Delete);
  EXPECT_FALSE(NativeExists(Native("plain.wav")));
  // The trash follows the desktop's layout: below the data folder, with the files themselves in
  // "files".
  const std::string trash = std::string(getenv("XDG_DATA_HOME")) + "/Trash/files/";
  EXPECT_TRUE(NativeExists(trash + "plain.wav"));
  EXPECT_FALSE(ListCaptions().contains("plain.wav"));
  EXPECT_EQ(w.currentFile(), "");
  EXPECT_EQ(Record().FileName, "");
  EXPECT_EQ(PanelTexts()[0], "...");
  // The trash lies outside the test's drive, so the file is taken out here; otherwise its name
  // would already be in use there at the next deletion.
  std::filesystem::remove(trash + "plain.wav");
}

TEST_F(ListTest, AFileThatCannotBeMovedStaysListedWithTheReason) {
  TMainWindow& w = Open();
  ClickItem("bwf.wav");
  std::filesystem::remove(Native("bwf.wav"));  // gone behind the program's back
  sink.QueueAnswer(true);
  w.ActionDeleteFile->trigger();
  // The question comes first, then the reason why the move failed.
  ASSERT_EQ(sink.Texts().size(), 2u);
  EXPECT_TRUE(sink.Texts()[1].starts_with(
      "Die Datei \"C:\\bwf.wav\" konnte nicht in den Papierkorb verschoben werden:\r"));
  EXPECT_TRUE(ListCaptions().contains("bwf.wav"));
}

// A fresh account has no ~/.local/share yet: the trash is made there, with its parents,
// and the file arrives in it; where the trash cannot be made, the file stays listed and
// the box says why.
TEST_F(ListTest, DeleteMakesTheTrashOfAFreshAccount) {
  std::string home = (std::filesystem::temp_directory_path() / "sonivue-home-XXXXXX").string();
  // mkdtemp writes the final name into the string itself, replacing the six X.
  ASSERT_NE(mkdtemp(home.data()), nullptr);
  // Copied into strings, because the pointers from getenv need not stay valid once the variables
  // are changed.
  const std::string oldHome = getenv("HOME");
  const std::string oldData = getenv("XDG_DATA_HOME");
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_DATA_HOME");
  TMainWindow& w = Open();
  const std::vector<std::string> before = NamesIn(Root());

  ClickItem("plain.wav");
  sink.QueueAnswer(true);
  w.ActionDeleteFile->trigger();
  EXPECT_EQ(sink.Texts().size(), 1u) << "only the question";
  const std::string trash = home + "/.local/share/Trash";
  EXPECT_EQ(ReadNative(trash + "/files/plain.wav"), PcmFile(2, DistinctSamples(2 * 50)));
  // The info file beside the trashed one records where it came from, as the native path and not
  // the one on drive C:.
  EXPECT_NE(ReadNative(trash + "/info/plain.wav.trashinfo").find("\nPath=" + Native("plain.wav")),
            std::string::npos);
  EXPECT_FALSE(ListCaptions().contains("plain.wav"));
  std::vector<std::string> after = NamesIn(Root());
  // With the deleted name added back, the folder must equal its earlier state. That also shows
  // that no trash folder was made beside the files. Both lists are sorted, so the order of
  // NamesIn() doesn't matter.
  after.push_back("plain.wav");
  std::sort(after.begin(), after.end());
  std::vector<std::string> expected = before;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(after, expected) << "nothing new beside the files";

  // bwf.wav is a regular file, so no folder can be created below it, whatever rights the test runs
  // with.
  setenv("XDG_DATA_HOME", (Native("bwf.wav") + "/data").c_str(), 1);  // below a file
  sink.Clear();
  ClickItem("bwf.wav");
  sink.QueueAnswer(true);
  w.ActionDeleteFile->trigger();
  EXPECT_EQ(sink.Texts().size(), 2u);
  EXPECT_EQ(sink.Texts().back(),
            "Die Datei \"C:\\bwf.wav\" konnte nicht in den Papierkorb verschoben werden:\r"
            "Der Papierkorb \"" +
                Native("bwf.wav") +
                "/data/Trash\" kann nicht angelegt werden: Der Pfad wurde nicht gefunden.");
  EXPECT_TRUE(NativeExists(Native("bwf.wav")));
  EXPECT_TRUE(ListCaptions().contains("bwf.wav"));

  // The environment belongs to the whole process, so later tests would otherwise look for their
  // trash in the folder removed here.
  setenv("HOME", oldHome.c_str(), 1);
  setenv("XDG_DATA_HOME", oldData.c_str(), 1);
  std::filesystem::remove_all(home);
}

TEST_F(ListTest, BwfDescriptionIsSavedIntoTheFile) {
  TMainWindow& w = Open();
  ClickItem("plain.wav");
  w.BEXTmemo->setPlainText("geändert");
  EXPECT_FALSE(w.BEXTbutton->isEnabled()) << "a file without bext chunk has nothing to save";

  ClickItem("bwf.wav");
  EXPECT_FALSE(w.BEXTbutton->isEnabled());
  w.BEXTmemo->setPlainText("Take zwei");
  EXPECT_TRUE(w.BEXTbutton->isEnabled());
  QTest::mouseClick(w.BEXTbutton, Qt::LeftButton);
  // The whole file is compared, so saving may change the description and nothing else, the samples
  // included.
  EXPECT_EQ(ReadNative(Native("bwf.wav")), BwfImage("Take zwei"));
  EXPECT_EQ(w.BEXTmemo->toPlainText(), "Take zwei");
  EXPECT_FALSE(w.BEXTbutton->isEnabled());
  EXPECT_TRUE(sink.Boxes().empty());

  // One byte more than the field holds. The text is refused as a whole and not shortened, so the
  // file keeps "Take zwei".
  w.BEXTmemo->setPlainText(QString(257, 'x'));
  QTest::mouseClick(w.BEXTbutton, Qt::LeftButton);
  EXPECT_EQ(ReadNative(Native("bwf.wav")), BwfImage("Take zwei"));
  ASSERT_EQ(sink.Texts().size(), 1u);
  EXPECT_NE(sink.Texts()[0].find("höchstens 256 Bytes"), std::string::npos);
}

// What mediainfo, the tool an archive checks a file with, shows as the file's description.
std::string MediainfoDescription(const std::string& nativePath) {
  // A failure comes back as a text, so the comparison in the test fails and shows the cause. The
  // output is trimmed because the tool ends it with a line break.
  QProcess mediainfo;
  mediainfo.start("mediainfo",
                  {"--Inform=General;%Description%", QString::fromStdString(nativePath)});
  if (!mediainfo.waitForFinished(30000) || mediainfo.exitCode() != 0) return "(mediainfo failed)";
  return mediainfo.readAllStandardOutput().trimmed().toStdString();
}

TEST_F(ListTest, AnEditedRecorderDescriptionKeepsItsLineEndsAndReadsRightInMediainfo) {
  if (QStandardPaths::findExecutable("mediainfo").isEmpty())
    GTEST_SKIP() << "mediainfo is not installed (scripts/setup installs it)";
  Put("take.wav", BwfImage("sSPEED=025.000-ND\r\nsTAKE=01\r\n"));
  TMainWindow& w = Open();
  ClickItem("take.wav");
  // The old text ends with a line break, so the cursor lands on an empty last line and the new
  // word starts there.
  w.BEXTmemo->moveCursor(QTextCursor::End);
  w.BEXTmemo->insertPlainText("Größe");  // QTest types ASCII only
  QTest::keyClick(w.BEXTmemo, Qt::Key_Return);
  QTest::keyClicks(w.BEXTmemo, "Ende");
  QTest::mouseClick(w.BEXTbutton, Qt::LeftButton);
  EXPECT_TRUE(sink.Boxes().empty());
  // The memo works with \n alone; the file must get \r\n, for the old lines and the new one alike.
  // The literal is split after \xDF because the following "e" is a hex digit and would be read as
  // part of the escape.
  EXPECT_EQ(ReadNative(Native("take.wav")), BwfImage("sSPEED=025.000-ND\r\nsTAKE=01\r\nGr\xF6\xDF"
                                                     "e\r\nEnde"));
  EXPECT_EQ(MediainfoDescription(Native("take.wav")),
            "sSPEED=025.000-ND / sTAKE=01 / Größe / Ende");
  EXPECT_EQ(w.BEXTmemo->toPlainText(), "sSPEED=025.000-ND\nsTAKE=01\nGröße\nEnde");
}

// A list may scroll to bring a clicked item fully into sight, which would put another name under
// the pointer. The test makes a list too wide for its view, clicks names cut by the edge and
// checks that nothing moves, while the keyboard may still scroll.
TEST_F(MainWindowTest, AClickIntoAPartlyVisibleColumnKeepsTheNameUnderThePointer) {
  const QString longName = "b Aufnahme im grossen Saal.wav";
  Put(longName.toStdString(), PcmFile(1, {1, 2}));
  for (int i = 0; i < 60; ++i)
    Put(QString::asprintf("a%02d.wav", i).toStdString(), PcmFile(1, {std::int16_t(i)}));
  TMainWindow& w = Open();
  QListWidget& list = *w.ListView;
  const QRect visible = list.viewport()->rect();
  QScrollBar* sideways = list.horizontalScrollBar();
  ASSERT_GT(sideways->maximum(), 0) << "the names need more columns than the list shows";

  // Renamed to the longest name of the list, through the editor.
  ClickItem("a07.wav", Qt::RightButton);
  w.ListViewPopupMenu->close();
  w.findChild<QAction*>("Rename")->trigger();
  auto* editor = list.viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  // A name longer than the rest arrives after the list was laid out, so the width of the items has
  // to be worked out anew.
  editor->setText("c die laengste Aufnahme im Saal.wav");
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_EQ(list.findItems("c die laengste Aufnahme im Saal.wav", Qt::MatchExactly).size(), 1);

  // Every name whole: its place is as wide as the item's drawing needs.
  QStyleOptionViewItem option;
  // Built from the list's own font and icon size, so that the delegate is asked for the width
  // under the conditions in which it draws.
  option.initFrom(list.viewport());
  option.font = list.font();
  option.decorationSize = list.iconSize();
  option.decorationPosition = QStyleOptionViewItem::Left;
  option.widget = &list;
  for (int row = 0; row < list.count(); ++row) {
    QListWidgetItem* item = list.item(row);
    const QSize needed = list.itemDelegate()->sizeHint(option, list.indexFromItem(item));
    EXPECT_GE(list.visualItemRect(item).width(), needed.width()) << item->text().toStdString();
  }

  // Scrolled to `offset`, a click near the edge at `x` into the item that the edge cuts.
  const auto clickCutItem = [&](int offset, int x) {
    sideways->setValue(offset);
    QListWidgetItem* cut = nullptr;
    for (int row = 0; row < list.count() && !cut; ++row) {
      const QRect rect = list.visualItemRect(list.item(row));
      // Wanted is an item that lies under x but reaches beyond the viewport.
      if (rect.left() < x && rect.right() > x && !visible.contains(rect)) cut = list.item(row);
    }
    ASSERT_NE(cut, nullptr) << "no column is cut at x = " << x;
    SCOPED_TRACE(cut->text().toStdString());
    const QPoint point(x, list.visualItemRect(cut).center().y());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, point);
    // The view would move after the time for a double click, when a second click comes.
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    EXPECT_EQ(sideways->value(), offset) << "the list stayed where it was";
    EXPECT_EQ(list.itemAt(point), cut) << "the name is still under the pointer";
    EXPECT_EQ(w.currentFile(), "C:\\" + cut->text().toStdString());
  };
  // The list scrolls by whole columns: only its right edge cuts one.
  clickCutItem(0, visible.right() - 3);
  // Again with the list scrolled by one step, so that the position to be kept is not just the
  // starting one.
  clickCutItem(1, visible.right() - 3);

  // Keys still bring the name they move to into sight.
  list.setFocus();
  for (int i = 0; i < 40; ++i) QTest::keyClick(&list, Qt::Key_Down);
  const QRect current = list.visualItemRect(list.currentItem());
  // Just the upper left corner, the start of the name, is required to be in sight.
  EXPECT_TRUE(visible.contains(current.topLeft())) << current.x() << " of " << visible.width();
}

TEST_F(MainWindowTest, BrokenFilesNeitherCrashNorStopTheWindow) {
  const std::string fmt = FmtContent(2, 44100, 16);
  std::string zeroAlign = fmt;
  // Bytes 12 and 13 are the frame size and bytes 2 and 3 the channel count; with zero in either, a
  // calculation that divides by it would fail.
  zeroAlign[12] = zeroAlign[13] = '\0';
  std::string noChannels = fmt;
  noChannels[2] = noChannels[3] = '\0';
  // Each file breaks one thing: no content, a bare or missing header, a missing fmt chunk, zeros
  // in the format, a data chunk that claims 100000000 bytes but has 8, a bext chunk of two bytes,
  // and three bytes of data where one frame takes four.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"empty.wav", ""},
      {"riff-only.wav", "RIFF"},
      {"junk.wav", std::string(100, '\xA5')},
      {"no-fmt.wav", RiffImage({{"data", Samples16({1, 2, 3, 4})}})},
      {"zero-align.wav", RiffImage({{"fmt ", zeroAlign}, {"data", Samples16({1, 2, 3, 4})}})},
      {"no-channels.wav", RiffImage({{"fmt ", noChannels}, {"data", Samples16({1, 2})}})},
      {"data-past-end.wav",
       RiffImage({{"fmt ", fmt}, {"data", Samples16({1, 2, 3, 4}), 100000000}})},
      {"tiny-bext.wav", RiffImage({{"fmt ", fmt}, {"bext", "ab"}, {"data", Samples16({1, 2})}})},
      {"odd-data.wav", RiffImage({{"fmt ", fmt}, {"data", "abc"}})},
  };
  for (const auto& [name, bytes] : files) Put(name, bytes);
  Put("good.wav", PcmFile(1, {1, 2, 3}));
  TMainWindow& w = Open();
  QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);  // EDIT mode: a release splits
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    ClickItem(QString::fromStdString(name));
    // Grabbing the view draws it, so the waveform code runs on the broken file, here at the start
    // and below at the far end of the scroll range.
    GrabView();
    w.ScrollBar1->triggerAction(QAbstractSlider::SliderToMaximum);
    GrabView();
    QTest::mouseClick(w.PaintBox, Qt::LeftButton, {}, QPoint(3, 10));
    w.BEXTmemo->setPlainText("neu");
    QTest::mouseClick(w.BEXTbutton, Qt::LeftButton);
  }
  // After all the broken files the same window must still load a sound one, and the clicks and
  // saves above must not have touched its bytes.
  ClickItem("good.wav");
  EXPECT_EQ(PanelTexts()[3], "C:\\good.wav");
  EXPECT_EQ(ReadNative(Native("good.wav")), PcmFile(1, {1, 2, 3}));
}

}  // namespace
