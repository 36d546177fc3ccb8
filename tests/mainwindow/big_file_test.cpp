// Files past 4 GiB in the main window: sparse RF64 files listed, shown, paged to their end
// and played from a frame past 4 GiB, as a user does it with keys and clicks.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <climits>

#include "main_window_fixture.h"
#include "mainwindow/waveform_trace.h"
#include "wavefile/wave_builder.h"

namespace window_test {
namespace {

using Kind = sound::InMemorySoundService::CallKind;
using testing_support::Ds64Content;
using testing_support::FmtContent;
using testing_support::Rf64Image;

constexpr std::uint64_t kHeadBytes = 80;  // RF64 header, "ds64", "fmt ", "data" header

class BigFileTest : public MainWindowTest {
 protected:
  // A sparse RF64 file of `size` bytes whose first and last sample bytes are given.
  void PutSparse(const std::string& name, std::uint64_t size, std::uint16_t channels,
                 std::uint16_t bits, const std::string& first, const std::string& last) {
    const std::uint64_t dataBytes = size - kHeadBytes;
    const std::uint64_t frameBytes = channels * bits / 8;
    Put(name, Rf64Image({{"ds64", Ds64Content(size - 8, dataBytes, dataBytes / frameBytes)},
                         {"fmt ", FmtContent(channels, 8000, bits)},
                         {"data", "", 0xFFFFFFFF}}) +
                  first);
    ASSERT_EQ(truncate(Native(name).c_str(), static_cast<off_t>(size)), 0);
    const int fd = open(Native(name).c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, last.data(), last.size(), static_cast<off_t>(size - last.size())),
              static_cast<ssize_t>(last.size()));
    close(fd);
  }
  void Show(const std::string& name) {
    shownFile_ = name;
    ClickItem(QString::fromStdString(name));
  }
  std::uint32_t PageFrames() {
    return mainwindow::PageFrames(Record(), Window().PaintBox->width());
  }
  std::string Shown(std::size_t from, std::size_t count) const {
    return std::string(reinterpret_cast<const char*>(Record().DataBuffer) + from, count);
  }
  // A key typed into the view, focused by a click as a user focuses it.
  void ViewKey(Qt::Key key) {
    if (QApplication::focusWidget() != Window().PaintBox)
      QTest::mouseClick(Window().PaintBox, Qt::LeftButton, {}, QPoint(40, 40));
    ASSERT_EQ(QApplication::focusWidget(), Window().PaintBox);
    QTest::keyClick(Window().PaintBox, key);
    QApplication::processEvents();
  }
  // The frame from which a Shift+click at column `x` plays the file shown.
  std::optional<std::uint64_t> PlayedFrom(int x) {
    sound.ClearCalls();
    QTest::mouseClick(Window().PaintBox, Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(x, Window().PaintBox->height() / 2));
    QApplication::processEvents();
    for (const auto& call : sound.Calls())
      if (call.kind == Kind::PlayFileFrom && call.status == sound::PlayStatus::Started &&
          call.path == "C:\\" + shownFile_)
        return call.frame;
    return std::nullopt;
  }

  std::string shownFile_;
};

TEST_F(BigFileTest, AFiveGibibyteRf64IsListedPagedToItsEndAndPlayedFromThere) {
  const std::uint64_t size = 5ULL << 30;
  const std::uint64_t frames = (size - kHeadBytes) / 4;
  PutSparse("big.wav", size, 2, 16, "firstfra", "lastfram");
  Open();
  EXPECT_TRUE(ListCaptions().contains("big.wav"));
  Show("big.wav");
  EXPECT_TRUE(sink.Texts().empty());
  EXPECT_EQ(PanelTexts().value(4), "5368709120 Bytes");
  EXPECT_EQ(Shown(0, 8), "firstfra");

  const std::uint32_t pageFrames = PageFrames();
  ASSERT_GT(pageFrames, 2u);
  const std::uint64_t lastPage = (frames - 1) / pageFrames;
  EXPECT_EQ(std::uint64_t(Window().ScrollBar1->maximum()), frames / pageFrames);

  ViewKey(Qt::Key_End);
  const std::uint64_t onLastPage = frames - lastPage * pageFrames;
  EXPECT_EQ(Shown(onLastPage * 4 - 8, 8), "lastfram");

  // The last frame of the file, 5 GiB in.
  EXPECT_EQ(PlayedFrom(int(onLastPage) - 1), frames - 1);
  EXPECT_GT((frames - 1) * 4, 1ULL << 32);
  EXPECT_TRUE(sink.Texts().empty());
}

// 4 TiB of 8-bit mono in a view a few hundred columns wide: more pages than Qt's scroll bar
// counts. The bar's range stands for all of them.
TEST_F(BigFileTest, MorePagesThanTheScrollBarCountsAreSpreadOverItsRange) {
  const std::uint64_t size = 4ULL << 40;
  const std::uint64_t frames = size - kHeadBytes;
  PutSparse("huge.wav", size, 1, 8, "firstfra", "lastfram");
  Open();
  Show("huge.wav");
  ASSERT_TRUE(sink.Texts().empty());
  const std::uint32_t pageFrames = PageFrames();
  ASSERT_GT(frames / pageFrames, std::uint64_t(INT_MAX)) << "the view is too wide for this test";
  EXPECT_EQ(Window().ScrollBar1->maximum(), INT_MAX);

  // The thumb in the middle shows the middle of the file, within the pages one position of
  // the thumb stands for.
  const std::uint64_t pagesPerStep = frames / pageFrames / INT_MAX + 1;
  Window().ScrollBar1->setSliderPosition(INT_MAX / 2);
  QApplication::processEvents();
  const std::optional<std::uint64_t> middle = PlayedFrom(0);
  ASSERT_TRUE(middle);
  const std::uint64_t half = frames / 2;
  EXPECT_LE(*middle > half ? *middle - half : half - *middle, 2 * pagesPerStep * pageFrames)
      << *middle << " for " << half;

  ViewKey(Qt::Key_End);
  const std::uint64_t onLastPage = frames - (frames - 1) / pageFrames * pageFrames;
  EXPECT_EQ(Shown(onLastPage - 8, 8), "lastfram");
  EXPECT_EQ(PlayedFrom(int(onLastPage) - 1), frames - 1);

  ViewKey(Qt::Key_Home);
  EXPECT_EQ(Shown(0, 8), "firstfra");
  EXPECT_EQ(PlayedFrom(3), 3u);
}

}  // namespace
}  // namespace window_test
