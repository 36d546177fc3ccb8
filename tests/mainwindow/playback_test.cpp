// Playback in the main window with the in-memory sound service: clicks, PlayAll, Stop,
// silence stripping and the two view toggles, as a user drives them.
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>

#include "main_window_fixture.h"
#include "support/temp_drive.h"
#include "wavefile/wave_builder.h"

namespace window_test {
namespace {

using Kind = sound::InMemorySoundService::CallKind;
using namespace std::chrono_literals;

// 16-bit PCM at 8000 Hz: 8 frames per millisecond.
std::string Wave(std::uint16_t channels, int milliseconds, std::int16_t level = 1000) {
  // Wave(2, 150) holds 150 * 8 * 2 = 2400 samples, which is 1200 frames or 150 ms. The length
  // matters because the tests time their steps against it.
  return testing_support::PcmFile(
      channels, std::vector<std::int16_t>(std::size_t(milliseconds) * 8 * channels, level), 8000);
}

// The same with a "bext" chunk that holds `description`.
std::string BwfWave(const std::string& description, int milliseconds) {
  std::string bext = description;
  // The zero padding ends the description for DescriptionOf and gives "eins" and "neu" chunks of
  // the same 602 bytes, so replacing one with the other need not change the file size.
  bext.resize(602, '\0');
  // The order of the chunks is fixed: DescriptionOf relies on "bext" coming directly after "fmt ".
  return testing_support::RiffImage({{"fmt ", testing_support::FmtContent(1, 8000, 16)},
                                     {"bext", bext},
                                     {"data", testing_support::Samples16(std::vector<std::int16_t>(
                                                  std::size_t(milliseconds) * 8, 1000))}});
}

// The description in the "bext" chunk of a file that BwfWave made, as it is on disk now.
std::string DescriptionOf(const std::string& native) {
  // The offset is the 12-byte RIFF header, 8 + 16 bytes of "fmt " and the 8-byte header of "bext":
  // 12 + 24 + 8 = 44. The description field is 256 bytes wide.
  const std::string field = testing_support::ReadNative(native).substr(44, 256);
  // A description that fills the field has no terminator; find then returns npos and substr keeps
  // all 256 bytes.
  return field.substr(0, field.find('\0'));
}

const std::string kJunk = "RIFF\x04\0\0\0WAVE";

class PlaybackTest : public MainWindowTest {
 protected:
  // Gives the path as the window and the sound service record it. Direct access to the disk goes
  // through Native instead.
  std::string Path(const std::string& name) const { return "C:\\" + name; }

  // Runs `step` from the event loop after `delay`, while a handler such as PlayAll runs.
  void Later(std::chrono::milliseconds delay, std::function<void()> step) {
    // The window is the context object, so Qt drops the step if the window is destroyed first. A
    // step must be queued before RunPlayAll, because that call blocks until the sequence returns.
    QTimer::singleShot(delay, Qt::PreciseTimer, &Window(), std::move(step));
  }

  // Keeps the order of the calls and repeated paths, and does not look at the status, so a refused
  // or failed call is listed too.
  std::vector<std::string> CallsOf(Kind kind) const {
    std::vector<std::string> paths;
    for (const auto& call : sound.Calls())
      if (call.kind == kind) paths.push_back(call.path);
    return paths;
  }

