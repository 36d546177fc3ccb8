// The waveform view rendered into an image: traces, zero lines, texts and their colours
// stand where the view's logical bands put them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

#include "waveform_test_page.h"

using namespace waveform_test;
using mainwindow::PaintWaveform;
using mainwindow::WaveformPaintResult;

namespace {

// `period` frames, the first half at `high`, the second at `low`.
std::vector<int> Square(int frames, int period, int high, int low) {
  // Integer division sets the halves: a period of 40 gives frames 0 to 19 high and 20 to 39 low.
  // An odd period has its longer half at `low`.
  std::vector<int> samples;
  for (int i = 0; i < frames; ++i) samples.push_back(i % period < period / 2 ? high : low);
  return samples;
}

// Builds stereo frames, the left sample first. The length comes from `left` alone, so `right` must
// hold at least as many samples.
std::vector<int> Interleave(const std::vector<int>& left, const std::vector<int>& right) {
  std::vector<int> samples;
  for (std::size_t i = 0; i < left.size(); ++i) {
    samples.push_back(left[i]);
    samples.push_back(right[i]);
  }
  return samples;
}

std::vector<unsigned char> Bytes8(const std::vector<int>& samples) {
  return {samples.begin(), samples.end()};
}

// Builds four-channel frames in which only the first channel varies, so each constant channel can
// be recognised by its own height in its lane.
std::vector<int> Quad(const std::vector<int>& first, int second, int third, int fourth) {
  std::vector<int> samples;
  for (int v : first) samples.insert(samples.end(), {v, second, third, fourth});
  return samples;
}

// Low byte first. The cast to unsigned makes the shift well defined for negative samples:
// -0x40000000 becomes 0xC0000000 and is stored as 00 00 00 C0.
std::vector<unsigned char> Bytes32(const std::vector<int>& samples) {
  std::vector<unsigned char> bytes;
  for (int s : samples)
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<unsigned char>(unsigned(s) >> (8 * b)));
  return bytes;
}

// Copies the value's bytes in the order the host keeps them, so the result is little-endian on a
// little-endian host. T must be trivially copyable, as float and double are.
template <typename T>
void AppendLittleEndian(std::vector<unsigned char>& bytes, T value) {
  unsigned char raw[sizeof value];
  std::memcpy(raw, &value, sizeof value);
  bytes.insert(bytes.end(), raw, raw + sizeof value);
}

// A square wave of 40 frames a period.
std::vector<unsigned char> BytesFloat32(int frames, float high, float low) {
  // The period matches Square(400, 40, ...), so columns 10 and 30 again fall in the middle of a
  // high and a low half.
  std::vector<unsigned char> bytes;
  for (int i = 0; i < frames; ++i) AppendLittleEndian(bytes, i % 40 < 20 ? high : low);
  return bytes;
}

// The square wave in the first channel, a constant in the second.
std::vector<unsigned char> BytesFloat64Stereo(int frames, double amplitude, double second) {
  // `second` is stored as given, also beyond full scale: 7.0 serves to show that the view clips
  // such a channel.
  std::vector<unsigned char> bytes;
  for (int i = 0; i < frames; ++i) {
    AppendLittleEndian(bytes, i % 40 < 20 ? amplitude : -amplitude);
    AppendLittleEndian(bytes, second);
  }
  return bytes;
}

// An expected point of a trace. The view draws one frame per column, so x is also the frame's
// number on the page.
struct TracePixel {
  int x;
  QColor colour;
  int y;  // logical
};

// One picture and what must be found in it. The logical y axis points up: the window runs from
// `top` at the upper edge down to `top - height`.
struct TraceCase {
  std::string name;
  std::uint16_t bits;
  std::uint16_t channels;
  std::vector<unsigned char> bytes;
  QSize size;
  bool squareRoot;
  int top;  // the logical window the view must use
  int height;
  std::vector<TracePixel> traces;
  // Logical y and colour of each horizontal line to be found: black for a lane's zero line, grey
  // for the border between two lanes.
  std::vector<std::pair<int, QColor>> zeroLines;
  // The WAVE format tag: 1 is PCM, 3 IEEE float, 6 A-law, 7 u-law. It stands last with a default
  // so that PCM cases can leave it out.
  std::uint16_t tag = 1;
};

