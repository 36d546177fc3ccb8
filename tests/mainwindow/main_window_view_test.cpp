// The waveform view inside the window: traces and zero lines where the view's mapping
// puts them, its messages, paging with the scroll bar, the cursor line and the split.
#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>

#include <filesystem>

#include "main_window_fixture.h"
#include "mainwindow/overview_strip.h"
#include "support/temp_drive.h"
#include "wavefile/wave_builder.h"

using namespace window_test;
using namespace testing_support;

namespace {

// Drives the real main window through Qt mouse, key and scroll events and judges the waveform view
// by the pixels it paints. A test writes wave files with known samples, has the window list them,
// clicks one, grabs the view as an image and looks for a trace colour at the row where a sample
// value belongs. The paging and split tests rest on one frame being drawn per pixel column, so a
// column plus the page's start gives a frame number. Message boxes and sound calls are recorded by
// the fixture's `sink` and `sound`, which the tests read or clear between steps.
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGrey(128, 128, 128);
const QColor kBlack(0, 0, 0);
// The ground of the view while no file is shown. White is the ground once a file is drawn, so the
// two states can be told apart by one pixel.
const QColor kLightGrey(224, 224, 224);

// 20 frames at `high`, then 20 at `low`, and so on.
std::vector<std::int16_t> Square(int frames, std::int16_t high, std::int16_t low) {
  std::vector<std::int16_t> samples;
  for (int i = 0; i < frames; ++i) samples.push_back(i % 40 < 20 ? high : low);
  return samples;
}

// Builds stereo frames, a's sample first and so in the first channel. The loop runs over a's
// length, so b must be at least as long.
std::vector<std::int16_t> Interleave(const std::vector<std::int16_t>& a,
                                     const std::vector<std::int16_t>& b) {
  std::vector<std::int16_t> samples;
  for (std::size_t i = 0; i < a.size(); ++i) samples.insert(samples.end(), {a[i], b[i]});
  return samples;
}

// The tags used below are the standard wave format codes: 1 for PCM, 2 for ADPCM, 3 for float, 6
// for A-law and 7 for mu-law. The rate is fixed, as the tests that use this helper look at frames
// and not at time.
std::string Wave(std::uint16_t channels, std::uint16_t bits, const std::string& data,
                 std::uint16_t tag = 1) {
  return RiffImage({{"fmt ", FmtContent(channels, 44100, bits, tag)}, {"data", data}});
}

// 24-bit samples whose upper two bytes are `upper` and whose low byte is noise.
std::string Samples24(const std::vector<std::int16_t>& upper) {
  std::string bytes;
  // Samples are stored low byte first, so the noise byte comes before the 16 bits that decide the
  // height. A reader that took the wrong two bytes would draw the trace elsewhere.
  for (std::int16_t v : upper) bytes += std::string(1, '\x5A') + U16(static_cast<std::uint16_t>(v));
  return bytes;
}

// A colour expected at a height in the view's own units, which grow upwards: the upper lane of a
// stereo file lies around +4224 and the lower one around -4224. Row() turns the height into a
// pixel row.
struct Mark {
  QColor colour;
  int logicalY;
};

// One file and what its picture must hold. channels and bits have to agree with the header inside
// file, because Row() picks the mapping from them and does not read the file.
struct TraceCase {
  const char* name;
  std::string file;
  int channels;
  int bits;
  bool squareRoot;
  std::vector<Mark> column10;  // trace points in column 10 (a high plateau)
  std::vector<Mark> column30;  // and in column 30 (a low plateau)
  // Black marks are the zero lines in the middle of a lane, grey ones the borders between two
  // lanes.
  std::vector<Mark> zeroLines;
};

std::vector<TraceCase> TraceCases() {
  // The two waves are mirror images, so in the stereo case exchanged channels would put each
  // colour on the wrong plateau and be noticed.
  const auto high = Square(200, 32767, -32768);
  const auto low = Square(200, -32768, 32767);
  std::vector<std::int16_t> four;  // v = +-2000 in the outer channels, +-1000 inside
  for (std::size_t i = 0; i < high.size(); ++i)
    four.insert(four.end(), {std::int16_t(high[i] > 0 ? 16000 : -16000), 8000, -8000,
                             std::int16_t(high[i] > 0 ? -16000 : 16000)});
  std::string square8;
  for (std::int16_t v : high) square8 += static_cast<char>(v > 0 ? 255 : 0);
  // The heights follow from the samples. With 16 bits a sample is divided by 8 and moved to its
  // lane's middle: 32767 gives 4095, and in the upper stereo lane 4095 + 4224. With 8 bits the
  // unsigned byte is raised by 4: 255 gives 259, 0 gives 4 and the silent value 128 gives 132. On
  // the square-root scale 8 gives 4096 * sqrt(8 / 32768) = 64, where the linear scale would give
  // 1, while full scale stays at -4096.
  return {
      {"16-bit mono",
       Wave(1, 16, Samples16(high)),
       1,
       16,
       false,
       {{kRed, 4095}},
       {{kRed, -4096}},
       {{kBlack, 0}}},
      {"16-bit stereo",
       Wave(2, 16, Samples16(Interleave(high, low))),
       2,
       16,
       false,
       // "links", the upper lane, shows the first channel.
       {{kBlue, 4095 + 4224}, {kRed, -4096 - 4224}},
       {{kBlue, -4096 + 4224}, {kRed, 4095 - 4224}},
       {{kBlack, -4224}, {kBlack, 4224}, {kGrey, 0}}},
      {"8-bit mono",
       Wave(1, 8, square8),
       1,
       8,
       false,
       {{kBlue, 259}},
       {{kBlue, 4}},
       {{kBlack, 132}}},
      // A lane for each channel, the first at the top, blue and red in turn.
      {"16-bit four channels",
       Wave(4, 16, Samples16(four)),
       4,
       16,
       false,
       {{kBlue, 2000 + 12672}, {kRed, 1000 + 4224}, {kBlue, -1000 - 4224}, {kRed, -2000 - 12672}},
       {{kBlue, -2000 + 12672}, {kRed, 2000 - 12672}},
       {{kBlack, 12672}, {kBlack, -4224}, {kGrey, 8448}, {kGrey, 0}, {kGrey, -8448}}},
      {"24-bit mono",
       Wave(1, 24, Samples24(high)),
       1,
       24,
       false,
       {{kRed, 4095}},
       {{kRed, -4096}},
       {{kBlack, 0}}},
      {"16-bit mono, square-root scale",
       Wave(1, 16, Samples16(Square(200, 8, -32768))),
       1,
       16,
       true,
       {{kRed, 64}},
       {{kRed, -4096}},
       {{kBlack, 0}}},
  };
}

class ViewTest : public MainWindowTest {
 protected:
  // Lists the folder again, so that files written after the start show.
  void Relist() { Window().TreeView1Change(Window().TreeView1->currentItem()); }
  // Computes the logical height of the view's top edge and the range it covers, then lets RowOf
  // scale them to the image. A 16-bit lane is 8448 units high and the lanes lie evenly around 0:
  // stereo runs from 8448 down to -8448, four channels from 16896 down to -16896. An 8-bit mono
  // view runs from 264 down to 0. The bits matter only as 8 or not 8.
  int Row(const TraceCase& c, int logicalY, int height) const {
    const int top = c.bits == 8 ? 264 : 4224 * c.channels;
    const int span = c.bits == 8 ? 264 * c.channels : 8448 * c.channels;
    return RowOf(logicalY, top, span, height);
  }
  // Looks for the exact colour over the full height. Zero lines and borders are black or grey, so
  // a hit on red or blue at a column right of the texts means a trace.
  bool ColumnHas(const QImage& image, int x, QColor colour) const {
    for (int y = 0; y < image.height(); ++y)
      if (image.pixelColor(x, y) == colour) return true;
    return false;
  }
};

// The files are written before Open(), so the first listing already shows them. The waves change
// level every 20 frames, which puts column 10 in the middle of a high plateau and column 30 in the
// middle of a low one, away from the jumps.
TEST_F(ViewTest, TracesAndZeroLinesStandWhereTheMappingPutsThem) {
  const auto cases = TraceCases();
  for (const TraceCase& c : cases) Put(std::string(c.name) + ".wav", c.file);
  TMainWindow& w = Open();
  for (const TraceCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClickItem(QString(c.name) + ".wav");
    // The square-root setting outlives a change of file and the button flips it, so it is clicked
    // only when the current state differs from the wanted one. The click must follow ClickItem,
    // since the button is disabled while no file is selected.
    if (c.squareRoot != w.squareRootView()) QTest::mouseClick(w.SQButton, Qt::LeftButton);
    const QImage view = GrabView();
    const int h = view.height();
    for (const Mark& m : c.column10)
      EXPECT_TRUE(HasColourNear(view, 10, Row(c, m.logicalY, h), m.colour)) << m.logicalY;
    for (const Mark& m : c.column30)
      EXPECT_TRUE(HasColourNear(view, 30, Row(c, m.logicalY, h), m.colour)) << m.logicalY;
    // The files hold 200 frames, so column 500 lies past the trace, which therefore can't cover
    // the lines looked for here.
    for (const Mark& m : c.zeroLines)
      EXPECT_TRUE(HasColourNear(view, 500, Row(c, m.logicalY, h), m.colour)) << m.logicalY;
    EXPECT_EQ(view.pixelColor(10, 0), kGrey) << "top border";
    EXPECT_EQ(view.pixelColor(10, 1), kBlack);
    EXPECT_EQ(view.pixelColor(600, h / 3), QColor(Qt::white)) << "background of a file";
  }
}

TEST_F(ViewTest, WithoutFileTheViewIsGreyAndSaysSo) {
  TMainWindow& w = Open();
  const QImage view = GrabView();
  EXPECT_EQ(view.pixelColor(view.width() / 2, view.height() / 4), kLightGrey);
  // The black line through the middle is drawn without a file too, which is why the ground is
  // probed at a quarter of the height.
  EXPECT_EQ(view.pixelColor(view.width() / 2, view.height() / 2 + 1), kBlack);
  EXPECT_EQ(w.BEXTmemo->toPlainText(), "Keine Datei ausgewählt");
}

TEST_F(ViewTest, EveryCodingThatPlaysIsDrawn) {
  // A square wave at half scale in each coding; G.711 near full scale.
  std::string int32, float32, float64, mulaw, alaw;
  for (int i = 0; i < 400; ++i) {
    const bool high = i % 40 < 20;
    // Half scale in 32 bits has 16384 in its upper 16 bits, and 16384 / 8 = 2048 is the height
    // expected below. The float and double patterns stand for the same level, so these codings
    // share one expected pair.
    int32 += U32(high ? 0x40000000u : 0xC0000000u);
    float32 += U32(high ? 0x3F000000u : 0xBF000000u);                      // +-0.5f
    float64 += U64(high ? 0x3FE0000000000000ull : 0xBFE0000000000000ull);  // +-0.5
    // In G.711 mu-law these bytes decode to +32124 and -32124, in A-law the next two to +32256 and
    // -32256. Both are drawn on the 8-bit scale: 32124 / 256 is 125, and 125 + 128 + 4 = 257. The
    // low half rounds down to -126, which gives 6.
    mulaw += high ? '\x80' : '\x00';
    alaw += high ? '\xAA' : '\x2A';
  }
  struct Case {
    const char* name;
    std::string file;
    int bits;
    QColor colour;
    int high;  // logical y of the high half
    int low;
  };
  const Case cases[] = {
      {"pcm32.wav", Wave(1, 32, int32), 32, kRed, 2048, -2048},
      {"float.wav", Wave(1, 32, float32, 3), 32, kRed, 2048, -2048},
      {"double.wav", Wave(1, 64, float64, 3), 64, kRed, 2048, -2048},
      {"extensible-float.wav",
       RiffImage({{"fmt ", ExtensibleFmtContent(1, 44100, 32, 0x4, 3)}, {"data", float32}}), 32,
       kRed, 2048, -2048},
      {"mulaw.wav", Wave(1, 8, mulaw, 7), 8, kBlue, 257, 6},
      {"alaw.wav", Wave(1, 8, alaw, 6), 8, kBlue, 258, 6},
  };
  for (const Case& c : cases) Put(c.name, c.file);
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClickItem(c.name);
    const QImage view = GrabView();
    // Serves Row() only, which reads nothing but channels and bits, so the name, file and marks
    // stay empty.
    const TraceCase mono{"", "", 1, c.bits, false, {}, {}, {}};
    EXPECT_TRUE(HasColourNear(view, 10, Row(mono, c.high, view.height()), c.colour));
    EXPECT_TRUE(HasColourNear(view, 30, Row(mono, c.low, view.height()), c.colour));
    EXPECT_TRUE(ColumnHas(view, 399, c.colour)) << "to the last frame";
    // 400 frames fill columns 0 to 399. Column 400 is left out of both checks, so a line end
    // reaching one pixel over does not matter.
    EXPECT_FALSE(ColumnHas(view, 401, c.colour)) << "and no further";
    // The overview draws the whole file in the same coding.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window().overviewComplete(); }, 10000));
    const wavefile::Envelope* envelope = Window().Overview->CurrentEnvelope();
    ASSERT_NE(envelope, nullptr);
    // The envelope holds 16-bit levels whatever the file's coding: half scale must reach 16384,
    // and the G.711 peaks of 32124 and 32256 must pass 32000.
    EXPECT_GE(envelope->At(0, 0).max, c.bits == 8 ? 32000 : 16384);
  }
}