  // A list can have a current item that is not selected, so both are checked; otherwise the result
  // is a null string.
  QString Selected() {
    QListWidgetItem* item = Window().ListView->currentItem();
    return item && item->isSelected() ? item->text() : QString();
  }
};

TEST_F(PlaybackTest, AClickPlaysTheFileAndTheNextClickReplacesIt) {
  // Three seconds is long enough for the first file to be still playing when the second click
  // comes.
  Put("a.wav", Wave(2, 3000));
  Put("b.wav", Wave(1, 3000));
  Open();
  ClickItem("a.wav");
  EXPECT_EQ(sound.PlayingPath(), Path("a.wav"));
  EXPECT_EQ(PanelTexts()[5], "...");
  ClickItem("b.wav");
  EXPECT_EQ(sound.PlayingPath(), Path("b.wav"));
  // One PlayFile call per click, in click order: neither click was repeated or handled by another
  // kind of call.
  EXPECT_EQ(CallsOf(Kind::PlayFile), (std::vector<std::string>{Path("a.wav"), Path("b.wav")}));
  EXPECT_TRUE(sink.Boxes().empty());
}

TEST_F(PlaybackTest, AFileThatCannotPlayShowsTheFailureInPanelFive) {
  Put("a.wav", Wave(1, 3000));
  Put("junk.wav", kJunk);
  Open();
  ClickItem("a.wav");
  ClickItem("junk.wav");
  EXPECT_EQ(PanelTexts()[5], "\"PlaySound\" failed, oh no...");
  EXPECT_FALSE(Window().StatusPanels[5]->toolTip().isEmpty()) << "the reason is kept";
  EXPECT_FALSE(sound.IsPlaying()) << "the click still ends the sound it replaces";
  // A good file after the bad one shows that the failure text does not stick in the panel.
  ClickItem("a.wav");
  EXPECT_EQ(PanelTexts()[5], "...");
}

TEST_F(PlaybackTest, AFourChannelFilePlaysOnEveryClickAndAsksOnce) {
  Put("four.wav", Wave(4, 500));
  Put("two.wav", Wave(2, 500));
  Open();
  const std::string question = "Multichannel-Wavefile:" + Path("four.wav") +
                               "\rMöchten Sie diese Datei in einzelne Spuren zerlegen?";
  ClickItem("four.wav");
  ClickItem("four.wav");
  EXPECT_EQ(CallsOf(Kind::PlayFile),
            (std::vector<std::string>{Path("four.wav"), Path("four.wav")}));
  EXPECT_EQ(sink.Texts(), std::vector<std::string>{question});
  EXPECT_EQ(PanelTexts()[5], "...");
  ClickItem("two.wav");
  ClickItem("four.wav");
  EXPECT_EQ(sink.Texts(), (std::vector<std::string>{question, question}));
}

TEST_F(PlaybackTest, SpacePlaysTheSelectedFileWithoutAsking) {
  Put("a.wav", Wave(1, 3000));
  Open();
  ClickItem("a.wav");
  // The click has already started this file. Stopping it first means that the path found
  // afterwards can only come from the space key.
  sound.StopAll();
  QTest::keyClick(Window().ListView, Qt::Key_Space);
  EXPECT_EQ(sound.PlayingPath(), Path("a.wav"));
}

// What the window showed each time a new file began to sound.
struct Moment {
  std::string playing;
  QString selected;
  std::string read;  // the file the record holds
  bool playAllEnabled;
};

class PlayAllTest : public PlaybackTest {
 protected:
  // The default files last 150 ms, so a step at 60 ms falls into the first one. A test can replace
  // the middle file, for example with one that cannot play.
  void PutThree(const std::string& second = Wave(1, 150)) {
    Put("1.wav", Wave(1, 150));
    Put("2.wav", second);
    Put("3.wav", Wave(2, 150));
  }

  // Runs `step` from the event loop once `name` sounds, while the sequence runs.
  void WhenPlaying(const std::string& name, std::function<void()> step) {
    whenPlaying[Path(name)] = std::move(step);
  }

  // Clicks PlayAll and watches the window every 5 ms until the sequence returns. The sound
  // moves on 5 ms at each look, so that what the window shows is seen at the same moments
  // of each sound on a slow machine as on a fast one.
  void RunPlayAll() {
    sound.UseManualClock();
    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    QObject::connect(&watch, &QTimer::timeout, [this] { Watch(); });
    watch.start(5);
    QTest::mouseClick(Window().PlayAllButton, Qt::LeftButton);
    watch.stop();
  }