// On the 16-bit scale a sample is divided by 8, and a lane is 8448 units high with its zero in the
// middle. With n channels the top is n * 4224, and lane k (from 0) has its zero at top - 4224 - k
// * 8448. For four channels that gives 12672, 4224, -4224 and -12672; 8000 in the second lane
// stands at 1000 + 4224.
std::vector<TraceCase> TraceCases() {
  // Scaled by 1/8 these become 4095 and -4096. Column 370 repeats column 10, since 370 % 40 is 10,
  // and shows that the trace still keeps its place near the right edge.
  const auto square16 = Square(400, 40, 32767, -32768);
  const auto square8 = Square(400, 40, 255, 0);
  const auto upper24 = Square(400, 40, 0x4000, -0x4000);  // v = +-2048
  // The square root scale turns v into 64 * sqrt(|v|) with v's sign: 1 becomes 64, 9 becomes 192,
  // and -4096 stays at full scale. The same samples serve the linear case, so the two cases differ
  // only in the scale.
  const auto quietAndLoud = [] {
    std::vector<int> s(20, 8);      // v = 1
    s.insert(s.end(), 20, -32768);  // v = -4096
    s.insert(s.end(), 20, 72);      // v = 9
    return s;
  }();
  // In 8-bit pictures a lane is 264 units high: the 256 sample values with 4 units of margin below
  // and above, and the zero line at 128 + 4 = 132. A second channel lies 264 lower, so 200 stands
  // at 200 + 4 - 264 = -60. G.711 codes are decoded and brought to this scale: 32124 / 256 gives
  // 125 and, rounded down, -126 for the negative side. Floats scale with 32768: 0.5 is 16384,
  // drawn at 2048.
  return {
      {"Mono16SquareWave",
       16,
       1,
       Bytes16(square16),
       {400, 300},
       false,
       4224,
       8448,
       {{10, kRed, 4095}, {30, kRed, -4096}, {370, kRed, 4095}},
       {{0, kBlack}}},
      {"Stereo16FirstChannelHighBlueSecondLowRed",
       16,
       2,
       Bytes16(Interleave(square16, std::vector<int>(400, 16000))),
       {400, 400},
       false,
       8448,
       16896,
       {{10, kBlue, 4095 + 4224}, {30, kBlue, -4096 + 4224}, {10, kRed, 2000 - 4224}},
       {{4224, kBlack}, {-4224, kBlack}, {0, kGrey}}},
      {"Mono8SquareWave",
       8,
       1,
       Bytes8(square8),
       {400, 264},
       false,
       264,
       264,
       {{10, kBlue, 259}, {30, kBlue, 4}},
       {{132, kBlack}}},
      {"Stereo8FirstChannelHighBlueSecondLowRed",
       8,
       2,
       Bytes8(Interleave(square8, std::vector<int>(400, 200))),
       {400, 528},
       false,
       264,
       528,
       {{10, kBlue, 255 + 4}, {30, kBlue, 0 + 4}, {10, kRed, 200 - 260}},
       {{132, kBlack}, {-132, kBlack}, {0, kGrey}}},
      {"Mono24UpperTwoBytesOnly",
       24,
       1,
       Bytes24(upper24, 0xFF),
       {400, 300},
       false,
       4224,
       8448,
       {{10, kRed, 2048}, {30, kRed, -2048}},
       {{0, kBlack}}},
      {"Mono20LikeMono24",
       20,
       1,
       Bytes24(upper24, 0x80),
       {400, 300},
       false,
       4224,
       8448,
       {{10, kRed, 2048}, {30, kRed, -2048}},
       {{0, kBlack}}},
      {"Stereo24SixBytesPerFrame",
       24,
       2,
       Bytes24(Interleave(upper24, std::vector<int>(400, 0x2000)), 0x7F),
       {400, 400},
       false,
       8448,
       16896,
       {{10, kBlue, 2048 + 4224}, {30, kBlue, -2048 + 4224}, {10, kRed, 1024 - 4224}},
       {{4224, kBlack}, {-4224, kBlack}}},
      // One lane per channel, the first at the top, blue and red in turn.
      {"FourChannelsOneLaneEach",
       16,
       4,
       Bytes16(Quad(square16, 8000, -8000, 24000)),
       {400, 800},
       false,
       16896,
       33792,
       {{10, kBlue, 4095 + 12672},
        {30, kBlue, -4096 + 12672},
        {10, kRed, 1000 + 4224},
        {10, kBlue, -1000 - 4224},
        {10, kRed, 3000 - 12672}},
       {{12672, kBlack},
        {4224, kBlack},
        {-4224, kBlack},
        {-12672, kBlack},
        {8448, kGrey},
        {0, kGrey},
        {-8448, kGrey}}},
      // Every coding that plays is drawn, on the 16-bit scale.
      {"Int32UpperSixteenBits",
       32,
       1,
       Bytes32(Square(400, 40, 0x40000000, -0x40000000)),
       {400, 300},
       false,
       4224,
       8448,
       {{10, kRed, 2048}, {30, kRed, -2048}},
       {{0, kBlack}}},
      {"Float32",
       32,
       1,
       BytesFloat32(400, 0.5f, -0.5f),
       {400, 300},
       false,
       4224,
       8448,
       {{10, kRed, 2048}, {30, kRed, -2048}},
       {{0, kBlack}},
       3},
      {"Float64StereoClipped",
       64,
       2,
       BytesFloat64Stereo(400, 0.25, 7.0),
       {400, 400},
       false,
       8448,
       16896,
       {{10, kBlue, 1024 + 4224}, {30, kBlue, -1024 + 4224}, {10, kRed, 4095 - 4224}},
       {{4224, kBlack}, {-4224, kBlack}},
       3},
      // G.711: 0x80 and 0x00 are the loudest u-law codes (+-32124), 0xAA and 0x2A the
      // loudest A-law codes (+-32256).
      {"MuLaw",
       8,
       1,
       Bytes8(Square(400, 40, 0x80, 0x00)),
       {400, 264},
       false,
       264,
       264,
       {{10, kBlue, 125 + 128 + 4}, {30, kBlue, -126 + 128 + 4}},
       {{132, kBlack}},
       7},
      {"ALaw",
       8,
       1,
       Bytes8(Square(400, 40, 0xAA, 0x2A)),
       {400, 264},
       false,
       264,
       264,
       {{10, kBlue, 126 + 128 + 4}, {30, kBlue, -126 + 128 + 4}},
       {{132, kBlack}},
       6},
      {"SquareRootScaleLiftsQuietSamples",
       16,
       1,
       Bytes16(quietAndLoud),
       {400, 300},
       true,
       4224,
       8448,
       {{10, kRed, 64}, {30, kRed, -4096}, {50, kRed, 192}},
       {}},
      {"LinearScaleKeepsQuietSamplesLow",
       16,
       1,
       Bytes16(quietAndLoud),
       {400, 300},
       false,
       4224,
       8448,
       {{10, kRed, 1}, {30, kRed, -4096}, {50, kRed, 9}},
       {}},
  };
}

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name where it
// would otherwise dump the bytes of the struct.
void PrintTo(const TraceCase& c, std::ostream* os) {
  *os << c.name;
}

