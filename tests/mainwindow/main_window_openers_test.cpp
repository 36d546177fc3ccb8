// The other windows open from the main window once each: properties beside it, the text
// window with the folder's list, the generator and the recorder modally.
#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <functional>

#include "generator/generator_form.h"
#include "main_window_fixture.h"
#include "mainwindow/text_info_win.h"
#include "properties/properties_win.h"
#include "recorder/record_form.h"
#include "support/temp_drive.h"
#include "wavefile/wave_builder.h"

using namespace window_test;

namespace {

// Closes the modal window that `open` shows, noting what it was.
template <typename Window>
Window* OpenModal(const std::function<void()>& open) {
  // Stays null if no modal window of the expected type appears, which is what the callers check.
  Window* seen = nullptr;
  // Queued before open() because open() does not return while the modal window is up; the timer
  // then fires inside that window's own event loop.
  QTimer::singleShot(0, [&] {
    seen = qobject_cast<Window*>(QApplication::activeModalWidget());
    // Closes whatever modal window is there, even one of the wrong type. Otherwise open() would
    // never return and the test would hang instead of failing.
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  open();
  // The window has been closed by now and may already be deleted, so callers may compare this
  // pointer with null but not use it.
  return seen;
}

TEST_F(MainWindowTest, PropertiesOpenOnceAndComeToTheFront) {
  Put("a.wav", testing_support::PcmFile(2, {1, 2, 3, 4}));
  TMainWindow& w = Open();
  ClickItem("a.wav");
  QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
  TPropertiesWin* first = PropertiesWin;
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  // The second request comes through the menu action instead of the button; both must lead to the
  // same window.
  w.ActionShowFileProperties->trigger();
  EXPECT_EQ(PropertiesWin, first) << "not built a second time";
  first->close();
  // Checked without running events in between: the variable has to be empty as soon as close()
  // returns.
  EXPECT_EQ(PropertiesWin, nullptr);
}

// Escape closes each window the main window opens beside it, wherever its focus is.
TEST_F(MainWindowTest, EscapeClosesThePropertiesAndTheFileListWindow) {
  Put("a.wav", testing_support::PcmFile(2, {1, 2, 3, 4}));
  TMainWindow& w = Open();
  ClickItem("a.wav");
  // A failed ASSERT in here leaves only the lambda, not the test, so the pointer checks after each
  // call still run.
  const auto pressEscapeIn = [](QWidget* window, QWidget* focus) {
    window->activateWindow();
    // Keyboard focus takes hold only in an active window, so the wait must come before setFocus().
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_Escape);
    // Lets anything the key press left queued finish before the caller looks at the window's
    // variable.
    QApplication::processEvents();
  };
  w.ActionShowFileProperties->trigger();
  ASSERT_NE(PropertiesWin, nullptr);
  // The focus sits in a text editor, a child that gets the key before its window does.
  pressEscapeIn(PropertiesWin, PropertiesWin->findChild<QPlainTextEdit*>());
  EXPECT_EQ(PropertiesWin, nullptr);

  w.ActionShowFileList->trigger();
  ASSERT_NE(TextInfoWin, nullptr);
  pressEscapeIn(TextInfoWin, TextInfoWin->Memo);
  EXPECT_EQ(TextInfoWin, nullptr);
  EXPECT_TRUE(w.isVisible()) << "the main window stays";
}

TEST_F(MainWindowTest, FileListTextShowsTheFolderAndClosesWithTheNextFile) {
  // Created in reverse order, so that the sorted text below cannot come from the order of
  // creation.
  Put("b.wav", testing_support::PcmFile(1, {1}));
  Put("a.wav", testing_support::PcmFile(1, {2}));
  TMainWindow& w = Open();
  w.ActionShowFileList->trigger();
  ASSERT_NE(TextInfoWin, nullptr);
  // The folder comes first, then an empty line, then one bare file name per line.
  EXPECT_EQ(TextInfoWin->Memo->toPlainText(), "C:\\\n\na.wav\nb.wav");
  ClickItem("a.wav");
  EXPECT_EQ(TextInfoWin, nullptr);
}

TEST_F(MainWindowTest, GeneratorAndRecorderOpenModallyAndEmptyTheirVariables) {
  TMainWindow& w = Open();
  EXPECT_NE(
      OpenModal<TGeneratorForm2>([&] { QTest::mouseClick(w.GeneratorButton, Qt::LeftButton); }),
      nullptr);
  EXPECT_EQ(GeneratorForm2, nullptr);
  EXPECT_NE(OpenModal<TRecordForm2>([&] { QTest::mouseClick(w.BitBtn1, Qt::LeftButton); }),
            nullptr);
  // The recorder's variable is checked after a round of events, while the generator's above must
  // be empty at once.
  QApplication::processEvents();
  EXPECT_EQ(RecordForm2, nullptr);
}

// A stand-in for the desktop's mail program that notes how it was called.
class MailTest : public MainWindowTest {
 protected:
  void SetUp() override {
    bin_ = Native("bin");
    MakeFolder("bin");
    oldPath_ = getenv("PATH");
    // PATH holds nothing but this folder, so a mail program installed on the machine cannot be
    // found. The scripts still run: they name /bin/sh in full and use only what the shell has
    // built in.
    setenv("PATH", bin_.c_str(), 1);
  }
  // PATH belongs to the whole process and would otherwise carry over into later tests.
  void TearDown() override { setenv("PATH", oldPath_.c_str(), 1); }
  void InstallMailProgram() {
    // Writes one argument per line. The quoted "$@" keeps a path with spaces together as one
    // argument.
    Put("bin/xdg-email", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + Native("mail-args") + "\"\n");
    std::filesystem::permissions(Native("bin/xdg-email"), std::filesystem::perms::owner_all);
  }
  std::string bin_;
  std::string oldPath_;
};

TEST_F(MailTest, SendsTheSelectedFileAsAnAttachment) {
  InstallMailProgram();
  Put("take.wav", testing_support::PcmFile(1, {1}));
  TMainWindow& w = Open();
  ClickItem("take.wav");
  w.ActionSendMail->trigger();
  // The script runs as a process of its own, so its output file may appear only after trigger()
  // has returned.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !testing_support::ReadNative(Native("mail-args")).empty(); }));
  // The mail program gets the native path, as it knows nothing of drive letters.
  EXPECT_EQ(testing_support::ReadNative(Native("mail-args")),
            "--attach\n" + Native("take.wav") + "\n");
  EXPECT_TRUE(sink.Boxes().empty());
}

TEST_F(MailTest, SaysSoWhenThereIsNoMailProgramAndWhereTheFileLies) {
  struct Case {
    std::string what;
    std::string xdgEmail;  // the script on PATH; none when empty
    // Fragments that must each occur in the message, in no fixed order.
    std::vector<std::string> parts;
  };
  const Case cases[] = {
      {"no xdg-email", "", {"Es wurde kein E-Mail-Programm gefunden (xdg-email fehlt)."}},
      // What xdg-email does on a desktop without a mail program: a line on stderr, status 3.
      {"xdg-email without a mail program",
       "#!/bin/sh\necho \"xdg-email: no method available for opening 'mailto:'\" >&2\nexit 3\n",
       {"Die E-Mail konnte nicht angelegt werden",
        "(xdg-email: no method available for opening 'mailto:')"}},
  };
  Put("take.wav", testing_support::PcmFile(1, {1}));
  TMainWindow& w = Open();
  w.ActionSendMail->trigger();
  ASSERT_EQ(sink.Texts().size(), 1u) << "no file selected yet";
  ClickItem("take.wav");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round starts without a script; removing a file that is not there is no error.
    std::filesystem::remove(Native("bin/xdg-email"));
    if (!c.xdgEmail.empty()) {
      Put("bin/xdg-email", c.xdgEmail);
      std::filesystem::permissions(Native("bin/xdg-email"), std::filesystem::perms::owner_all);
    }
    // Cleared so that the wait below ends on this round's message and not on the previous one.
    sink.Clear();
    w.ActionSendMail->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sink.Texts().empty(); }, 30000));
    ASSERT_EQ(sink.Texts().size(), 1u);
    const std::string text = sink.Texts()[0];
    for (const std::string& part : c.parts) EXPECT_NE(text.find(part), std::string::npos) << text;
    // Both failures end alike, with the native path, so that the user can attach the file by hand.
    EXPECT_TRUE(text.ends_with("Die Datei liegt hier:\r" + Native("take.wav"))) << text;
  }
}

}  // namespace
