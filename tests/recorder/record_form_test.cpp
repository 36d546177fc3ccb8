// The recorder window on the substitute sound card: its states, handlers and notifications.
#include <gmock/gmock.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "recorder/device_info.h"
#include "recorder/record_form.h"
#include "recorder_fixture.h"
#include "sound/sound_service.h"

using namespace recorder_test;

namespace {

// What the window looks like at one moment: the rows of its state table.
struct Look {
  bool switchDown;
  QString switchCaption;
  bool boxesEnabled;
  bool recordEnabled;
  QString recordCaption;
  bool playEnabled;
  QString playCaption;
  bool operator==(const Look&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Look& l) {
  return os << "switch " << l.switchDown << " " << l.switchCaption.toStdString() << ", boxes "
            << l.boxesEnabled << ", record " << l.recordEnabled << " "
            << l.recordCaption.toStdString() << ", play " << l.playEnabled << " "
            << l.playCaption.toStdString();
}

Look LookOf(const TRecordForm2& f) {
  return {f.OpenInputButton->isChecked(),
          f.OpenInputButton->text(),
          f.InDeviceComboBox->isEnabled() && f.OutDeviceComboBox->isEnabled() &&
              f.ComboBox1->isEnabled(),
          f.RecordButton->isEnabled(),
          f.RecordButton->text(),
          f.PlayButton->isEnabled(),
          f.PlayButton->text()};
}

// Plays nothing; notes what was asked and how the window looked meanwhile.
class WatchingSoundService : public sound::SoundService {
 public:
  int OutputDeviceCount() override { return 1; }
  int InputDeviceCount() override { return 1; }
  sound::PlayResult PlayFile(const std::string&) override { return {}; }
  sound::PlayResult TryPlayFile(const std::string&) override { return {}; }
  void StopAll() override {}
  sound::PlayResult PlayFileAndWait(const std::string& path) override {
    played.push_back(path);
    if (RecordForm2) lookWhilePlaying = LookOf(*RecordForm2);
    fileSizeWhilePlaying = testing_support::NativeExists(nativeOf(path))
                               ? testing_support::ReadNative(nativeOf(path)).size()
                               : 0;
    return answer;
  }
  sound::PlayResult PlayImageAndWait(const std::vector<std::uint8_t>&) override { return {}; }
  bool IsPlaying() override { return false; }

  std::function<std::string(const std::string&)> nativeOf;
  std::vector<std::string> played;
  Look lookWhilePlaying{};
  std::size_t fileSizeWhilePlaying = 0;
  sound::PlayResult answer{sound::PlayStatus::Started, ""};
};

class RecordFormTest : public RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    devices.SetInputs({"Mikrofon", "Line-In"});
    devices.SetOutputs({"Kopfhörer", "Lautsprecher"});
    player.nativeOf = [this](const std::string& path) {
      return drive.nativePath(path.substr(path.find_last_of('\\') + 1));
    };
    sound::InstallSoundService(&player);
  }
  void TearDown() override {
    delete form.data();
    sound::InstallSoundService(nullptr);
    RecorderTest::TearDown();
  }
  TRecordForm2& Open() {
    form = new TRecordForm2("C:\\");
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
    return *form;
  }
  // Runs the device steps and lets the window handle what they posted.
  void Run(int blocks) {
    Step(blocks);
    QCoreApplication::processEvents();
  }

  WatchingSoundService player;
  QPointer<TRecordForm2> form;
};

