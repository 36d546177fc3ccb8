// The main window fixture, and the test program's main with its one QApplication.
#include "main_window_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "mainwindow/wave_list_widget.h"
#include "support/temp_drive.h"
#include "wavefile/wave_builder.h"

namespace window_test {

namespace {

// mkdtemp writes its unique suffix over the six X characters in the string's own buffer, so the
// returned pattern is the path of the folder just made.
std::string MakeTempFolder(const char* stem) {
  std::string pattern = (std::filesystem::temp_directory_path() / stem).string() + "-XXXXXX";
  if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
  return pattern;
}

}  // namespace

MainWindowTest::MainWindowTest() : root_(MakeTempFolder("sonivue-window")) {
  platform::InstallTestDrives({{'C', root_, platform::DriveType::Fixed, "Daten", "ext4", false}});
  // The service is installed by the address of a member, so the destructor has to take it out
  // before that member ends.
  sound::InstallSoundService(&sound);
  // Every test starts from the designed layout, whatever an earlier window kept.
  QSettings(TMainWindow::kSettingsOrganization, TMainWindow::kSettingsApplication).clear();
}

// The window goes first, while the sound service, the drive map and the folder it works on still
// exist. Left to the member destruction, it would end only after this body, when all three are
// gone.
MainWindowTest::~MainWindowTest() {
  window_.reset();
  sound::InstallSoundService(nullptr);
  platform::ClearTestDrives();
  // With an error code a failed removal is not thrown; an exception leaving a destructor would end
  // the whole test program.
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

void MainWindowTest::Put(const std::string& relative, const std::string& bytes) const {
  testing_support::WriteNative(Native(relative), bytes);
}

void MainWindowTest::MakeFolder(const std::string& relative) const {
  std::filesystem::create_directories(Native(relative));
}

void MainWindowTest::UseDrives(const std::vector<platform::TestDrive>& drives) {
  platform::InstallTestDrives(drives);
}

// Has to run before the other helpers, which use window_ unchecked. A second call builds the new
// window before the old one is destroyed. The size is fixed so that layout and click positions do
// not depend on a default.
TMainWindow& MainWindowTest::Open() {
  window_ = std::make_unique<TMainWindow>();
  window_->resize(900, 600);
  window_->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  QApplication::processEvents();
  return *window_;
}

QStringList MainWindowTest::ListCaptions() const {
  QStringList captions;
  for (int i = 0; i < window_->ListView->count(); ++i)
    captions << window_->ListView->item(i)->text();
  return captions;
}

QStringList MainWindowTest::PanelTexts() const {
  QStringList texts;
  for (QLabel* panel : window_->StatusPanels) texts << panel->text();
  return texts;
}

// Mouse events of an item view go to its viewport, and visualItemRect uses the same coordinates;
// scrolling first brings the centre into the visible part. The ASSERT leaves only this function,
// so the calling test goes on after a missing caption.
void MainWindowTest::ClickItem(const QString& caption, Qt::MouseButton button) {
  const auto found = window_->ListView->findItems(caption, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << caption.toStdString();
  window_->ListView->scrollToItem(found.front());
  const QPoint centre = window_->ListView->visualItemRect(found.front()).center();
  QTest::mouseClick(window_->ListView->viewport(), button, {}, centre);
  QApplication::processEvents();
}

// Pending events run first so that outstanding changes are in the picture. The fixed format has no
// alpha, so pixelColor returns opaque colours that HasColourNear can compare exactly.
QImage MainWindowTest::GrabView() {
  QApplication::processEvents();
  return window_->PaintBox->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The tolerance applies to rows alone: x and the colour must match exactly, and x must lie inside
// the image. With tolerance 2 the rows y-2 to y+2 are searched, and those outside the image are
// skipped.
bool HasColourNear(const QImage& image, int x, int y, QColor colour, int tolerance) {
  for (int row = y - tolerance; row <= y + tolerance; ++row)
    if (row >= 0 && row < image.height() && image.pixelColor(x, row) == colour) return true;
  return false;
}

// Logical y grows upwards, rows grow downwards. With top 100, height 200 and 50 rows, y 100 gives
// row 0, y 0 gives row 25 and y -100 gives 50, one past the last row. floor keeps a y just above
// the top out of row 0: y 101 gives -0.25 and so row -1, where a plain cast would give 0.
int RowOf(int logicalY, int logicalTop, int logicalHeight, int viewHeight) {
  return static_cast<int>(std::floor(double(logicalTop - logicalY) * viewHeight / logicalHeight));
}

std::string BwfImage(const std::string& description) {
  std::string bext = description;
  // The rest of the chunk is zero bytes, so an empty description is a chunk of zeros, not a
  // missing chunk.
  bext.resize(602, '\0');
  return testing_support::RiffImage({{"fmt ", testing_support::FmtContent(2, 48000, 16)},
                                     {"bext", bext},
                                     {"data", testing_support::Samples16({1, -1, 2, -2})}});
}

}  // namespace window_test

int main(int argc, char** argv) {
  // Files moved to the trash land in a trash folder of this run, not the user's.
  const std::string home =
      (std::filesystem::temp_directory_path() / ("sonivue-home-" + std::to_string(getpid())))
          .string();
  std::filesystem::create_directories(home + "/data");
  // The environment is set before Qt starts and before a QSettings object exists, so both look in
  // the private folders from the beginning. The process id in the folder name keeps parallel runs
  // apart.
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  // Settings a test writes stay in this run too.
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  // The result is kept so that the folder can be removed before it is returned.
  const int result = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return result;
}
