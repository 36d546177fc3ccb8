// The generator window as a user meets it: its opening state, the file name and preview
// while the track bar moves, playing, saving, closing, and typed text in the type box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "generator/generator_form.h"
#include "support/in_memory_sound_service.h"
#include "support/recording_sink.h"
#include "support/temp_drive.h"

using namespace testing_support;

namespace {

using Kind = sound::InMemorySoundService::CallKind;

// Opens a fresh window for each test, with a private drive, recorded message boxes and an
// in-memory sound service in place of the real ones. Closing the window empties GeneratorForm2 but
// does not delete the form: `form` owns it, so a test can still ask a closed window for its state.
class GeneratorFormTest : public ::testing::Test {
 protected:
  // The service is installed before the window exists. The exposure check is an EXPECT because a
  // gtest ASSERT returns from the function, which a constructor does not allow.
  GeneratorFormTest() {
    sound::InstallSoundService(&sound);
    GeneratorForm2 = new TGeneratorForm2;  // as the main window's opener does
    form.reset(GeneratorForm2);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  // Runs before the members are destroyed, so the service is uninstalled while `sound` still
  // exists.
  ~GeneratorFormTest() override { sound::InstallSoundService(nullptr); }

  std::vector<std::string> DriveContent() const { return NamesIn(drive.native()); }
  // Counts the plays that started; a refused one stays in Calls() but adds nothing here.
  std::size_t ImagePlays() const {
    std::size_t n = 0;
    for (const auto& call : sound.Calls())
      n += call.kind == Kind::PlayImageAndWait && call.status == sound::PlayStatus::Started;
    return n;
  }
  void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  // The rows of a preview column that are drawn black.
  std::set<int> BlackRows(const QImage& image, int x) const {
    // Compares with pure black, so a blended grey pixel is left out. The axis is black as well, so
    // row 45 turns up in the result beside the curve.
    std::set<int> rows;
    for (int y = 0; y < image.height(); ++y)
      if (image.pixelColor(x, y) == Qt::black) rows.insert(y);
    return rows;
  }
  // grab() renders the widget itself, so the picture does not depend on what covers the window on
  // the screen.
  QImage Preview() const { return form->PaintBox1->grab().toImage(); }

  // Members are destroyed in reverse order: the form goes first, while the drive, the sink and the
  // sound service it may use are still there.
  TempDrive drive;
  platform::RecordingSink sink;
  sound::InMemorySoundService sound;
  std::unique_ptr<TGeneratorForm2> form;
};

TEST_F(GeneratorFormTest, OpensAt997HzSineWhileTheBarShows1000) {
  EXPECT_EQ(form->windowTitle(), "Datei - Generator");
  EXPECT_EQ(form->size(), QSize(420, 266));
  EXPECT_TRUE(form->isModal());
  EXPECT_EQ(form->font().pixelSize(), 12);
  // The opening frequency is not the bar's position: 997 here, 1000 on the bar below. The two
  // agree once the bar has moved.
  EXPECT_EQ(form->Frequency, 997u);
  EXPECT_EQ(form->FileNameEdit->text(), "997 Hz.wav");
  EXPECT_TRUE(form->FileNameEdit->isReadOnly());
  EXPECT_EQ(form->Label1->text(), "auf Laufwerk C:");
  EXPECT_EQ(form->Label1->pos(), QPoint(104, 115));

  ASSERT_EQ(form->WaveTypeBox->count(), 2);
  EXPECT_EQ(form->WaveTypeBox->itemText(0), "Sine");
  EXPECT_EQ(form->WaveTypeBox->itemText(1), "Sample Peaks");
  EXPECT_TRUE(form->WaveTypeBox->isEditable());
  EXPECT_EQ(form->WaveTypeBox->currentText(), "Sine");
  EXPECT_EQ(form->WaveTypeIndex(), 0);

  EXPECT_EQ(form->TrackBar1->value(), 1000);
  EXPECT_EQ(form->TrackBar1->minimum(), 2);
  EXPECT_EQ(form->TrackBar1->maximum(), 20000);
  EXPECT_EQ(form->TrackBar1->tickInterval(), 1000);

  // A null caption marks a control that is not a push button; for it the geometry alone is
  // checked.
  const struct {
    const char* name;
    QRect geometry;
    const char* caption;
  } controls[] = {
      {"PaintBox1", {8, 8, 393, 90}, nullptr},
      {"FileNameEdit", {16, 112, 89, 21}, nullptr},
      {"WaveTypeBox", {248, 112, 145, 21}, nullptr},
      {"TrackBar1", {8, 136, 393, 33}, nullptr},
      {"PlayButton", {16, 200, 113, 22}, "Wiedergabe-Test"},
      {"SpeichernButton", {232, 200, 73, 22}, "Speichern"},
      {"AbbrechenButton", {320, 200, 71, 22}, "Abbrechen"},
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(c.name);
    // Looks the control up by its Qt object name, so a renamed or unnamed control fails here.
    auto* control = form->findChild<QWidget*>(c.name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->geometry(), c.geometry);
    if (c.caption) {
      // Gives null if the control is of another class, which the next assertion catches.
      auto* button = qobject_cast<QPushButton*>(control);
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->text(), c.caption);
      EXPECT_TRUE(button->isFlat());
    }
  }
}

TEST_F(GeneratorFormTest, TheBarSetsFrequencyAndFileName) {
  const struct {
    int position;
    const char* fileName;
  } cases[] = {{2, "2 Hz.wav"},
               {11025, "11025 Hz.wav"},
               {20000, "20000 Hz.wav"},
               {1000, "1000 Hz.wav"}};  // back to 1000: from now on it counts
  // setValue() signals a change only if the value differs. The bar opens at 1000, so that position
  // is tested last, coming from 20000, where it does count as a move.
  for (const auto& c : cases) {
    form->TrackBar1->setValue(c.position);
    EXPECT_EQ(form->Frequency, static_cast<std::uint32_t>(c.position));
    EXPECT_EQ(form->FileNameEdit->text(), c.fileName);
  }
  // The keys a user moves the bar with.
  form->TrackBar1->setFocus();
  // One key step is 1 Hz, from 1000 to 1001; Home goes to the bar's minimum, 2.
  QTest::keyClick(form->TrackBar1, Qt::Key_Right);
  EXPECT_EQ(form->FileNameEdit->text(), "1001 Hz.wav");
  QTest::keyClick(form->TrackBar1, Qt::Key_Home);
  EXPECT_EQ(form->FileNameEdit->text(), "2 Hz.wav");
  // Choosing the peaks leaves the sine's name in the edit.
  form->WaveTypeBox->setCurrentIndex(1);
  EXPECT_EQ(form->FileNameEdit->text(), "2 Hz.wav");
}

// Column x shows sample x at 44100 Hz, at y = 45 + 44 * sin(2 * pi * f * x / 44100), rounded. For
// 997 Hz and x = 1 that is 45 + 6.2, so row 51.
TEST_F(GeneratorFormTest, PreviewDrawsTheSineThroughItsPoints) {
  // 997 Hz: first points y 51, 57, 63, 69, 74, 78; the curve stays between its neighbours.
  QImage image = Preview();
  ASSERT_EQ(image.size(), QSize(393, 90));
  EXPECT_EQ(image.pixelColor(200, 0), Qt::white);
  // The axis runs through the whole width at row 45; every 40th column is probed.
  for (int x = 0; x < 393; x += 40) EXPECT_EQ(image.pixelColor(x, 45), Qt::black) << x;
  const int at997[] = {45, 51, 57, 63, 69, 74, 78};
  for (int x = 1; x <= 6; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(image.pixelColor(x, at997[x]), Qt::black);
    // Between two points the line may cover rows up to either neighbour: column 3 may be black
    // from 57 to 69. Column 6 has no next point in the table, so its lower limit is the image
    // height.
    const int low = at997[x - 1];
    const int high = x < 6 ? at997[x + 1] : 90;
    for (const int row : BlackRows(image, x)) {
      EXPECT_TRUE(row == 45 || (row >= low && row <= high)) << "row " << row;
    }
  }

  // 11025 Hz: through y 89, 45, 1, 45, 89, ... from column 1 on; nothing above row 1.
  form->TrackBar1->setValue(11025);
  image = Preview();
  // 11025 Hz is a quarter of the sample rate, so the curve repeats every four columns and x % 4
  // picks the expected row.
  for (int x = 1; x < 392; ++x) {
    const int expected[] = {45, 89, 45, 1};
    ASSERT_EQ(image.pixelColor(x, expected[x % 4]), Qt::black) << "column " << x;
    ASSERT_EQ(image.pixelColor(x, 0), Qt::white) << "column " << x;
  }

  // 2 Hz: it sinks slowly and ends 5 pixels below the axis at the right edge.
  form->TrackBar1->setValue(2);
  image = Preview();
  // At column 392 the sine has reached 44 * sin(0.112), about 4.9, hence row 50 beside the axis.
  // At column 1 the offset rounds to 0 and curve and axis share row 45.
  EXPECT_EQ(BlackRows(image, 392), (std::set<int>{45, 50}));
  EXPECT_EQ(BlackRows(image, 1), (std::set<int>{45}));

  // The peaks do not change the preview.
  form->WaveTypeBox->setCurrentIndex(1);
  EXPECT_EQ(Preview(), image);
}

// The clicks run the handlers directly, so the time a click takes is the time the handler waited.
TEST_F(GeneratorFormTest, PlayTestPlaysHalfASecondOfSineOrASecondOfPeaksAndWritesNothing) {
  QElapsedTimer timer;
  timer.start();
  Click(form->PlayButton);
  // restart() returns the time so far and starts again from zero, so the second reading leaves out
  // the sine.
  const qint64 sineMs = timer.restart();
  EXPECT_EQ(ImagePlays(), 1u);

  form->WaveTypeBox->setCurrentIndex(1);
  Click(form->PlayButton);
  const qint64 peaksMs = timer.elapsed();
  EXPECT_EQ(ImagePlays(), 2u);

  // Half a second of sine, a second of peaks, as the header of each sound says.
  std::vector<std::chrono::microseconds> lengths;
  for (const auto& call : sound.Calls())
    if (call.kind == Kind::PlayImageAndWait) lengths.push_back(call.length);
  EXPECT_EQ(lengths, (std::vector<std::chrono::microseconds>{std::chrono::milliseconds(500),
                                                             std::chrono::seconds(1)}));
  // The button returns when the sound is over: the in-memory service waits its length.
  EXPECT_GE(sineMs, 500);
  EXPECT_GE(peaksMs, 1000);
  EXPECT_TRUE(DriveContent().empty());
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(GeneratorForm2, form.get());
  EXPECT_TRUE(sink.Boxes().empty());
}

TEST_F(GeneratorFormTest, SpeichernWritesTheSineAndCloses) {
  Click(form->SpeichernButton);
  EXPECT_EQ(DriveContent(), std::vector<std::string>{"997 Hz.wav"});
  // 46 header bytes and 22050 samples of 2 bytes, half a second at 44100 Hz.
  EXPECT_EQ(ReadNative(drive.nativePath("997 Hz.wav")).size(), 44146u);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(GeneratorForm2, nullptr);
  EXPECT_EQ(ImagePlays(), 0u);
  EXPECT_TRUE(sink.Boxes().empty());
}

// The peak file is named after the peak's width, so the 440 Hz chosen on the bar affects the edit
// but not the file. Its size is 46 header bytes plus one second: 44100 samples of 2 bytes.
TEST_F(GeneratorFormTest, SpeichernWithPeaksWritesThePeakFileAndCloses) {
  form->TrackBar1->setValue(440);
  form->WaveTypeBox->setCurrentIndex(1);
  Click(form->SpeichernButton);
  EXPECT_EQ(DriveContent(), std::vector<std::string>{"3 Samples Peak.wav"});
  EXPECT_EQ(ReadNative(drive.nativePath("3 Samples Peak.wav")).size(), 88246u);
  EXPECT_EQ(form->FileNameEdit->text(), "440 Hz.wav");
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(GeneratorForm2, nullptr);
}

TEST_F(GeneratorFormTest, AFileThatCannotBeWrittenKeepsTheWindowOpen) {
  // A folder of the same name blocks the file whatever rights the test runs with, which a
  // read-only file would not do for root.
  std::filesystem::create_directory(drive.nativePath("997 Hz.wav"));
  Click(form->SpeichernButton);
  ASSERT_EQ(sink.Boxes().size(), 1u);
  EXPECT_EQ(sink.Boxes()[0].kind, platform::BoxKind::Warning);
  // rfind() with position 0 tests for a prefix: it returns 0 if the text starts with it and npos
  // otherwise.
  EXPECT_EQ(sink.Boxes()[0].text.rfind("function CreateSineWaveFile\r", 0), 0u);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(GeneratorForm2, form.get());
}

TEST_F(GeneratorFormTest, TypedTextSelectsNoItemUntilTheKeyIsReleased) {
  form->WaveTypeBox->setFocus();
  form->WaveTypeBox->lineEdit()->selectAll();
  // Press without release holds the box in the state between the two: the text is already "x", but
  // no item has been chosen for it yet.
  QTest::keyPress(form->WaveTypeBox, Qt::Key_X);
  EXPECT_EQ(form->WaveTypeBox->currentText(), "x");
  EXPECT_EQ(form->WaveTypeIndex(), -1);

  Click(form->PlayButton);
  Click(form->SpeichernButton);
  const platform::RecordedBox noItem{platform::BoxKind::Message, "-1 = ERROR: no item selected !",
                                     ""};
  // One identical box for each of the two clicks; neither plays, writes or closes the window.
  EXPECT_EQ(sink.Boxes(), (std::vector<platform::RecordedBox>{noItem, noItem}));
  EXPECT_TRUE(sound.Calls().empty());
  EXPECT_TRUE(DriveContent().empty());
  EXPECT_TRUE(form->isVisible());

  QTest::keyRelease(form->WaveTypeBox, Qt::Key_X);
  EXPECT_EQ(form->WaveTypeIndex(), 0);
  EXPECT_EQ(form->WaveTypeBox->currentText(), "Sine");

  // A key that leaves an item's name alone keeps that item; one that spoils it gives "Sine".
  form->WaveTypeBox->setCurrentIndex(1);
  // Home just moves the cursor to the start of "Sample Peaks". Delete then removes the "S", and
  // "ample Peaks" matches no item, so releasing the key selects "Sine".
  QTest::keyClick(form->WaveTypeBox, Qt::Key_Home);
  EXPECT_EQ(form->WaveTypeIndex(), 1);
  QTest::keyClick(form->WaveTypeBox, Qt::Key_Delete);
  EXPECT_EQ(form->WaveTypeIndex(), 0);
  EXPECT_EQ(form->WaveTypeBox->currentText(), "Sine");
}

TEST_F(GeneratorFormTest, EveryWayOfClosingEmptiesTheGlobal) {
  Click(form->AbbrechenButton);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(GeneratorForm2, nullptr);
  EXPECT_TRUE(DriveContent().empty());

  const std::function<void(TGeneratorForm2&)> ways[] = {
      [](TGeneratorForm2& f) { f.close(); },  // the close box
      [](TGeneratorForm2& f) { QTest::keyClick(&f, Qt::Key_Escape); },
  };
  // A closed window has emptied the global, so each way gets a new form, and reset() deletes the
  // one closed before.
  for (const auto& closeIt : ways) {
    GeneratorForm2 = new TGeneratorForm2;
    form.reset(GeneratorForm2);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    closeIt(*form);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(GeneratorForm2, nullptr);
  }
}

}  // namespace

// Widgets need a QApplication, so it is created before any test runs and outlives them all.
int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