  void Watch() {
    const std::string playing = sound.PlayingPath();
    if (!playing.empty() && (moments.empty() || moments.back().playing != playing)) {
      moments.push_back(
          {playing, Selected(), Record().FileName, Window().PlayAllButton->isEnabled()});
      // Counted from each start, also where the next file starts with no look in between.
      turnsSinceStart = 0;
    }
    // The selection follows a new file within one polling turn.
    if (!moments.empty() && moments.back().playing == playing && ++turnsSinceStart == 12)
      selectedAfterStart.push_back(Selected());
    if (const auto hook = whenPlaying.find(playing); hook != whenPlaying.end()) {
      const std::function<void()> step = std::move(hook->second);
      whenPlaying.erase(hook);
      step();
    }
    sound.AdvanceTime(5ms);
  }

  std::vector<Moment> moments;
  std::vector<QString> selectedAfterStart;
  int turnsSinceStart = 0;
  std::map<std::string, std::function<void()>> whenPlaying;
};

TEST_F(PlayAllTest, PlaysEveryFileInOrderShowingEachAndEnablesTheButtonAtTheLast) {
  PutThree();
  Open();
  RunPlayAll();
  EXPECT_EQ(sound.StartedPaths(),
            (std::vector<std::string>{Path("1.wav"), Path("2.wav"), Path("3.wav")}));
  // Each start waited for the previous file: the service said Busy in between.
  const auto calls = sound.Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls.front().kind, Kind::StopAll);
  int busy = 0;
  for (const auto& call : calls) busy += call.status == sound::PlayStatus::Busy;
  EXPECT_GE(busy, 4) << "about 150 ms / 40 ms refusals per file";

  ASSERT_EQ(moments.size(), 3u);
  // The first file is selected and read before it sounds.
  EXPECT_EQ(moments[0].selected, "1.wav");
  EXPECT_EQ(moments[0].read, Path("1.wav"));
  EXPECT_FALSE(moments[0].playAllEnabled);
  // Within a polling turn of its start, the file that sounds is the one shown.
  EXPECT_EQ(selectedAfterStart, (std::vector<QString>{"1.wav", "2.wav"}));