class WaveformTraceTest : public ::testing::TestWithParam<TraceCase> {};

// Renders each case once, then checks the frame, the traces and the horizontal lines against rows
// computed from the case's own logical window. A wrong window in the view therefore shows up as
// shifted rows.
TEST_P(WaveformTraceTest, TracesAndZeroLinesStandWhereTheBandsPutThem) {
  const TraceCase& c = GetParam();
  const std::uint32_t frames = 400;
  // The sample size is rounded up to whole bytes: 20 bits take (20 + 7) / 8 = 3 bytes, as 24 bits
  // do.
  TestPage page(c.bits, c.channels, c.bytes, frames * c.channels * ((c.bits + 7) / 8));
  // Must come before Render: the tag decides how the same bytes are decoded, for instance 32 bits
  // as integer or as float.
  page.wave.Hdr.wFormatTag = c.tag;
  WaveformPaintResult result{};
  const QImage image = Render(page.wave, c.size, FileShown(0, c.squareRoot), &result);

  EXPECT_EQ(result.background, kWhite);
  EXPECT_FALSE(result.noFileMessageShown);
  // The upper edge has two border rows, grey above black. They are there in every format.
  EXPECT_EQ(image.pixelColor(200, 0), kGrey);
  EXPECT_EQ(image.pixelColor(200, 1), kBlack);
  for (const TracePixel& p : c.traces) {
    // The row is kept fractional. With 300 rows for 8448 units, one row covers about 28 units.
    const double row = RowOf(c.top, c.height, c.size.height(), p.y);
    EXPECT_TRUE(HasColourNear(image, p.x, row, p.colour))
        << "column " << p.x << ", logical y " << p.y << ", row " << row;
    // A flat stretch of the trace is one pixel high: nothing of its colour elsewhere in
    // its lane.
    const double laneRows = double(c.size.height()) / c.channels;
    // With four channels, blue and red each occur in two lanes, so only pixels in the expected
    // point's own lane are compared. At 800 rows a lane has 200, and blue in rows 400 to 599
    // belongs to the third channel.
    for (int r : RowsOf(image, p.x, p.colour)) {
      if (std::floor(r / laneRows) == std::floor(row / laneRows)) {
        // The tolerance still tells the two scales apart: 64 in place of 1 moves the trace by 63 /
        // 28.16, a good two rows.
        EXPECT_NEAR(r, row, 1.5) << "column " << p.x;
      }
    }
  }
  for (const auto& [y, colour] : c.zeroLines) {
    const int row = static_cast<int>(std::lround(RowOf(c.top, c.height, c.size.height(), y)));
    int best = 0;  // a line may land one row off the exact place; the traces cross it
    for (int r = row - 1; r <= row + 1; ++r)
      best = std::max(best, CountInRect(image, QRect(0, r, c.size.width(), 1), colour));
    // Four fifths of the width is enough, 320 of 400 pixels, because traces and texts may cover
    // parts of the line.
    EXPECT_GT(best, c.size.width() * 8 / 10) << "zero line at logical y " << y;
  }
}

