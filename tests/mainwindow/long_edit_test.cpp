// Long edits in the window: strip, split and extraction run on a worker while the window
// stays drawn and takes no other edit; after half a second a dialog shows how far they are,
// and its "Abbrechen" leaves the folder as it was; the edit's boxes appear on the window's
// thread.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "main_window_fixture.h"
#include "mainwindow/long_edit.h"
#include "properties/properties_win.h"
#include "support/folder_checksums.h"
#include "support/temp_drive.h"
#include "wavefile/wave_builder.h"
#include "wavefile/wave_fixture.h"

using namespace window_test;
using namespace testing_support;
using platform::BoxKind;

namespace {

// The worker waits here after each progress report until the test opens the gate.
class Gate {
 public:
  Gate() {
    mainwindow::SetLongEditBlockHookForTests([this] {
      ++reached_;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!open_ && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
  }
  ~Gate() {
    Open();
    mainwindow::SetLongEditBlockHookForTests({});
  }
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;
  void Open() { open_ = true; }
  int Reached() const { return reached_; }

 private:
  std::atomic<bool> open_{false};
  std::atomic<int> reached_{0};
};

QProgressDialog* VisibleDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == mainwindow::kEditProgressDialogName && w->isVisible())
      return qobject_cast<QProgressDialog*>(w);
  return nullptr;
}

// Waits, with the event loop running, until the edit's dialog shows; nullptr after 10 s.
QProgressDialog* AwaitDialog() {
  QElapsedTimer waited;
  waited.start();
  QProgressDialog* dialog = nullptr;
  while (!(dialog = VisibleDialog()) && waited.elapsed() < 10000) QTest::qWait(5);
  return dialog;
}

// Silence, a sound, silence: stripping changes the file.
std::string QuietLoudQuiet() {
  std::vector<std::int16_t> samples(40000, 0);
  for (std::size_t i = 10000; i < 30000; ++i) samples[i] = (i % 2) ? 3000 : -3000;
  return PcmFile(1, samples);
}

class LongEditTest : public MainWindowTest {
 protected:
  LongEditTest() {
    Put("quiet.wav", QuietLoudQuiet());
    Put("take.wav", PcmFile(2, takeSamples));
    Put("quad.wav", PcmFile(4, quadSamples));
  }
  // What an earlier split of take.wav (at frame 5,000) and extraction of quad.wav wrote.
  std::string EarlierSecondPart() const {
    return PcmFile(2, std::vector<std::int16_t>(takeSamples.begin() + 2 * 5000, takeSamples.end()));
  }
  std::string EarlierChannel(std::size_t channel) const {
    std::vector<std::int16_t> mono;
    for (std::size_t k = channel - 1; k < quadSamples.size(); k += 4)
      mono.push_back(quadSamples[k]);
    return PcmFile(1, mono);
  }
  const std::vector<std::int16_t> takeSamples = DistinctSamples(2 * 20000);
  const std::vector<std::int16_t> quadSamples = DistinctSamples(4 * 5000);
  std::map<std::string, std::string> Folder() const { return FolderChecksums(Root()); }
  // The names in the run's trash: an edit that was cancelled puts nothing there.
  std::set<std::string> Trashed() const {
    std::set<std::string> names;
    const std::string files = std::string(getenv("XDG_DATA_HOME")) + "/Trash/files";
    if (std::filesystem::exists(files))
      for (const auto& entry : std::filesystem::directory_iterator(files))
        names.insert(entry.path().filename().string());
    return names;
  }
  // Runs `during` on the window's thread while the edit that `start` begins is held at its
  // first block; then lets the edit go on. Returns once `start` has returned.
  void DuringTheEdit(const std::function<void()>& start, const std::function<void()>& during) {
    Gate gate;
    bool ran = false;
    // The clicks that start an edit run the event loop before it begins.
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (!mainwindow::LongEditRunning()) return;
      watch.stop();
      during();
      ran = true;
      gate.Open();
    });
    watch.start();
    start();
    EXPECT_TRUE(ran);
    EXPECT_GE(gate.Reached(), 1);
    EXPECT_FALSE(mainwindow::LongEditRunning());
    EXPECT_EQ(VisibleDialog(), nullptr);
  }

  // The three edits, started as a user starts them.
 public:
  void Strip() {
    ClickItem("quiet.wav");
    QTest::keyClick(Window().ListView, Qt::Key_M, Qt::ControlModifier);
  }
  void Split() {
    ClickItem("take.wav");
    QTest::mouseClick(Window().SpeedButton1, Qt::LeftButton);
    QTest::mouseClick(Window().PaintBox, Qt::LeftButton, {}, QPoint(5, 20));
  }
  void Extract() {
    sink.QueueAnswer(true);
    ClickItem("quad.wav");
  }
};

