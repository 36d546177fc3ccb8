// The overview strip in the window: it shows the whole file as it fills, marks the page
// the view shows, moves the view on a click or drag, plays from a Shift+click, takes a
// file's own peak envelope at once, and follows the selection.
#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>

#include "main_window_fixture.h"
#include "mainwindow/overview_strip.h"
#include "mainwindow/waveform_trace.h"
#include "support/temp_drive.h"
#include "wavefile/envelope.h"
#include "wavefile/little_endian.h"
#include "wavefile/wave_builder.h"
#include "wavefile/wave_fixture.h"

namespace window_test {
namespace {

using namespace testing_support;
using Kind = sound::InMemorySoundService::CallKind;

// 16-bit stereo at 8000 Hz: the first channel at `left` for the first half of the frames
// and silent after, the second channel always at a quiet 300.
std::string HalfLoud(std::size_t frames, std::int16_t left) {
  std::vector<std::int16_t> samples;
  for (std::size_t f = 0; f < frames; ++f) {
    const std::int16_t v = f < frames / 2 ? static_cast<std::int16_t>(f % 2 ? left : -left) : 0;
    samples.insert(samples.end(), {v, 300});
  }
  return PcmFile(2, samples, 8000);
}

// A "levl" chunk of 16-bit peak pairs, one per 256 frames, all at `peak`.
std::string Levl(std::uint32_t channels, std::uint32_t peakFrames, std::uint16_t peak) {
  std::string content =
      U32(1) + U32(2) + U32(2) + U32(256) + U32(channels) + U32(peakFrames) + U32(0) + U32(128);
  content.resize(120, '\0');  // the values follow the header
  for (std::uint32_t i = 0; i < peakFrames * channels; ++i) content += U16(peak) + U16(peak);
  return content;
}

class OverviewTest : public MainWindowTest {
 protected:
  mainwindow::OverviewStrip& Strip() { return *Window().Overview; }
  QImage GrabStrip() {
    QApplication::processEvents();
    return Strip().grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  // How many rows of column x hold `colour`.
  static int RowsOf(const QImage& image, int x, QColor colour) {
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) rows += image.pixelColor(x, y) == colour;
    return rows;
  }
  std::vector<int> ColumnsOf(const QImage& image, QColor colour, int row) {
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, row) == colour) columns.push_back(x);
    return columns;
  }
  std::uint32_t PageFrames() {
    return mainwindow::PageFrames(Record(), Window().PaintBox->width());
  }
  // Qt's QTRY_ macros report to QtTest, which a GoogleTest run never hears: wait, then check.
  bool OverviewCompleteWithin(int ms) {
    return QTest::qWaitFor([this] { return Window().overviewComplete(); }, ms);
  }
  void Select(const QString& caption) {
    ClickItem(caption);
    ASSERT_TRUE(OverviewCompleteWithin(10000));
  }
};

TEST_F(OverviewTest, TheWholeFileIsDrawnABandPerChannel) {
  Put("half.wav", HalfLoud(200000, 30000));
  Open();
  Select("half.wav");
  ASSERT_GT(Strip().width(), 100);
  ASSERT_GT(Strip().height(), 20);
  const QImage strip = GrabStrip();
  const QColor red(255, 0, 0);
  const QColor blue(0, 0, 255);
  const int w = strip.width();
  // The loud first half of the first channel fills most of its band, the upper one, in
  // blue as its lane in the page view; its silent second half is a dot on the zero line;
  // the quiet second channel stays thin, in red.
  for (int x : {2, w / 4, w / 2 - 3}) {
    EXPECT_GT(RowsOf(strip, x, blue), strip.height() / 2 * 8 / 10) << x;
    EXPECT_LE(RowsOf(strip, x, red), 2) << x;
  }
  for (int x : {w / 2 + 3, w * 3 / 4, w - 2}) EXPECT_LE(RowsOf(strip, x, blue), 1) << x;
  int lowestBlue = 0;
  for (int y = 0; y < strip.height(); ++y)
    if (strip.pixelColor(w / 4, y) == blue) lowestBlue = y;
  EXPECT_LT(lowestBlue, strip.height() / 2 + 1) << "the first channel belongs in the upper band";
  // One pair per pixel column and channel, whatever the file's length.
  ASSERT_TRUE(Strip().CurrentEnvelope());
  EXPECT_EQ(Strip().CurrentEnvelope()->Columns(), Strip().width());
  EXPECT_EQ(Strip().CurrentEnvelope()->Channels(), 2);
}