TEST_F(ViewTest, FilesThatCannotBeDrawnShowAMessageInsteadOfATrace) {
  // Three different reasons for having no trace: a compressed coding, a PCM sample size that is
  // not drawn, and a data chunk without a single frame.
  Put("adpcm.wav", Wave(1, 4, std::string(400, '\x11'), 2));
  Put("pcm40.wav", Wave(1, 40, std::string(400, '\x11')));
  Put("empty.wav", Wave(1, 16, ""));
  TMainWindow& w = Open();
  for (const char* name : {"adpcm.wav", "pcm40.wav", "empty.wav"}) {
    SCOPED_TRACE(name);
    ClickItem(name);
    const QImage view = GrabView();
    // The message is written at logical (10, 3200) of the one lane: blue text, no trace.
    const int row = RowOf(3200, 4224, 8448, view.height());
    bool blueText = false;
    for (int y = row; y < row + 20 && y < view.height(); ++y)
      for (int x = 10; x < 200; ++x) blueText |= view.pixelColor(x, y) == kBlue;
    EXPECT_TRUE(blueText);
    EXPECT_FALSE(ColumnHas(view, 300, kRed));
    // The file stays the selected one although it can't be drawn.
    EXPECT_EQ(w.currentFile(), "C:\\" + std::string(name));
  }
}