TEST_F(LongEditTest, ShowsProgressAfterHalfASecondKeepsTheViewDrawnAndTakesNoOtherEdit) {
  TMainWindow& w = Open();
  ClickItem("quiet.wav");
  QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);  // a click in the view would split
  ASSERT_TRUE(w.editMode());
  QTest::mouseClick(w.StopButton, Qt::LeftButton);  // no play line in the picture
  const QImage before = GrabView();
  QElapsedTimer clock;
  DuringTheEdit(
      [&] {
        clock.start();
        QTest::keyClick(w.ListView, Qt::Key_M, Qt::ControlModifier);
      },
      [&] {
        QProgressDialog* dialog = AwaitDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_GE(clock.elapsed(), 500);
        EXPECT_EQ(dialog->labelText(), "Die Stille am Anfang und am Ende wird entfernt …");
        auto* button = dialog->findChild<QPushButton*>();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), "Abbrechen");
        EXPECT_GT(dialog->value(), 0) << "the first block's share";
        EXPECT_TRUE(mainwindow::LongEditRunning());
        // The view is drawn as it was, from the page kept before the edit.
        EXPECT_EQ(GrabView(), before);
        // Another file, another strip, a split in the view: none is taken.
        ClickItem("take.wav");
        QTest::keyClick(w.ListView, Qt::Key_M, Qt::ControlModifier);
        QTest::mouseClick(w.PaintBox, Qt::LeftButton, {}, QPoint(5, 20));
        EXPECT_EQ(w.currentFile(), "C:\\quiet.wav");
      });
  EXPECT_EQ(w.currentFile(), "C:\\quiet.wav");
  EXPECT_TRUE(NativeExists(Native("quiet_OLD.wav")));
  EXPECT_FALSE(NativeExists(Native("take_OLD.wav")));
  EXPECT_FALSE(NativeExists(Native("take_1.wav")));
  EXPECT_EQ(Record().DataBlockSize, 2u * 20001) << "read again after the strip";
  EXPECT_TRUE(sink.Boxes().empty());
}

TEST_F(LongEditTest, CancelledEditLeavesTheFolderAsItWas) {
  struct Case {
    const char* name;
    void (LongEditTest::*start)();
    std::size_t boxes;  // the extraction's question before it begins
  };
  const Case cases[] = {
      {"strip", &LongEditTest::Strip, 0},
      {"split", &LongEditTest::Split, 0},
      {"extraction", &LongEditTest::Extract, 1},
      // Outputs of an earlier run that the user lets the edit replace: back from the trash.
      {"split over earlier parts", &LongEditTest::Split, 1},
      {"extraction over earlier channels", &LongEditTest::Extract, 2},
  };
  TMainWindow& w = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink.Clear();
    if (std::string(c.name).find("earlier") != std::string::npos) {
      Put("take_2.wav", EarlierSecondPart());
      Put("quad1.wav", EarlierChannel(1));
      Put("quad4.wav", EarlierChannel(4));
      sink.QueueAnswer(true);  // replace them?
    }
    const auto before = Folder();
    const auto trashed = Trashed();
    bool cancelled = false;
    DuringTheEdit([&] { (this->*c.start)(); },
                  [&] {
                    QProgressDialog* dialog = AwaitDialog();
                    ASSERT_NE(dialog, nullptr);
                    auto* button = dialog->findChild<QPushButton*>();
                    ASSERT_NE(button, nullptr);
                    QTest::mouseClick(button, Qt::LeftButton);
                    cancelled = true;
                  });
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(Folder(), before);
    EXPECT_EQ(sink.Boxes().size(), c.boxes);
    EXPECT_EQ(Trashed(), trashed);
    // Edit mode off again for the next case's clicks in the list.
    if (w.editMode()) QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
  }
}