// The generator's names become part of the test names, so each must be unique and consist of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Page, WaveformTraceTest, ::testing::ValuesIn(TraceCases()),
                         [](const auto& info) { return info.param.name; });

// The ramp passes through all 256 byte values, so a square root applied to any 8-bit sample that
// moves it visibly would make the two images differ.
TEST(WaveformView, SquareRootScaleLeavesEightBitPicturesAlone) {
  std::vector<int> ramp;
  for (int i = 0; i < 400; ++i) ramp.push_back(i % 256);
  TestPage page(8, 1, Bytes8(ramp), 400);
  EXPECT_EQ(Render(page.wave, {400, 264}, FileShown(0, true)),
            Render(page.wave, {400, 264}, FileShown(0, false)));
}

TEST(WaveformView, NoFileShowsGreyViewWithBordersAndMiddleLine) {
  // The page holds a loud signal on purpose: a trace drawn in spite of the missing file would be
  // visible.
  TestPage page(16, 1, Bytes16(std::vector<int>(400, 16000)), 800);
  struct Case {
    bool listEmpty;
    bool noCurrentFile;
  };
  // The fourth combination, both flags false, is the state in which a file is shown. Either flag
  // alone must already suppress the trace.
  for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(std::to_string(c.listEmpty) + std::to_string(c.noCurrentFile));
    WaveformPaintResult result{};
    const QImage image =
        Render(page.wave, {400, 300}, {c.listEmpty, c.noCurrentFile, 0, false}, &result);
    EXPECT_EQ(result.background, kLightGrey);
    // The message follows noCurrentFile alone. With an empty list but a current file the view is
    // grey and carries no text.
    EXPECT_EQ(result.noFileMessageShown, c.noCurrentFile);
    // Column 300 lies to the right of the rectangle searched for the message, so text cannot
    // disturb the border and background checks.
    EXPECT_EQ(image.pixelColor(300, 0), kGrey);
    EXPECT_EQ(image.pixelColor(300, 1), kBlack);
    // The middle line must be unbroken, all 400 pixels of its row; nothing may cross it here.
    EXPECT_EQ(CountInRect(image, QRect(0, 151, 400, 1), kBlack), 400);
    EXPECT_EQ(image.pixelColor(300, 100), kLightGrey);
    EXPECT_EQ(CountInRect(image, image.rect(), kRed), 0) << "no trace without a file";
    const int textPixels = CountTextPixels(image, QRect(5, 8, 200, 16), kBlack);
    if (c.noCurrentFile) {
      EXPECT_GT(textPixels, 30) << "\"Keine Datei ausgewählt\" at (5, 8)";
    } else {
      EXPECT_EQ(textPixels, 0);
    }
  }
}