TEST_F(ViewTest, AFileTooWideToDrawSaysSoInTheViewAndOnlyTheQuestionIsAsked) {
  // A frame of 256 channels with 2 bytes each takes 512 bytes, so the data is exactly four frames.
  Put("wide.wav", Wave(256, 16, std::string(512 * 4, '\0')));
  Put("ok.wav", PcmFile(1, {1, 2}));
  TMainWindow& w = Open();
  ClickItem("wide.wav");
  const QImage view = GrabView();
  // Gives the event loop time to bring up a second box, if one were queued, before the boxes are
  // counted.
  QTest::qWait(10);
  // One box: the question, which its extraction can answer; no error box stacked on it.
  ASSERT_EQ(sink.Boxes().size(), 1u);
  EXPECT_EQ(sink.Boxes()[0].kind, platform::BoxKind::Question);
  // All three values grow with the 256 lanes, so the text is expected at the same share of the
  // height as in a mono file.
  const int row = RowOf(3200 * 256, 4224 * 256, 8448 * 256, view.height());
  bool blueText = false;
  for (int y = row; y < row + 20 && y < view.height(); ++y)
    for (int x = 10; x < 200; ++x) blueText |= view.pixelColor(x, y) == kBlue;
  EXPECT_TRUE(blueText) << "the view names the reason";
  ClickItem("ok.wav");
  EXPECT_EQ(w.currentFile(), "C:\\ok.wav");
  // Still the one box from before: selecting a plain mono file asks nothing.
  EXPECT_EQ(sink.Boxes().size(), 1u);
}