// Ctrl+M on a take that starts and ends loud, or on one of nothing but silence: a box says
// so, and the file stays byte for byte, without a backup.
TEST_F(LongEditTest, StripWithNothingToCutOrKeepSaysSoAndLeavesTheFile) {
  Put("silent.wav", PcmFile(1, std::vector<std::int16_t>(30000, 0)));
  TMainWindow& w = Open();
  const auto before = Folder();
  for (const auto& [name, words] : std::vector<std::pair<std::string, std::string>>{
           {"take.wav", "nichts abzuschneiden"}, {"silent.wav", "nur Stille"}}) {
    SCOPED_TRACE(name);
    sink.Clear();
    ClickItem(QString::fromStdString(name));
    QTest::keyClick(w.ListView, Qt::Key_M, Qt::ControlModifier);
    ASSERT_EQ(sink.Boxes().size(), 1u);
    EXPECT_EQ(sink.Boxes()[0].kind, BoxKind::Message);
    EXPECT_NE(sink.Boxes()[0].text.find("\"C:\\" + name + "\"  bleibt, wie sie ist: " + words),
              std::string::npos)
        << sink.Boxes()[0].text;
  }
  EXPECT_EQ(Folder(), before);
}

// A take of its own under a channel's or a part's name: no question whether to replace
// it, a message naming both files, and nothing written.
TEST_F(LongEditTest, ATakeUnderAnOutputsNameIsNeverReplaced) {
  Put("quad1.wav", PcmFile(1, std::vector<std::int16_t>(5000, 9)));
  Put("take_1.wav", PcmFile(2, std::vector<std::int16_t>(2 * 100, 9)));
  TMainWindow& w = Open();
  const auto before = Folder();
  sink.QueueAnswer(true);  // split it into tracks?
  sink.QueueAnswer(true);  // what a question to replace would hear
  ClickItem("quad.wav");
  ASSERT_EQ(sink.Boxes().size(), 2u);
  EXPECT_EQ(sink.Boxes()[1].kind, BoxKind::Message);
  EXPECT_TRUE(sink.Boxes()[1].text.starts_with(
      "Die Datei  \"C:\\quad1.wav\"  ist keine frühere Ausgabe (Kanal 1) von  \"C:\\quad.wav\""))
      << sink.Boxes()[1].text;

  sink.Clear();
  sink.QueueAnswer(true);
  ClickItem("take.wav");
  QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
  QTest::mouseClick(w.PaintBox, Qt::LeftButton, {}, QPoint(5, 20));
  ASSERT_EQ(sink.Boxes().size(), 1u);
  EXPECT_TRUE(sink.Boxes()[0].text.starts_with(
      "Die Datei  \"C:\\take_1.wav\"  ist keine frühere Ausgabe (Teil 1) von  \"C:\\take.wav\""))
      << sink.Boxes()[0].text;
  EXPECT_EQ(Folder(), before);
}

// What an edit cut short leaves: the file half-written, its lengths never set, beside the
// whole backup. Opened, the status bar and the properties window say where the whole file is.
TEST_F(LongEditTest, AFileThatAnEditLeftHalfWrittenSaysWhereTheWholeOneIs) {
  const std::string whole = QuietLoudQuiet();
  Put("cut.wav", RiffImage({{"fmt ", FmtContent(1, 44100, 16)}, {"data", ""}}) +
                     DataChunkOf(whole).substr(0, 30000));
  Put("cut_OLD.wav", whole);
  TMainWindow& w = Open();
  const QString note = "unvollständig, die ganze Datei liegt in  \"C:\\cut_OLD.wav\"";
  ClickItem("cut.wav");
  EXPECT_TRUE(PanelTexts()[3].startsWith("C:\\cut.wav")) << PanelTexts()[3].toStdString();
  EXPECT_TRUE(PanelTexts()[3].endsWith(note)) << PanelTexts()[3].toStdString();
  QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
  ASSERT_NE(PropertiesWin, nullptr);
  const QString overview = PropertiesWin->findChild<QPlainTextEdit*>("Memo1")->toPlainText();
  EXPECT_TRUE(overview.startsWith("Die Datei ist " + note + ".")) << overview.toStdString();
  PropertiesWin->close();

  // A whole file beside its backup is a file like any other.
  ClickItem("quiet.wav");
  Put("quiet_OLD.wav", whole);
  ClickItem("cut.wav");
  ClickItem("quiet.wav");
  EXPECT_EQ(PanelTexts()[3], "C:\\quiet.wav");
}