// The samples are silence, so the traces stay on the zero lines in the middle of the two lanes,
// far from the corners searched for the labels.
TEST(WaveformView, StereoLabelsStandInsideTheViewAtEveryDepth) {
  for (const std::uint16_t bits : {8, 16, 24}) {
    SCOPED_TRACE(bits);
    const std::size_t frameBytes = 2u * ((bits + 7) / 8);
    // Silence is 128 for unsigned 8-bit samples and 0 for the signed wider ones.
    TestPage page(bits, 2, std::vector<unsigned char>(400 * frameBytes, bits == 8 ? 128 : 0),
                  static_cast<std::uint32_t>(400 * frameBytes));
    const QImage image = Render(page.wave, {400, 400}, FileShown());
    EXPECT_GT(CountTextPixels(image, QRect(0, 2, 60, 20), kBlue), 10) << "\"links\" near the top";
    EXPECT_GT(CountTextPixels(image, QRect(0, 378, 60, 22), kRed), 10)
        << "\"rechts\" near the bottom";
  }
}

// A page made unplayable in one way, and the message that must then appear. `top` and `height`
// give the logical window as in TraceCase.
struct MessageCase {
  std::string name;
  std::uint16_t bits;
  std::uint16_t channels;
  // Runs on the finished record just before it is rendered, so it can contradict what the page was
  // built with.
  std::function<void(RWave&)> spoil;
  QColor colour;
  int top;
  int height;
  // Upper edge of the text. It keeps the same share of the height in every window: 1024 / 8448,
  // 4096 / 33792 and 32 / 264 are each about 12 %, near row 48 of 400.
  int anchorY;  // logical
};

void PrintTo(const MessageCase& c, std::ostream* os) {
  *os << c.name;
}

class WaveformMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(WaveformMessageTest, MessageInItsColourReplacesTheTrace) {
  const MessageCase& c = GetParam();
  // 40 bits make 5 bytes a sample, so that mono page has 2000 bytes.
  const std::uint32_t bytes = 400u * c.channels * ((c.bits + 7) / 8);
  // The fill is a steady signal away from zero in the 16-bit and 8-bit cases, not silence that
  // would hide on the zero line.
  TestPage page(c.bits, c.channels, std::vector<unsigned char>(bytes, 0x40), bytes);
  c.spoil(page.wave);
  const QSize size(400, 400);
  const QImage image = Render(page.wave, size, FileShown());