TEST_F(ViewTest, TheScrollBarPagesThroughTheFile) {
  TMainWindow& w = Open();
  // The samples are laid out by the view's actual width, so every page boundary falls exactly
  // where the level changes.
  const int width = w.PaintBox->width();
  // Page 0 high, page 1 low, page 2 high again, then 10 frames low.
  std::vector<std::int16_t> samples;
  for (int page = 0; page < 3; ++page)
    samples.insert(samples.end(), width, page == 1 ? -32768 : 32767);
  samples.insert(samples.end(), 10, -32768);
  Put("long.wav", Wave(1, 16, Samples16(samples)));
  Relist();
  ClickItem("long.wav");
  // Three full pages and a rest of 10 frames make pages 0 to 3. The maximum is the number of the
  // last page, not the count of pages.
  EXPECT_EQ(w.ScrollBar1->maximum(), 3);
  EXPECT_EQ(Record().ScrollMax, 3u);
  const TraceCase mono{"", "", 1, 16, false, {}, {}, {}};
  const auto redAt = [&](int x, int logicalY) {
    const QImage view = GrabView();
    return HasColourNear(view, x, Row(mono, logicalY, view.height()), kRed);
  };
  EXPECT_TRUE(redAt(5, 4095));
  w.ScrollBar1->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(w.scrollPos(), 1);
  EXPECT_TRUE(redAt(5, -4096));
  w.ScrollBar1->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(w.scrollPos(), 3);
  EXPECT_TRUE(redAt(5, -4096));
  // Page 3 holds only 10 frames: column 5 still has a trace, column 50 has none.
  EXPECT_FALSE(ColumnHas(GrabView(), 50, kRed)) << "the trace ends with the data";
  w.ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(w.scrollPos(), 2);
  EXPECT_TRUE(redAt(50, 4095));

  // A new file starts at its first page again.
  Put("other.wav", Wave(1, 16, Samples16(samples)));
  Relist();
  ClickItem("other.wav");
  EXPECT_EQ(w.scrollPos(), 0);
  // The position kept by the window and the value of the scroll bar are checked apart, as a reset
  // of one alone would leave the thumb beside the page drawn.
  EXPECT_EQ(w.ScrollBar1->value(), 0);
}