// Ctrl+M on a take that a recorder still writes (here: the test holds it open for writing):
// a box says so, and the file is neither renamed nor rewritten.
TEST_F(LongEditTest, StripOfAFileStillBeingWrittenIsRefused) {
  TMainWindow& w = Open();
  const auto before = Folder();
  const int writer = open(Native("quiet.wav").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(writer, 0);
  ClickItem("quiet.wav");
  QTest::keyClick(w.ListView, Qt::Key_M, Qt::ControlModifier);
  close(writer);
  ASSERT_EQ(sink.Boxes().size(), 1u);
  EXPECT_TRUE(sink.Boxes()[0].text.starts_with(
      "Die Datei  \"C:\\quiet.wav\"  wird gerade von einem anderen Programm geschrieben"))
      << sink.Boxes()[0].text;
  EXPECT_EQ(Folder(), before);
}

// Keeps the thread of each box, and whether an edit was running then.
class ThreadNotingSink : public platform::RecordingSink {
 public:
  void ShowMessage(const std::string& text) override {
    Note();
    RecordingSink::ShowMessage(text);
  }
  bool AskYesNo(const std::string& text, const std::string& caption) override {
    Note();
    return RecordingSink::AskYesNo(text, caption);
  }
  std::vector<bool> onWindowThread;
  std::vector<bool> duringAnEdit;

 private:
  void Note() {
    onWindowThread.push_back(QThread::currentThread() == qApp->thread());
    duringAnEdit.push_back(mainwindow::LongEditRunning());
  }
};

TEST_F(LongEditTest, TheEditsBoxesAppearOnTheWindowsThreadWhileItWaits) {
  TMainWindow& w = Open();
  ThreadNotingSink boxes;
  // A split of a file that another program changed: refused with a message.
  ClickItem("take.wav");
  ChangeBehindTheProgramsBack(Native("take.wav"), PcmFile(2, DistinctSamples(2 * 300)));
  QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
  QTest::mouseClick(w.PaintBox, Qt::LeftButton, {}, QPoint(5, 20));
  QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].kind, BoxKind::Message);
  EXPECT_NE(boxes.Boxes()[0].text.find("wurde seit dem Lesen von einem anderen Programm geändert"),
            std::string::npos)
      << boxes.Boxes()[0].text;
  EXPECT_FALSE(NativeExists(Native("take_1.wav")));

  // An extraction whose first output is there already asks before replacing it: No.
  Put("quad1.wav", EarlierChannel(1));
  boxes.QueueAnswer(true);   // split it into tracks?
  boxes.QueueAnswer(false);  // replace quad1.wav?
  ClickItem("quad.wav");
  ASSERT_EQ(boxes.Boxes().size(), 3u);
  EXPECT_EQ(boxes.Boxes()[2].kind, BoxKind::Question);
  EXPECT_NE(boxes.Boxes()[2].text.find("Diese Datei gibt es schon"), std::string::npos);
  EXPECT_EQ(ReadNative(Native("quad1.wav")), EarlierChannel(1));
  EXPECT_FALSE(NativeExists(Native("quad2.wav")));

  // The first question comes before the edit; the others from within it.
  EXPECT_EQ(boxes.onWindowThread, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(boxes.duringAnEdit, (std::vector<bool>{true, false, true}));
}

}  // namespace