  // The handler returns as the third starts: the button is enabled while it plays.
  EXPECT_EQ(Selected(), "3.wav");
  EXPECT_EQ(sound.PlayingPath(), Path("3.wav"));
  EXPECT_TRUE(Window().PlayAllButton->isEnabled());
  EXPECT_FALSE(Window().playAllRunning());
  EXPECT_EQ(Record().FileName, Path("3.wav"));
}

TEST_F(PlayAllTest, StopInTheMiddleEndsTheSequence) {
  PutThree();
  Open();
  WhenPlaying("2.wav", [this] { QTest::mouseClick(Window().StopButton, Qt::LeftButton); });
  RunPlayAll();
  EXPECT_EQ(sound.StartedPaths(), (std::vector<std::string>{Path("1.wav"), Path("2.wav")}));
  EXPECT_FALSE(sound.IsPlaying());
  EXPECT_TRUE(Window().PlayAllButton->isEnabled());
  EXPECT_FALSE(Window().playAllRunning());
  EXPECT_TRUE(Window().stopRequested());
  QTest::qWait(400);
  EXPECT_EQ(sound.StartedPaths().size(), 2u) << "a file started after Stop";
}

TEST_F(PlayAllTest, AClickDuringTheSequenceReadsTheFileButDoesNotPlayIt) {
  PutThree();
  Open();
  std::string readAfterClick;
  WhenPlaying("1.wav", [&] {
    ClickItem("3.wav");
    readAfterClick = Record().FileName;
  });
  RunPlayAll();
  EXPECT_EQ(readAfterClick, Path("3.wav"));
  EXPECT_TRUE(CallsOf(Kind::PlayFile).empty());
  // The sequence goes on with its own next file, not the clicked one.
  EXPECT_EQ(sound.StartedPaths(),
            (std::vector<std::string>{Path("1.wav"), Path("2.wav"), Path("3.wav")}));
}

TEST_F(PlayAllTest, ADescriptionSavedDuringTheSequenceGoesIntoTheFileShown) {
  Put("1.wav", BwfWave("eins", 300));
  Put("2.wav", BwfWave("zwei", 300));
  Open();
  QString shown;
  WhenPlaying("1.wav", [&] {
    shown = Window().BEXTmemo->toPlainText();
    Window().BEXTmemo->setPlainText("neu");
    QTest::mouseClick(Window().BEXTbutton, Qt::LeftButton);
  });
  RunPlayAll();
  EXPECT_EQ(shown, "eins");
  EXPECT_EQ(DescriptionOf(Native("1.wav")), "neu");
  EXPECT_EQ(DescriptionOf(Native("2.wav")), "zwei");
  EXPECT_EQ(testing_support::ReadNative(Native("1.wav")).size(), BwfWave("neu", 300).size());
  EXPECT_EQ(Window().BEXTmemo->toPlainText(), "neu");
  EXPECT_TRUE(sink.Boxes().empty());
}

TEST_F(PlayAllTest, TheActionDuringTheSequenceStartsNoSecondOne) {
  PutThree();
  Open();
  WhenPlaying("1.wav", [this] { Window().ActionPlayAll->trigger(); });
  RunPlayAll();
  EXPECT_EQ(sound.StartedPaths(),
            (std::vector<std::string>{Path("1.wav"), Path("2.wav"), Path("3.wav")}));
  QTest::qWait(400);
  EXPECT_EQ(sound.StartedPaths().size(), 3u);
}

TEST_F(PlayAllTest, ClosingTheWindowEndsTheSequence) {
  PutThree();
  Open();
  WhenPlaying("1.wav", [this] { Window().close(); });
  RunPlayAll();
  EXPECT_EQ(sound.StartedPaths(), std::vector<std::string>{Path("1.wav")});
  EXPECT_FALSE(Window().playAllRunning());
}

TEST_F(PlayAllTest, AFileThatCannotPlayIsSkipped) {
  PutThree(kJunk);
  Open();
  // Ends a sequence that would otherwise poll the unplayable file forever.
  bool stoppedByTheTest = false;
  Later(30s, [&] {
    stoppedByTheTest = true;
    Window().ActionPlayStopExecute();
  });
  RunPlayAll();
  EXPECT_EQ(sound.StartedPaths(), (std::vector<std::string>{Path("1.wav"), Path("3.wav")}));
  EXPECT_TRUE(Window().PlayAllButton->isEnabled());
  EXPECT_FALSE(stoppedByTheTest) << "the sequence kept polling the file that cannot play";
}

TEST_F(PlayAllTest, WithoutAnOutputDeviceNothingPlaysAndStopKeepsTheButtonOff) {
  PutThree();
  // Set before Open, because the button is expected to be off as soon as the window is there.
  sound.SetDeviceCounts(0, 0);
  Open();
  EXPECT_FALSE(Window().PlayAllButton->isEnabled());
  // The handlers are called directly, since a click on a disabled button would not reach them.
  Window().ActionPlayAllExecute();
  Window().ActionPlayStopExecute();
  EXPECT_TRUE(sound.StartedPaths().empty());
  // After a normal sequence Stop leaves the button enabled; without a device it must not switch it
  // on.
  EXPECT_FALSE(Window().PlayAllButton->isEnabled());
}

// Silence, a loud middle, silence: 16-bit mono at 8000 Hz.
std::string QuietEnds() {
  // 2400 samples are 300 ms: 100 ms of zeros, 100 ms at level 8000 from sample 800 up to 1600, and
  // 100 ms of zeros again.
  std::vector<std::int16_t> samples(2400, 0);
  std::fill(samples.begin() + 800, samples.begin() + 1600, std::int16_t(8000));
  return testing_support::PcmFile(1, samples, 8000);
}

TEST_F(PlaybackTest, CtrlMWithoutAFileDoesNothing) {
  Put("quiet.wav", QuietEnds());
  Open();
  // The file is in the list but not clicked, so the key has nothing to work on. The test means
  // nothing without this.
  ASSERT_EQ(Record().FileName, "");
  QTest::keyClick(&Window(), Qt::Key_M, Qt::ControlModifier);
  EXPECT_TRUE(sound.Calls().empty());
  EXPECT_EQ(std::filesystem::file_size(Native("quiet.wav")), QuietEnds().size());
  EXPECT_FALSE(std::filesystem::exists(Native("quiet_OLD.wav")));
}

TEST_F(PlaybackTest, CtrlMStripsTheFileAndShowsItAsItIsNow) {
  Put("quiet.wav", QuietEnds());
  Open();
  ClickItem("quiet.wav");
  // 2400 samples of 2 bytes each are 4800 bytes, the length before stripping.
  ASSERT_EQ(Record().DataBlockSize, 4800u);
  QTest::keyClick(&Window(), Qt::Key_M, Qt::ControlModifier);
  // StopAll is the last call, so the stripped file is not started again.
  EXPECT_EQ(sound.Calls().back().kind, Kind::StopAll);
  EXPECT_FALSE(sound.IsPlaying());
  const auto size = std::filesystem::file_size(Native("quiet.wav"));
  // The data length is read from the disk and not from the record, so the checks on the record
  // below compare against an independent value.
  ASSERT_LT(testing_support::DataChunkOf(testing_support::ReadNative(Native("quiet.wav"))).size(),
            4800u)
      << "nothing was stripped";
  EXPECT_EQ(Record().FileSize, size);
  EXPECT_LT(Record().DataBlockSize, 4800u);
  // The panels are joined, so the test does not depend on which of them shows the size.
  EXPECT_TRUE(PanelTexts().join(' ').contains(QString::number(size) + " Bytes"))
      << PanelTexts().join('|').toStdString();
  EXPECT_EQ(Window().scrollPos(), 0);
}

TEST_F(PlaybackTest, SquareRootAndEditFormAGroupWhoseFlagsFollowOnlyTheirOwnClicks) {
  Put("a.wav", Wave(1, 500));
  Open();
  ClickItem("a.wav");
  TMainWindow& w = Window();
  // The first two values are the positions of the buttons, the last two the flags of the window.
  // They can differ: after the third click EDIT is up but edit mode is still on.
  struct Step {
    QToolButton* button;
    bool sqDown, editDown, squareRoot, editMode;
  };
  const Step steps[] = {
      {w.SQButton, true, false, true, false},
      // EDIT raises SQ without running SQ's handler: the square-root scale stays on.
      {w.SpeedButton1, false, true, true, true},
      {w.SQButton, true, false, true, true},
      {w.SQButton, false, false, false, true},
      {w.SpeedButton1, false, true, false, true},
      {w.SpeedButton1, false, false, false, false},
  };
  int n = 0;
  // The steps build on one another and cannot be reordered. A flag takes the position of its own
  // button when that button is clicked, so edit mode, set by step 2, ends only with step 6.
  for (const Step& step : steps) {
    SCOPED_TRACE(++n);
    QTest::mouseClick(step.button, Qt::LeftButton);
    EXPECT_EQ(w.SQButton->isChecked(), step.sqDown);
    EXPECT_EQ(w.SpeedButton1->isChecked(), step.editDown);
    EXPECT_EQ(w.squareRootView(), step.squareRoot);
    EXPECT_EQ(w.editMode(), step.editMode);
  }
}

}  // namespace
}  // namespace window_test