TEST_F(RecordFormTest, AFreshWindowListsTheDevicesAndOffersTheFirstRate) {
  TRecordForm2& f = Open();
  EXPECT_EQ(RecordForm2, &f);
  EXPECT_EQ(f.windowTitle(), "Recorder");
  EXPECT_EQ(LookOf(f), (Look{false, "Einschalten", true, false, "&Record", true, "&Play"}));
  ASSERT_EQ(f.InDeviceComboBox->count(), 2);
  EXPECT_EQ(f.InDeviceComboBox->itemText(1), "Line-In");
  EXPECT_EQ(f.OutDeviceComboBox->currentText(), "Kopfhörer");
  EXPECT_EQ(f.ComboBox1->count(), 2);
  EXPECT_EQ(f.ComboBox1->currentText(), "44100 Hz");
  EXPECT_EQ(f.ComboBox1->itemText(1), "48000 Hz");
  EXPECT_EQ(f.ErrorMemo1->toPlainText(), "TRecordForm2.FormCreate");
  EXPECT_EQ(f.WaveInStatusLabel->text(), "WaveIn is NOT active");
  EXPECT_EQ(f.WaveOutStatusLabel->text(), "WaveOut is NOT active");
  EXPECT_EQ(f.CharacterButton->text(), "Average");
  EXPECT_EQ(f.PeakButton->text(), "dB");
  EXPECT_EQ(f.LeftVolBar->value(), 44);
  EXPECT_EQ(RecState.FileName, "C:\\New WaveFile.wav");
  EXPECT_EQ(RecState.NumInDevices, 2);
}

TEST_F(RecordFormTest, WithoutDevicesTheBoxesSaySoAndSwitchingOnReports124) {
  devices.SetInputs({});
  devices.SetOutputs({});
  TRecordForm2& f = Open();
  EXPECT_EQ(f.InDeviceComboBox->currentText(), "no devices present");
  EXPECT_FALSE(f.InDeviceComboBox->isEnabled());
  EXPECT_EQ(f.OutDeviceComboBox->currentText(), "no devices present");
  f.OpenInputButton->click();
  EXPECT_EQ(f.ErrorLabel2->text(), "APPERR 124: no input device present");
  EXPECT_EQ(LookOf(f), (Look{true, "Ausschalten", false, false, "&Record", true, "&Play"}));
  f.OpenInputButton->click();  // switching off makes the window usable again
  EXPECT_EQ(LookOf(f).switchDown, false);
  EXPECT_TRUE(f.ComboBox1->isEnabled());
  EXPECT_EQ(f.ErrorLabel2->text(), "");
}

TEST_F(RecordFormTest, TheWindowFollowsItsStateTable) {
  TRecordForm2& f = Open();
  // The chosen entries are the devices opened, at the rate shown when switching on.
  f.InDeviceComboBox->setCurrentIndex(1);
  emit f.InDeviceComboBox->activated(1);
  f.ComboBox1->setCurrentIndex(1);
  emit f.ComboBox1->activated(1);
  f.OpenInputButton->click();
  EXPECT_EQ(RecState.InDeviceID, 1);
  EXPECT_EQ(devices.InputFormat().sampleRate, 48000u);
  EXPECT_EQ(LookOf(f), (Look{true, "Ausschalten", false, true, "&Record", true, "&Play"}));
  QCoreApplication::processEvents();
  EXPECT_EQ(f.WaveInStatusLabel->text(), "WaveIn is active");
  EXPECT_EQ(f.WaveOutStatusLabel->text(), "WaveOut is active");

  f.RecordButton->click();
  EXPECT_EQ(LookOf(f), (Look{true, "Ausschalten", false, true, "&Stop", true, "&Play"}));
  EXPECT_EQ(f.windowTitle(), "Recorder - New WaveFile.wav");
  Run(25);
  QTRY_COMPARE(f.TimeStatusLabel->text(), QString("Recorded time:  0:1.0"));
  EXPECT_EQ(f.ProgressBar1->value(), 10);

  // Play during a recording: stop and close it, play it whole, switch on again.
  f.PlayButton->click();
  ASSERT_THAT(player.played, ::testing::ElementsAre("C:\\New WaveFile.wav"));
  EXPECT_EQ(player.lookWhilePlaying,
            (Look{false, "Ausschalten", true, false, "&Record", false, "Wait"}));
  EXPECT_EQ(player.fileSizeWhilePlaying, 44u + 25 * 7680);
  EXPECT_EQ(LookOf(f), (Look{true, "Ausschalten", false, true, "&Record", true, "Play"}));
  EXPECT_TRUE(RecState.InputOpen);

  // The time keeps the stopped recording's length after switching off and on.
  f.OpenInputButton->click();
  f.OpenInputButton->click();
  QTRY_COMPARE(f.TimeStatusLabel->text(), QString("Recorded time:  0:1.0"));

  // Off: Play plays the take and leaves recording impossible until switched on.
  f.OpenInputButton->click();
  f.PlayButton->click();
  EXPECT_EQ(player.lookWhilePlaying,
            (Look{false, "Einschalten", true, false, "&Record", false, "Wait"}));
  EXPECT_EQ(LookOf(f), (Look{false, "Einschalten", true, false, "&Record", true, "Play"}));
}