TEST_F(OverviewTest, TheLastColumnsAreDrawnAsSoonAsTheyAreFilledNotAtTheNextRefresh) {
  Put("half.wav", HalfLoud(200000, 30000));
  Open();
  // The strip's refresh tick comes once an hour from now on: only the worker's own word
  // that it is done can complete the overview within the test's time.
  auto* refresh = Window().findChild<QTimer*>(QStringLiteral("OverviewTimer"));
  ASSERT_TRUE(refresh);
  refresh->setInterval(3600 * 1000);
  ClickItem("half.wav");
  ASSERT_TRUE(OverviewCompleteWithin(5000));
  const QImage strip = GrabStrip();
  // The file's silent end is drawn: a dot on the zero line of the first channel's band.
  EXPECT_EQ(RowsOf(strip, strip.width() - 2, QColor(255, 0, 0)), 1);
}

TEST_F(OverviewTest, AClickOrADragMovesThePageAndTheMarkerFollowsPaging) {
  Put("long.wav", HalfLoud(400000, 20000));
  Open();
  Select("long.wav");
  TMainWindow& w = Window();
  const int width = Strip().width();
  const int middle = Strip().height() / 2;

  QTest::mouseClick(&Strip(), Qt::LeftButton, {}, QPoint(width / 2, middle));
  const std::uint64_t clicked = Strip().FrameAt(width / 2);
  EXPECT_EQ(w.scrollPos(), int(clicked / PageFrames()));
  EXPECT_EQ(w.ScrollBar1->value(), w.scrollPos());

  // A drag pages all the way along.
  QTest::mousePress(&Strip(), Qt::LeftButton, {}, QPoint(10, middle));
  EXPECT_EQ(w.scrollPos(), int(Strip().FrameAt(10) / PageFrames()));
  QMouseEvent move(QEvent::MouseMove, QPointF(width * 3 / 4, middle),
                   Strip().mapToGlobal(QPointF(width * 3 / 4, middle)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Strip(), &move);
  QTest::mouseRelease(&Strip(), Qt::LeftButton, {}, QPoint(width * 3 / 4, middle));
  EXPECT_EQ(w.scrollPos(), int(Strip().FrameAt(width * 3 / 4) / PageFrames()));

  // The marker stands where the shown page lies, also after paging by the scroll bar. The
  // click on the file played it: its position line would stand over the marker's start.
  w.StopButton->click();
  struct Step {
    const char* name;
    std::function<void()> act;
  };
  const std::vector<Step> steps = {
      {"start", [&] { w.ScrollBar1->triggerAction(QAbstractSlider::SliderToMinimum); }},
      {"one page on", [&] { w.ScrollBar1->triggerAction(QAbstractSlider::SliderPageStepAdd); }},
      {"end", [&] { w.ScrollBar1->triggerAction(QAbstractSlider::SliderToMaximum); }},
      {"middle", [&] { w.ScrollBar1->setSliderPosition(w.ScrollBar1->maximum() / 2); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    w.PaintBox->repaint();
    const QImage strip = GrabStrip();
    const std::uint64_t first = std::uint64_t(w.scrollPos()) * PageFrames();
    const std::vector<int> marked = ColumnsOf(strip, mainwindow::OverviewStrip::MarkerColour(), 0);
    ASSERT_FALSE(marked.empty());
    EXPECT_EQ(marked.front(), Strip().ColumnOf(first));
    EXPECT_EQ(marked.back(), Strip().ColumnOf(first + PageFrames() - 1));
  }
}

TEST_F(OverviewTest, ShiftClickPlaysFromThereAndThePositionLineShows) {
  Put("long.wav", HalfLoud(400000, 20000));
  sound.UseManualClock();
  Open();
  Select("long.wav");
  sound.ClearCalls();
  const int x = Strip().width() / 3;
  QTest::mouseClick(&Strip(), Qt::LeftButton, Qt::ShiftModifier, QPoint(x, 5));
  ASSERT_EQ(sound.Calls().size(), 1u);
  EXPECT_EQ(sound.Calls()[0].kind, Kind::PlayFileFrom);
  EXPECT_EQ(sound.Calls()[0].frame, Strip().FrameAt(x));
  EXPECT_EQ(Window().scrollPos(), 0) << "a Shift+click listens and does not page";
  // 8000 frames a second over 400000 frames: the line stays near the clicked column.
  const std::vector<int> line =
      ColumnsOf(GrabStrip(), mainwindow::OverviewStrip::PlayLineColour(), 1);
  ASSERT_EQ(line.size(), 1u);
  EXPECT_GE(line[0], x);
  EXPECT_LE(line[0], x + 3);
  sound.AdvanceTime(std::chrono::seconds(60));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return ColumnsOf(GrabStrip(), mainwindow::OverviewStrip::PlayLineColour(), 1).empty();
      },
      1000));
}