TEST_F(ViewTest, KeysPageTheViewAfterAClickOnItOrItsScrollBar) {
  TMainWindow& w = Open();
  const int width = w.PaintBox->width();
  // 25 full pages and 10 frames; page p is drawn at height 100 * p, so the page on
  // screen can be told.
  std::vector<std::int16_t> samples;
  // A sample of 800 * page is drawn at height 100 * page because of the division by 8. The last
  // page reaches 20000, which still fits into 16 bits.
  for (int page = 0; page <= 25; ++page)
    samples.insert(samples.end(), page < 25 ? width : 10, 8 * 100 * page);
  Put("long.wav", Wave(1, 16, Samples16(samples)));
  // Gives the list a second row, so that a key which wrongly reached the list could move the
  // selection and show up in the check of the current file.
  Put("next.wav", Wave(1, 16, Samples16({1, 2})));
  Relist();
  ClickItem("long.wav");
  ASSERT_EQ(w.ScrollBar1->maximum(), 25);
  const TraceCase mono{"", "", 1, 16, false, {}, {}, {}};
  const auto pageOnScreen = [&](int page) {
    const QImage view = GrabView();
    return HasColourNear(view, 5, Row(mono, 100 * page, view.height()), kRed);
  };
  // Drops the calls made by selecting the file, so that the check after the steps sees only what
  // the keys started.
  sound.ClearCalls();

  struct Step {
    Qt::Key key;
    int page;
  };
  // The arrows go one page and the page keys ten, held within 0 and 25: from 21 Page Down stops at
  // 25 instead of 31, and Left at page 0 stays there. Each step starts from the page the one
  // before it reached, so the order matters.
  const Step steps[] = {{Qt::Key_Right, 1},     {Qt::Key_Right, 2},     {Qt::Key_Left, 1},
                        {Qt::Key_PageDown, 11}, {Qt::Key_PageDown, 21}, {Qt::Key_PageDown, 25},
                        {Qt::Key_PageUp, 15},   {Qt::Key_Home, 0},      {Qt::Key_Left, 0},
                        {Qt::Key_End, 25}};
  for (const bool onScrollBar : {false, true}) {
    SCOPED_TRACE(onScrollBar ? "after a click on the scroll bar" : "after a click on the view");
    // Both passes start with the focus on the list and at page 0, so the click alone has to bring
    // the focus to the view.
    w.ListView->setFocus();
    w.ScrollBar1->setValue(0);
    if (onScrollBar) {
      // The trough right of the thumb: one page on, and the focus to the view.
      QTest::mouseClick(w.ScrollBar1, Qt::LeftButton, {},
                        QPoint(w.ScrollBar1->width() - 30, w.ScrollBar1->height() / 2));
      EXPECT_EQ(w.scrollPos(), 1);
      // The click on the trough has moved one page on, while the steps count from page 0.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    } else {
      QTest::mouseClick(w.PaintBox, Qt::LeftButton, {}, QPoint(40, 40));
    }
    EXPECT_EQ(QApplication::focusWidget(), w.PaintBox);
    for (const Step& step : steps) {
      // The key goes to whichever widget has the focus, not straight to the view, so the test also
      // covers where the keys are led.
      QTest::keyClick(QApplication::focusWidget(), step.key);
      EXPECT_EQ(w.scrollPos(), step.page) << QTest::toString(step.key);
      EXPECT_EQ(w.ScrollBar1->value(), step.page);
      EXPECT_TRUE(pageOnScreen(step.page)) << step.page;
    }
    EXPECT_EQ(w.currentFile(), "C:\\long.wav") << "the list kept its file";
    EXPECT_TRUE(sound.StartedPaths().empty()) << "nothing else was played";
  }
  // The window's own keys still reach it while the view has the focus.
  QTest::keyClick(w.PaintBox, Qt::Key_D, Qt::ControlModifier);
  EXPECT_TRUE(w.MenuDebug->isVisible());
}