TEST_F(RecordFormTest, EveryRecordingIsANewTakeAndPlayPlaysTheLast) {
  testing_support::WriteNative(drive.nativePath("New WaveFile.wav"), "earlier take");
  TRecordForm2& f = Open();
  f.OpenInputButton->click();
  for (int take = 0; take < 2; ++take) {
    f.RecordButton->click();
    Run(2);
    f.RecordButton->click();
  }
  EXPECT_EQ(testing_support::ReadNative(drive.nativePath("New WaveFile.wav")), "earlier take");
  EXPECT_EQ(testing_support::ReadNative(drive.nativePath("New WaveFile 2.wav")).size(),
            44u + 2 * 7680);
  EXPECT_EQ(testing_support::ReadNative(drive.nativePath("New WaveFile 3.wav")).size(),
            44u + 2 * 7680);
  EXPECT_EQ(f.windowTitle(), "Recorder - New WaveFile 3.wav");
  f.PlayButton->click();
  EXPECT_THAT(player.played, ::testing::ElementsAre("C:\\New WaveFile 3.wav"));
}

TEST_F(RecordFormTest, ATakeThatCannotBePlayedSaysWhy) {
  TRecordForm2& f = Open();
  player.answer = {sound::PlayStatus::Failed, "Die Datei wurde nicht gefunden."};
  f.PlayButton->click();
  EXPECT_EQ(f.ErrorLabel2->text(), "Die Datei wurde nicht gefunden.");
  EXPECT_EQ(f.PlayButton->text(), "Play");
}

TEST_F(RecordFormTest, WaveNotify) {
  TRecordForm2& f = Open();
  f.WaveNotify(955, 0);
  f.WaveNotify(958, 0);
  EXPECT_EQ(f.WaveOutStatusLabel->text(), "WaveOut is active");
  EXPECT_EQ(f.WaveInStatusLabel->text(), "WaveIn is active");
  for (const int ignored : {956, 957, 960}) f.WaveNotify(ignored, 0);
  EXPECT_EQ(f.WaveInStatusLabel->text(), "WaveIn is active");
  RecState.MaxLeft = 700;
  f.TimeStatusLabel->setText("Recorded time:  0:1.0");
  f.WaveNotify(959, 0);
  EXPECT_EQ(RecState.MaxLeft, 0);
  EXPECT_EQ(f.PeakButton->text(), "-96.0 dB  -96.0 dB");
  EXPECT_EQ(f.WaveInStatusLabel->text(), "WaveIn is NOT active");
  EXPECT_EQ(f.WaveOutStatusLabel->text(), "WaveOut is NOT active");
  EXPECT_EQ(f.TimeStatusLabel->text(), "");

  // The recorder's own: a failed block write shows its box on this thread; the limit.
  f.WaveNotify(recorder::kNotifyBlockWriteFailed, 112);
  ASSERT_EQ(sink.Boxes().size(), 1u);
  EXPECT_EQ(sink.Boxes()[0].kind, platform::BoxKind::Warning);
  EXPECT_EQ(sink.Texts()[0].rfind("WFwriteBuffer:\rBlockWrite  (Code 112)\r\r", 0), 0u);
  f.RecordButton->setText("&Stop");
  f.WaveNotify(recorder::kNotifyLimitReached, 0);
  EXPECT_EQ(f.RecordButton->text(), "&Record");
  EXPECT_EQ(f.ErrorLabel2->text(),
            "Die Aufnahme wurde beendet: die Datei hat ihre größte Länge (2 GB) erreicht.");
}