TEST_F(OverviewTest, AFittingLevlChunkIsUsedAtOnceAndAStaleOneIsNot) {
  // Silent samples whose "levl" says full scale: what the strip shows tells where it came from.
  const std::string silent = Samples16(std::vector<std::int16_t>(2 * 25600, 0));
  Put("levl.wav",
      RiffImage(
          {{"fmt ", FmtContent(2, 8000, 16)}, {"levl", Levl(2, 100, 32000)}, {"data", silent}}));
  Put("stale.wav",
      RiffImage(
          {{"fmt ", FmtContent(2, 8000, 16)}, {"levl", Levl(2, 99, 32000)}, {"data", silent}}));
  Open();
  ClickItem("levl.wav");
  EXPECT_TRUE(Window().overviewComplete()) << "drawn from the chunk, without reading samples";
  QImage strip = GrabStrip();
  EXPECT_GT(RowsOf(strip, strip.width() / 2, QColor(255, 0, 0)), strip.height() / 3);

  Select("stale.wav");
  strip = GrabStrip();
  EXPECT_LE(RowsOf(strip, strip.width() / 2, QColor(255, 0, 0)), 1);
}

// The envelope ffmpeg writes (its offset counted from the chunk's header), in a file whose
// samples are then silenced: a strip at the sine's peaks comes from the chunk alone.
TEST_F(OverviewTest, ThePeakEnvelopeFfmpegWritesIsDrawnWithoutReadingTheSamples) {
  const std::string made = Native("made.wav");
  const std::string command =
      "ffmpeg -hide_banner -loglevel error -y -f lavfi -i "
      "sine=frequency=440:sample_rate=8000:duration=2 -c:a pcm_s16le -write_peak on '" +
      made + "' && echo made";
  ASSERT_EQ(RunCommand(command), "made\n");
  std::string image = ReadNative(made);
  std::remove(made.c_str());
  const std::size_t data = image.find("data");
  ASSERT_NE(data, std::string::npos);
  const std::uint32_t length =
      wavefile::GetU32(reinterpret_cast<const unsigned char*>(image.data()) + data + 4);
  ASSERT_EQ(length, 2u * 16000);
  std::fill_n(image.begin() + std::ptrdiff_t(data) + 8, length, '\0');
  Put("silenced.wav", image);
  Open();
  ClickItem("silenced.wav");
  EXPECT_TRUE(Window().overviewComplete()) << "drawn from the chunk, without reading samples";
  const wavefile::Envelope* envelope = Strip().CurrentEnvelope();
  ASSERT_TRUE(envelope);
  // ffmpeg's sine stands at an eighth of full scale.
  EXPECT_EQ(envelope->At(envelope->Columns() / 2, 0).max, 4095);
  EXPECT_EQ(envelope->At(envelope->Columns() / 2, 0).min, -4095);
}

TEST_F(OverviewTest, AnotherSelectionReplacesTheOverviewAndNoFileClearsIt) {
  Put("loud.wav", HalfLoud(2000000, 30000));
  Put("quiet.wav", HalfLoud(1000, 0));
  MakeFolder("empty");
  Open();
  // The next file is chosen before the first one's overview can be complete.
  ClickItem("loud.wav");
  const wavefile::Envelope* first = Strip().CurrentEnvelope();
  ClickItem("quiet.wav");
  EXPECT_NE(Strip().CurrentEnvelope(), first);
  ASSERT_TRUE(OverviewCompleteWithin(10000));
  const QImage strip = GrabStrip();
  EXPECT_LE(RowsOf(strip, 3, QColor(255, 0, 0)), 1) << "nothing of the loud file";

  // A folder without files: the strip goes blank.
  QTreeWidgetItem* drive = Window().TreeView1->topLevelItem(0);
  drive->setExpanded(true);
  ASSERT_EQ(drive->child(0)->text(0), "empty");
  Window().TreeView1->setCurrentItem(drive->child(0));
  QApplication::processEvents();
  EXPECT_FALSE(Strip().CurrentEnvelope());
}

}  // namespace
}  // namespace window_test