// 24-bit stereo frames are 6 bytes: a page of 4096 bytes held 682 of them, however wide
// the view.
TEST_F(ViewTest, AWideViewOf24BitStereoShowsAFrameInEveryColumnAndSplitsAtIt) {
  TMainWindow& w = Open();
  w.resize(1000, 600);
  QApplication::processEvents();
  // The first channel rises over every 1024 frames, so that a page that starts elsewhere
  // than at a multiple of its width shows.
  const int frames = 9000;
  std::vector<std::int16_t> ramp;
  // The samples run from -16384 to 16352 in steps of 32, which are 4 units of height per frame.
  // The second channel stays at 0.
  for (int f = 0; f < frames; ++f)
    ramp.insert(ramp.end(), {std::int16_t(32 * (f % 1024) - 16384), 0});
  Put("take.wav", Wave(2, 24, Samples24(ramp)));
  Relist();
  ClickItem("take.wav");
  // Made wider with the file shown: the page grows with the view.
  w.resize(2400, 600);
  QApplication::processEvents();
  const int width = w.PaintBox->width();
  ASSERT_GT(width, 1500) << "the view must be wider than 682 columns by far";
  // The maximum must follow the new width: at 2300 columns, 9000 frames end on page 3.
  EXPECT_EQ(w.ScrollBar1->maximum(), frames / width);
  const TraceCase stereo{"", "", 2, 24, false, {}, {}, {}};
  const auto frameDrawnAt = [&](int x, int frame) {
    const QImage view = GrabView();
    // The sample divided by 8, raised to the upper lane's middle. Frame 500 gives 2000 - 2048 +
    // 4224 = 4176, just below that middle.
    const int logicalY = 4 * (frame % 1024) - 2048 + 4224;
    return HasColourNear(view, x, Row(stereo, logicalY, view.height()), kBlue, 3);
  };
  EXPECT_TRUE(frameDrawnAt(500, 500));
  EXPECT_TRUE(frameDrawnAt(width - 1, width - 1)) << "the last column shows a frame";
  w.ScrollBar1->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_TRUE(frameDrawnAt(0, width)) << "page 1 starts where page 0 ended";
  EXPECT_TRUE(frameDrawnAt(width - 1, 2 * width - 1));

  QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
  QTest::mouseClick(w.PaintBox, Qt::LeftButton, {}, QPoint(width - 10, 20));
  // Page 1 starts at frame width and the button is released at column width - 10, so the first
  // part gets the sum of both. At 6 bytes a frame the two parts together hold all 9000 frames.
  const std::uint64_t firstFrames = 2 * width - 10;
  EXPECT_EQ(DataChunkOf(ReadNative(Native("take_1.wav"))).size(), 6 * firstFrames);
  EXPECT_EQ(DataChunkOf(ReadNative(Native("take_2.wav"))).size(), 6 * (frames - firstFrames));
  EXPECT_TRUE(sink.Boxes().empty());
}

// What a user checking a stereo take sees: 440 Hz at full scale on the left, a quiet
// 660 Hz on the right. The upper lane, "links", must show the first channel.
TEST_F(ViewTest, TheLaneLabelledLinksShowsTheFirstChannel) {
  constexpr int kRate = 8000;
  std::vector<std::int16_t> samples;
  for (int f = 0; f < 4000; ++f) {
    const double t = double(f) / kRate;
    samples.push_back(std::int16_t(32000 * std::sin(2 * M_PI * 440 * t)));
    samples.push_back(std::int16_t(3000 * std::sin(2 * M_PI * 660 * t)));
  }
  Put("take.wav", PcmFile(2, samples, kRate));
  Open();
  ClickItem("take.wav");
  const QImage view = GrabView();
  const int h = view.height();
  struct Lane {
    QColor colour;
    int top;
    int bottom;
  };
  // Per lane, the trace's row in each column: its frequency from the crossings of the
  // lane's middle, its amplitude from the rows it spans.
  const auto measure = [&](const Lane& lane, double& frequency, int& span) {
    // Rows count from the top, so a row smaller than middle lies in the upper half of the lane.
    const int middle = (lane.top + lane.bottom) / 2;
    int crossings = 0;
    int lowest = h;
    int highest = 0;
    int last = middle;
    // Right of the labels.
    const int from = 60;
    // The take has 4000 frames. Columns past its end carry no trace and would stretch the time the
    // crossings are divided by.
    const int columns = std::min(view.width(), 4000) - from;
    for (int x = from; x < from + columns; ++x) {
      std::vector<int> rows;
      for (int y = lane.top; y < lane.bottom; ++y)
        if (view.pixelColor(x, y) == lane.colour) rows.push_back(y);
      if (rows.empty()) continue;
      // A column can hold many coloured pixels where the wave is steep. The middle one stands for
      // the column when crossings are counted, the outer ones set the span.
      const int row = rows[rows.size() / 2];
      lowest = std::min(lowest, rows.front());
      highest = std::max(highest, rows.back());
      if ((last < middle) != (row < middle)) ++crossings;
      last = row;
    }
    // A period crosses the middle twice. For example, 640 columns last 0.08 s at 8000 frames a
    // second; 70 crossings are 35 periods and give 437.5 Hz. One crossing more or less shifts that
    // by 6.25 Hz, hence the tolerance.
    frequency = crossings / 2.0 / (double(columns) / kRate);
    span = highest - lowest;
  };
  double upperFrequency = 0, lowerFrequency = 0;
  int upperSpan = 0, lowerSpan = 0;
  measure({kBlue, 2, h / 2}, upperFrequency, upperSpan);
  measure({kRed, h / 2, h}, lowerFrequency, lowerSpan);
  EXPECT_NEAR(upperFrequency, 440, 25) << "links";
  EXPECT_NEAR(lowerFrequency, 660, 35) << "rechts";
  // 32000 / 8 is 4000 units to each side, 8000 of the lane's 8448 or about 95 percent. The quiet
  // channel spans 750 units, about 9 percent, so both limits leave ample room.
  EXPECT_GT(upperSpan, h / 2 * 8 / 10) << "the full-scale channel fills the upper lane";
  EXPECT_LT(lowerSpan, h / 2 * 2 / 10) << "the quiet one stays small in the lower lane";
}