TEST_F(RecordFormTest, TheMeterShowsLevelsHoldAndMode) {
  devices.SetSignal([](std::uint64_t, std::int16_t* s, std::size_t frames, int) {
    for (std::size_t i = 0; i < frames; ++i) {
      s[2 * i] = 3276;
      s[2 * i + 1] = 32767;
    }
  });
  TRecordForm2& f = Open();
  f.OpenInputButton->click();
  Run(3);
  QTRY_COMPARE(f.PeakButton->text(), QString("-21.3 dB  0.0 dB"));
  QTRY_COMPARE(f.LeftVolBar->value(), 74);
  QTRY_COMPARE(f.RightVolBar->value(), 96);

  f.CharacterButton->click();
  EXPECT_EQ(f.CharacterButton->text(), "Peak");
  EXPECT_FALSE(AverageMode);
  EXPECT_EQ(f.PeakButton->text(), "-96.0 dB  -96.0 dB");
  f.CharacterButton->click();
  EXPECT_EQ(f.CharacterButton->text(), "Average");
  EXPECT_TRUE(AverageMode);
  RecState.MaxLeft = 900;
  f.PeakButton->click();
  EXPECT_EQ(RecState.MaxLeft, 0);
}

TEST_F(RecordFormTest, TheInfoButtonListsTheInputAndReportsAFailingOutput) {
  sound::WaveCaps caps;
  caps.wMid = 1;
  caps.wPid = 2;
  caps.vDriverVersion = 0x0604;
  caps.dwFormats = 4095;
  caps.wChannels = 2;
  devices.SetCaps(caps, caps);
  TRecordForm2& f = Open();
  f.InfoButton->click();
  EXPECT_EQ(f.ErrorMemo1->toPlainText(),
            "Name:\t\tMikrofon\nHersteller-ID: \t1\nProduct-ID:   \t2\nDriver:\t\tV 6.4\n"
            "Formate: \t1111 1111 1111 0000 \nKanäle:  \t\t2");
  devices.FailCaps(6);
  f.InfoButton->click();
  EXPECT_THAT(f.ErrorMemo1->toPlainText().toStdString(),
              ::testing::EndsWith("\n" + WRerrorText(6)));
  EXPECT_EQ(f.ErrorLabel2->text().toStdString(), WRerrorText(6));
}

TEST(FormatBitsTest, LowestBitFirstInGroupsOfFour) {
  EXPECT_EQ(recorder::FormatBits(4095), "1111 1111 1111 0000 ");
  EXPECT_EQ(recorder::FormatBits(0), "0000 0000 0000 0000 ");
  EXPECT_EQ(recorder::FormatBits(0x4001), "1000 0000 0000 0010 ");
  EXPECT_EQ(recorder::FormatBits(32768), "");
}

TEST_F(RecordFormTest, ClosingSwitchesOffStopsTheRecordingAndEndsTheWorker) {
  for (int round = 0; round < 3; ++round) {
    TRecordForm2& f = Open();
    f.OpenInputButton->click();
    f.RecordButton->click();
    Run(2);
    // The worker waits in its call to the window now and then; closing must not hang.
    QTest::qWait(120);
    f.ButtonClose->click();
    EXPECT_EQ(RecordForm2, nullptr);
    EXPECT_FALSE(RecState.InputOpen);
    EXPECT_FALSE(RecState.OutputOpen);
    EXPECT_FALSE(RecState.Recording);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());  // closed windows are gone; the next opening is fresh
  }
  // The last take is complete.
  EXPECT_EQ(testing_support::ReadNative(drive.nativePath("New WaveFile 3.wav")).size(),
            44u + 2 * 7680);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