  const int row = static_cast<int>(RowOf(c.top, c.height, size.height(), c.anchorY));
  EXPECT_GT(CountTextPixels(image, QRect(10, row, 250, 16), c.colour), 30)
      << "message at logical y " << c.anchorY << ", row " << row;
  // The message itself is full of its own colour, so only the other one can be required to be
  // absent from the whole picture.
  const QColor other = c.colour == kRed ? kBlue : kRed;
  EXPECT_EQ(CountInRect(image, QRect(0, 0, 400, 400), other), 0) << "no trace";
  // The zero line of the first lane.
  const int zeroRow =
      static_cast<int>(RowOf(c.top, c.height, size.height(), c.top - (c.bits == 8 ? 132 : 4224)));
  // The first zero line lies half a lane below the top, 132 or 4224 units. Three rows are counted
  // together to allow for rounding, and the line must still be there beneath a message.
  EXPECT_GT(CountInRect(image, QRect(0, zeroRow - 1, 400, 3), kBlack), 300) << "zero line";
}

// Tag 2 is none of the codings drawn in TraceCases, so it stands for an unknown one.
INSTANTIATE_TEST_SUITE_P(
    Page, WaveformMessageTest,
    ::testing::Values(MessageCase{"UnknownCodingInBlue", 16, 1,
                                  [](RWave& w) { w.Hdr.wFormatTag = 2; }, kBlue, 4224, 8448, 3200},
                      MessageCase{"CorruptedInRed", 16, 1, [](RWave& w) { w.ReadAborted = true; },
                                  kRed, 4224, 8448, 3200},
                      MessageCase{"EmptyInBlue", 16, 1, [](RWave& w) { w.DataBlockSize = 0; },
                                  kBlue, 4224, 8448, 3200},
                      MessageCase{"FortyBitsInBlue", 40, 1, [](RWave&) {}, kBlue, 4224, 8448, 3200},
                      MessageCase{"FourChannelsUnknownCodingOneEighthDown", 16, 4,
                                  [](RWave& w) { w.Hdr.wFormatTag = 2; }, kBlue, 16896, 33792,
                                  12800},
                      // 8-bit bands are 32 times lower: the message keeps its share of the height.
                      MessageCase{"EightBitCorruptedInsideTheView", 8, 1,
                                  [](RWave& w) { w.ReadAborted = true; }, kRed, 264, 264, 232}),
    [](const auto& info) { return info.param.name; });

// Mono: a page is 200 frames or 400 bytes, so page 1 of 500 bytes has 100 bytes left, 50 frames in
// columns 0 to 49. Page 3 would start at byte 1200, behind the data, and must stay empty.
TEST(WaveformView, TraceEndsWithTheDataOnTheLastPage) {
  struct Case {
    const char* name;
    std::uint16_t channels;
    int width;
    std::uint32_t dataBlockSize;
    std::uint32_t scrollPos;
    int lastColumn;  // -1: nothing drawn
  };
  // A page holds the frames the buffer holds where the view is wider: 1024 stereo frames,
  // so page 1 of 5000 bytes starts at byte 4096 and has 226 frames left.
  for (const Case c : {Case{"Mono", 1, 200, 500, 1, 49}, Case{"WideStereo", 2, 1500, 5000, 1, 225},
                       Case{"PastTheEnd", 1, 200, 500, 3, -1}}) {
    SCOPED_TRACE(c.name);
    // The buffer is full of a stale page: only the data's frames may be drawn.
    TestPage page(16, c.channels, {}, c.dataBlockSize, 0x30);
    const QImage image = Render(page.wave, {c.width, 300}, FileShown(c.scrollPos));
    if (c.lastColumn >= 0) {
      // One column before the last is tested, and the empty part is searched from two columns
      // after it, so a trace end drawn one pixel wider or narrower passes. For -1 the search
      // starts at column 1.
      EXPECT_TRUE(ColumnHas(image, c.lastColumn - 1, kRed));
    }
    for (int x = c.lastColumn + 2; x < c.width; x += 7)
      ASSERT_FALSE(ColumnHas(image, x, kRed)) << "column " << x;
  }
}