TEST_F(ViewTest, HeldButtonDrawsAnInvertedLineThatFollowsTheMouse) {
  TMainWindow& w = Open();
  const int y = w.PaintBox->height() / 4;
  // The cursor line inverts what lies under it: on the light grey ground, 224 becomes 31.
  const QColor inverted(255 - 224, 255 - 224, 255 - 224);
  QTest::mousePress(w.PaintBox, Qt::LeftButton, {}, QPoint(50, 10));
  EXPECT_TRUE(w.mouseIsDown());
  EXPECT_EQ(GrabView().pixelColor(50, y), inverted);
  QTest::mouseMove(w.PaintBox, QPoint(80, 10));
  QImage view = GrabView();
  // The line must be gone from its old column after the move, with the ground restored there.
  EXPECT_EQ(view.pixelColor(50, y), kLightGrey);
  EXPECT_EQ(view.pixelColor(80, y), inverted);
  EXPECT_EQ(view.pixelColor(81, y), kLightGrey) << "one pixel wide";
  QTest::mouseRelease(w.PaintBox, Qt::LeftButton, {}, QPoint(80, 10));
  EXPECT_FALSE(w.mouseIsDown());
  view = GrabView();
  EXPECT_EQ(view.pixelColor(80, y), kLightGrey);
  EXPECT_TRUE(sink.Boxes().empty());
}

TEST_F(ViewTest, ToggleGroupRaisesTheOtherButtonButKeepsItsFlag) {
  Put("a.wav", PcmFile(1, {1, 2}));
  TMainWindow& w = Open();
  EXPECT_FALSE(w.SQButton->isEnabled()) << "nothing to show without a file";
  ClickItem("a.wav");
  QTest::mouseClick(w.SQButton, Qt::LeftButton);
  EXPECT_TRUE(w.squareRootView());
  QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
  EXPECT_FALSE(w.SQButton->isChecked());
  // The buttons exclude each other, but the square-root flag is not tied to the raised button.
  // Whoever needs the scale in use has to ask squareRootView() and not isChecked().
  EXPECT_TRUE(w.squareRootView());
  EXPECT_TRUE(w.editMode());
  QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
  EXPECT_FALSE(w.editMode());
  EXPECT_FALSE(w.SpeedButton1->isChecked());
  EXPECT_FALSE(w.SQButton->isChecked());
}

// Links at the parts' names that lead out of the folder to nothing are no earlier parts:
// the split says so and stops, and nothing is written, there or where they lead.
TEST_F(ViewTest, LinksAtThePartsNamesStopTheSplitAndAreNeverWrittenThrough) {
  TMainWindow& w = Open();
  const int frames = w.PaintBox->width() + 100;
  Put("take.wav", PcmFile(2, DistinctSamples(2 * frames)));
  const std::string elsewhere = Native("elsewhere");
  std::filesystem::create_directory(elsewhere);
  // The folder the links point into exists but the files do not, so opening a link for writing
  // would create a file there.
  for (const char* part : {"take_1.wav", "take_2.wav"})
    std::filesystem::create_symlink(elsewhere + "/" + part, Native(part));
  Relist();
  ClickItem("take.wav");
  QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
  ASSERT_TRUE(w.editMode());
  sink.Clear();

  sink.QueueAnswer(true);  // a question would be answered Yes
  QTest::mouseClick(w.PaintBox, Qt::LeftButton, {}, QPoint(5, 20));
  ASSERT_EQ(sink.Boxes().size(), 1u);
  EXPECT_EQ(sink.Boxes()[0].kind, platform::BoxKind::Message);
  EXPECT_TRUE(sink.Boxes()[0].text.starts_with(
      "Die Datei  \"C:\\take_1.wav\"  ist keine frühere Ausgabe (Teil 1) von  \"C:\\take.wav\""))
      << sink.Boxes()[0].text;
  // An empty target folder shows that nothing was written through the links. The two checks after
  // it show that the links were not replaced by files either.
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
  EXPECT_TRUE(std::filesystem::is_symlink(Native("take_1.wav")));
  EXPECT_TRUE(std::filesystem::is_symlink(Native("take_2.wav")));
}

