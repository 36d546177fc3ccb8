// Listening at a point: Shift+click in the page view plays the file from the frame under
// the mouse, and a line shows where the sound is while it lasts.
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "main_window_fixture.h"
#include "mainwindow/waveform_trace.h"
#include "support/wait_soon.h"
#include "wavefile/wave_builder.h"

namespace window_test {
namespace {

using Kind = sound::InMemorySoundService::CallKind;
using namespace std::chrono_literals;

std::string Pcm(std::uint16_t channels, std::size_t frames, std::uint32_t rate) {
  std::vector<std::int16_t> samples(frames * channels);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>((i % 200) * 100 - 10000);
  return testing_support::PcmFile(channels, samples, rate);
}

class PlayFromFrameTest : public MainWindowTest {
 protected:
  std::uint32_t PageFrames() {
    return mainwindow::PageFrames(Record(), Window().PaintBox->width());
  }
  void ShiftClick(int x) {
    QTest::mouseClick(Window().PaintBox, Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(x, Window().PaintBox->height() / 2));
    QApplication::processEvents();
  }
  std::vector<sound::InMemorySoundService::Call> PlaysFrom() const {
    std::vector<sound::InMemorySoundService::Call> calls;
    for (const auto& call : sound.Calls())
      if (call.kind == Kind::PlayFileFrom) calls.push_back(call);
    return calls;
  }
  // The columns of the view drawn in the play line's colour.
  std::vector<int> LineColumns() {
    const QImage view = GrabView();
    std::vector<int> columns;
    for (int x = 0; x < view.width(); ++x)
      if (view.pixelColor(x, view.height() / 3) == TMainWindow::PlayLineColour() &&
          view.pixelColor(x, view.height() * 2 / 3) == TMainWindow::PlayLineColour())
        columns.push_back(x);
    return columns;
  }
};

TEST_F(PlayFromFrameTest, ShiftClickPlaysFromTheFrameUnderTheMouse) {
  Put("mono.wav", Pcm(1, 5000, 8000));
  Put("stereo.wav", Pcm(2, 5000, 8000));
  Put("quad.wav", Pcm(4, 5000, 8000));
  Open();
  struct Case {
    const char* file;
    int pagesForward;  // -1: the last page
    int x;             // -1: five columns right of the file's last frame
    bool editMode;
    bool plays;
  };
  const std::vector<Case> cases = {
      {"mono.wav", 0, 5, false, true},
      {"mono.wav", 2, 17, false, true},
      {"stereo.wav", 1, 300, false, true},
      // In EDIT mode a Shift+click listens and splits nothing.
      {"mono.wav", 1, 40, true, true},
      // Right of the file's last frame there is nothing to play.
      {"mono.wav", -1, -1, false, false},
      // Files of more than two channels play from the frame as well.
      {"quad.wav", 1, 250, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " page " + std::to_string(c.pagesForward) + " x " +
                 std::to_string(c.x));
    ClickItem(c.file);
    if (Window().SpeedButton1->isChecked() != c.editMode) Window().SpeedButton1->click();
    if (c.pagesForward < 0) Window().ScrollBar1->triggerAction(QAbstractSlider::SliderToMaximum);
    for (int i = 0; i < c.pagesForward; ++i)
      Window().ScrollBar1->triggerAction(QAbstractSlider::SliderPageStepAdd);
    const int page = Window().scrollPos();
    int x = c.x;
    if (x < 0) {
      x = int(5000 - std::uint64_t(page) * PageFrames()) + 5;
      ASSERT_LT(x, int(PageFrames())) << "the last page must end inside the view";
    }
    sound.ClearCalls();
    ShiftClick(x);
    const auto calls = PlaysFrom();
    if (!c.plays) {
      EXPECT_TRUE(calls.empty());
      continue;
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, "C:\\" + std::string(c.file));
    EXPECT_EQ(calls[0].frame, std::uint64_t(page) * PageFrames() + x);
    EXPECT_EQ(calls[0].status, sound::PlayStatus::Started);
    EXPECT_EQ(sound.PlayingPath(), "C:\\" + std::string(c.file));
    EXPECT_FALSE(Window().mouseIsDown());
    EXPECT_EQ(sound.Calls().size(), 1u) << "nothing but the play";
  }
  EXPECT_FALSE(std::filesystem::exists(Native("mono_1.wav")));
  EXPECT_FALSE(std::filesystem::exists(Native("mono_2.wav")));
}

TEST_F(PlayFromFrameTest, ThePlayLineFollowsTheSoundOnItsPageAndEndsWithIt) {
  // 1000 frames a second: the line moves one column a millisecond.
  Put("slow.wav", Pcm(1, 20000, 1000));
  sound.UseManualClock();  // the sound lasts until the test ends it
  Open();
  ClickItem("slow.wav");
  ASSERT_GT(PageFrames(), 300u);

  QElapsedTimer clock;
  clock.start();
  ShiftClick(200);
  std::vector<int> line = LineColumns();
  const qint64 elapsed = clock.elapsed();
  ASSERT_EQ(line.size(), 1u);
  EXPECT_GE(line[0], 200);
  EXPECT_LE(line[0], 200 + elapsed + 1);

  // It moves on by itself.
  EXPECT_TRUE_WITHIN(2000, !LineColumns().empty() && LineColumns()[0] > line[0] + 20);

  // On a page the sound has not reached, no line: the last page, which the sound reaches
  // only after some 19 s, however slow this machine is.
  Window().ScrollBar1->triggerAction(QAbstractSlider::SliderToMaximum);
  ASSERT_GT(std::int64_t(Window().scrollPos()) * PageFrames(), 200 + clock.elapsed() + 200);
  EXPECT_TRUE(LineColumns().empty());
  Window().ScrollBar1->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ_WITHIN(1000, LineColumns().size(), std::size_t(1));

  // The sound ends: the line goes with it.
  sound.AdvanceTime(20s);
  EXPECT_TRUE_WITHIN(1000, LineColumns().empty());
  EXPECT_FALSE(Window().playLineColumn());
}

TEST_F(PlayFromFrameTest, StopAndAnotherFileTakeTheLineAway) {
  Put("slow.wav", Pcm(1, 20000, 1000));
  Put("other.wav", Pcm(1, 20000, 1000));
  sound.UseManualClock();
  Open();
  ClickItem("slow.wav");
  ShiftClick(100);
  ASSERT_EQ(LineColumns().size(), 1u);
  Window().StopButton->click();
  EXPECT_TRUE(LineColumns().empty());

  ShiftClick(100);
  ASSERT_EQ(LineColumns().size(), 1u);
  // Another file shown by the keys, not played: the line belongs to the sound's own file.
  Window().ListView->setFocus();
  QTest::keyClick(Window().ListView, Qt::Key_Up);
  QApplication::processEvents();
  ASSERT_EQ(Window().currentFile(), "C:\\other.wav");
  EXPECT_TRUE(sound.IsPlaying());
  EXPECT_TRUE(LineColumns().empty());
}

}  // namespace
}  // namespace window_test