// Here the data goes on far beyond the page, so the buffer alone sets the limit: 1024 stereo
// frames fill columns 0 to 1023 of a view 1500 wide.
TEST(WaveformView, WideStereoViewDrawsOnlyTheBuffersFrames) {
  TestPage page(16, 2, {}, 1000000, 0x30);
  const QImage image = Render(page.wave, {1500, 300}, FileShown());
  for (int x : {0, 500, 1022}) {
    EXPECT_TRUE(ColumnHas(image, x, kRed)) << "column " << x;
    EXPECT_TRUE(ColumnHas(image, x, kBlue)) << "column " << x;
  }
  for (int x = 1025; x < 1500; ++x) ASSERT_FALSE(ColumnHas(image, x, kRed)) << "column " << x;
}

TEST(WaveformView, MoreThan255ChannelsAreNamedInTheViewInsteadOfDrawn) {
  // The highest count that is drawn. 300 rows leave little more than one row for each of the 255
  // lanes, so the check asks only for some red below the border.
  TestPage accepted(16, 255, {}, 100000, 0x10);
  EXPECT_GT(
      CountInRect(Render(accepted.wave, {300, 300}, FileShown()), QRect(0, 2, 300, 298), kRed), 0);
  TestPage refused(16, 256, {}, 100000, 0x10);
  // Declared outside the macro because the image assigned within it is examined afterwards.
  QImage image;
  ASSERT_NO_THROW(image = Render(refused.wave, {300, 300}, FileShown()));
  EXPECT_EQ(CountInRect(image, QRect(0, 2, 300, 298), kRed), 0) << "no trace";
  // The message stands at logical (10, 3200 * 256), an eighth of the height down.
  EXPECT_GT(CountTextPixels(image, QRect(10, 30, 200, 20), kBlue), 20);
}

// Each record lacks something a page computation divides by or reads from, or has extreme sizes.
// The view must still paint background and border, and must not fail.
TEST(WaveformView, DegenerateRecordsPaintTheFrameAndNoTrace) {
  struct Case {
    const char* name;
    std::function<void(RWave&)> spoil;
  };
  const Case cases[] = {
      {"NoBuffer", [](RWave& w) { w.DataBuffer = nullptr; }},
      {"EmptyBuffer", [](RWave& w) { w.DataBufferSize = 0; }},
      {"NoChannels", [](RWave& w) { w.Hdr.nChannels = 0; }},
      {"NoFrameSize", [](RWave& w) { w.Hdr.nBlockAlign = 0; }},
      {"HugeDataOnALatePage", [](RWave& w) { w.DataBlockSize = 0xFFFFFFFF; }},
  };
  // A fresh page for each case keeps one spoiled record from affecting the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPage page(16, 2, {}, 4000, 0x10);
    c.spoil(page.wave);
    const bool drawsData = std::string(c.name) == "HugeDataOnALatePage";
    // A page of 300 stereo frames is 1200 bytes, so page 3000000 starts at byte 3,600,000,000:
    // inside the data of 4,294,967,295 bytes but beyond a signed 32-bit integer.
    const QImage image = Render(page.wave, {300, 300}, FileShown(drawsData ? 3000000 : 0));
    // No pixel may keep the colour that marks untouched places, even when there is nothing to
    // draw.
    EXPECT_EQ(CountInRect(image, image.rect(), kUnpainted), 0) << "background everywhere";
    EXPECT_EQ(image.pixelColor(150, 1), kBlack);
    if (drawsData) {
      EXPECT_TRUE(ColumnHas(image, 200, kRed)) << "a late page of a 4 GB file is still drawn";
    } else {
      EXPECT_FALSE(ColumnHas(image, 200, kRed) || ColumnHas(image, 200, kBlue));
    }
  }
  // A view without width or height is painted directly, since it has no picture to examine; all
  // that counts is that no exception is thrown.
  TestPage page(16, 1, {}, 4000, 0x10);
  QImage tiny(1, 1, QImage::Format_RGB32);
  QPainter painter(&tiny);
  EXPECT_NO_THROW(PaintWaveform(painter, {0, 0}, page.wave, FileShown()));
}

}  // namespace

int main(int argc, char** argv) {
  // Qt needs the application object before text can be drawn, so it is made ahead of the tests and
  // lives until they have run.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