TEST_F(ViewTest, EditModeSplitsAtTheReleasedColumnAndListsBothParts) {
  TMainWindow& w = Open();
  const int width = w.PaintBox->width();
  const int frames = 2 * width + 100;
  Put("take.wav", PcmFile(2, DistinctSamples(2 * frames)));
  Put("quad.wav", PcmFile(4, DistinctSamples(4 * frames)));
  Relist();
  ClickItem("take.wav");
  QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
  ASSERT_TRUE(w.editMode());

  QTest::mouseMove(w.PaintBox, QPoint(30, 20));
  EXPECT_EQ(w.PaintBox->cursor().shape(), Qt::SplitHCursor);
  // Released at the left edge: no split.
  QTest::mouseClick(w.PaintBox, Qt::LeftButton, {}, QPoint(0, 20));
  EXPECT_FALSE(NativeExists(Native("take_1.wav")));

  w.ScrollBar1->triggerAction(QAbstractSlider::SliderPageStepAdd);
  // Clears the calls from selecting the file, so that the first one recorded belongs to the split.
  // It must be StopAll: playback ends before anything else happens to the sound.
  sound.ClearCalls();
  QTest::mouseClick(w.PaintBox, Qt::LeftButton, {}, QPoint(5, 20));
  // The click lands in column 5 of page 1, which begins at frame width. A stereo frame of 16 bits
  // takes 4 bytes, so the sizes of both parts follow from the frame counts.
  const std::uint64_t firstFrames = width + 5;
  EXPECT_EQ(DataChunkOf(ReadNative(Native("take_1.wav"))).size(), 4 * firstFrames);
  EXPECT_EQ(DataChunkOf(ReadNative(Native("take_2.wav"))).size(), 4 * (frames - firstFrames));
  EXPECT_EQ(ListCaptions(), (QStringList{"quad.wav", "take.wav", "take_1.wav", "take_2.wav"}));
  ASSERT_NE(w.ListView->currentItem(), nullptr);
  // The list has been filled anew with the parts in it, yet the source must still be the current
  // and selected row.
  EXPECT_EQ(w.ListView->currentItem()->text(), "take.wav");
  EXPECT_TRUE(w.ListView->currentItem()->isSelected());
  EXPECT_EQ(w.currentFile(), "C:\\take.wav");
  ASSERT_FALSE(sound.Calls().empty());
  EXPECT_EQ(sound.Calls()[0].kind, sound::InMemorySoundService::CallKind::StopAll);
  EXPECT_TRUE(w.Timer1->isActive());
  EXPECT_TRUE(sink.Boxes().empty());

  // Files of more than two channels split as stereo files do, all channels kept.
  ClickItem("quad.wav");
  ASSERT_EQ(sink.Boxes().size(), 1u) << "the question of a multichannel file, answered No";
  QTest::mouseClick(w.PaintBox, Qt::LeftButton, {}, QPoint(5, 20));
  const std::string first = ReadNative(Native("quad_1.wav"));
  // Selecting a new file went back to page 0 while edit mode stayed on, so column 5 now means
  // frame 5. Four channels of 2 bytes make 8 bytes a frame, 40 bytes in the first part.
  EXPECT_EQ(DataChunkOf(first).size(), 8 * 5u);
  EXPECT_EQ(DataChunkOf(ReadNative(Native("quad_2.wav"))).size(), 8 * (frames - 5u));
  // The channel count stands 10 bytes after the start of the chunk's name: 4 for the name, 4 for
  // the size and 2 for the format tag.
  EXPECT_EQ(first.substr(first.find("fmt ") + 10, 2), U16(4)) << "four channels in the first part";
  EXPECT_EQ(sink.Boxes().size(), 1u) << "nothing more to say";
}

// A split in the window tells what the parts did not take over from the source.
TEST_F(ViewTest, SplitInTheWindowNamesTheChecksumThePartsLeftOut) {
  TMainWindow& w = Open();
  const int frames = 2 * w.PaintBox->width() + 100;
  Put("take.wav", RiffImage({{"fmt ", FmtContent(2, 44100, 16)},
                             {"MD5 ", "0123456789abcdef"},
                             {"data", Samples16(DistinctSamples(2 * frames))}}));
  Relist();
  ClickItem("take.wav");
  QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
  QTest::mouseClick(w.PaintBox, Qt::LeftButton, {}, QPoint(5, 20));
  // Asserted first, so that the message is compared only after a split that went through.
  ASSERT_TRUE(NativeExists(Native("take_2.wav")));
  EXPECT_EQ(sink.Texts(),
            (std::vector<std::string>{"Nicht übernommen: MD5 (Prüfsumme passt nicht mehr)"}));
  // A checksum over the whole take can't match a part of it, so the chunk must be absent and not
  // merely copied.
  EXPECT_EQ(ChunkContentOf(ReadNative(Native("take_1.wav")), "MD5 "), std::nullopt);
}

}  // namespace
