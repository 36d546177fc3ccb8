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
#include <chrono>
#include <fstream>
#include <functional>

#include "recorder/device_info.h"
#include "recorder/record_form.h"
#include "recorder/recording_file.h"
#include "recorder_fixture.h"
#include "support/in_memory_sound_service.h"
#include "support/small_tmpfs.h"
#include "support/wait_soon.h"
#include "swapping_devices.h"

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
  // Compares the six members, so one EXPECT_EQ checks a whole row of the table and a single
  // differing caption fails it.
  bool operator==(const Look&) const = default;
};

// Lets a failed comparison print both rows in words. Without it the test library would show the
// raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Look& l) {
  return os << "switch " << l.switchDown << " " << l.switchCaption.toStdString() << ", boxes "
            << l.boxesEnabled << ", record " << l.recordEnabled << " "
            << l.recordCaption.toStdString() << ", play " << l.playEnabled << " "
            << l.playCaption.toStdString();
}

// Reads the row from the live widgets. The three boxes are joined with "and", so one disabled box
// makes boxesEnabled false; a false value does not prove that the other two are disabled too.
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

// A take of `blocks` silent blocks at 48000 Hz, as the recorder writes it.
std::string TakeBytes(std::uint32_t blocks) {
  // A block is 7680 bytes: 1920 frames of two 16-bit channels, which is 40 ms at 48000 Hz.
  const std::uint32_t data = blocks * 7680;
  // The dots hold the place of numbers that put32 fills in below. With the parts appended next,
  // the header comes to 44 bytes.
  std::string bytes = "RIFF....WAVEfmt ....";
  // Overwrites four bytes in place, lowest byte first: 7680 (0x1E00) becomes 00 1E 00 00. It does
  // not lengthen the string, so the whole header must be there before the first call.
  const auto put32 = [&bytes](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = char(v >> (8 * i));
  };
  // The explicit length of 4 keeps the zero bytes; without it each literal would end at its first
  // zero and the later fields would move forward. The values are PCM with 2 channels, then 4 bytes
  // a frame with 16 bits a sample.
  bytes += std::string("\x01\x00\x02\x00", 4) + "...." + "...." +
           std::string("\x04\x00\x10\x00", 4) + "data....";
  // The RIFF length leaves out its own first 8 bytes: 44 - 8 = 36, plus the data. Two blocks give
  // 36 + 15360 = 15396.
  put32(4, 36 + data);
  put32(16, 16);
  put32(24, 48000);
  put32(28, 48000 * 4);
  put32(40, data);
  return bytes + std::string(data, '\0');
}

// Adds a window and a sound player with a hand-driven clock to the recorder fixture. Tests change
// the device lists or the folder first and then call Open, because the window takes its lists and
// first state from what it finds when it is created.
class RecordFormTest : public RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    devices.SetInputs({"Mikrofon", "Line-In"});
    devices.SetOutputs({"Kopfhörer", "Lautsprecher"});
    player.UseManualClock();  // a take plays until the test moves the clock on
    sound::InstallSoundService(&player);
  }
  // The window goes before the player is uninstalled, so it never outlives the service it plays
  // through. If a test has already closed and deleted it, the QPointer is null and the delete does
  // nothing.
  void TearDown() override {
    delete form.data();
    sound::InstallSoundService(nullptr);
    RecorderTest::TearDown();
  }
  // Replaces the pointer without deleting an earlier window, so a test that opens several must
  // close each one and let its deferred deletion run first.
  TRecordForm2& Open() {
    form = new TRecordForm2("C:\\");
    form->show();
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot be
    // used in a function that returns a reference.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
    return *form;
  }
  // Runs the device steps and lets the window handle what they posted.
  void Run(int blocks) {
    Step(blocks);
    QCoreApplication::processEvents();
  }

  sound::InMemorySoundService player;
  // Turns null by itself when the window is deleted. TearDown relies on this, and the closing test
  // uses it to see that the window has really gone.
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

// Both lists are emptied before Open, so the window is built without devices.
TEST_F(RecordFormTest, WithoutDevicesTheBoxesSaySoAndSwitchingOnReports124) {
  devices.SetInputs({});
  devices.SetOutputs({});
  TRecordForm2& f = Open();
  EXPECT_EQ(f.InDeviceComboBox->currentText(), "no devices present");
  EXPECT_FALSE(f.InDeviceComboBox->isEnabled());
  EXPECT_EQ(f.OutDeviceComboBox->currentText(), "no devices present");
  f.OpenInputButton->click();
  EXPECT_EQ(f.ErrorLabel2->text(), "APPERR 124: no input device present");
  // The switch stays down with the caption for switching off, although no input was opened. The
  // user has to click it once more to leave this state.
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
  // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user. The
  // test emits it by hand so that handlers tied to that signal run as well.
  emit f.InDeviceComboBox->activated(1);
  f.ComboBox1->setCurrentIndex(1);
  emit f.ComboBox1->activated(1);
  f.OpenInputButton->click();
  EXPECT_EQ(RecState.InDeviceID, 1);
  EXPECT_EQ(devices.InputFormat().sampleRate, 48000u);
  EXPECT_EQ(LookOf(f), (Look{true, "Ausschalten", false, true, "&Record", true, "&Play"}));
  // The row above is already right when the click returns, but the two status labels follow
  // notifications that wait in the event queue.
  QCoreApplication::processEvents();
  EXPECT_EQ(f.WaveInStatusLabel->text(), "WaveIn is active");
  EXPECT_EQ(f.WaveOutStatusLabel->text(), "WaveOut is active");

  f.RecordButton->click();
  EXPECT_EQ(LookOf(f), (Look{true, "Ausschalten", false, true, "&Stop", true, "&Play"}));
  EXPECT_EQ(f.windowTitle(), "Recorder - New WaveFile.wav");
  // 25 blocks are 25 * 7680 = 192000 bytes, exactly one second at 48000 Hz and 4 bytes a frame.
  // That gives the 0:1.0 below.
  Run(25);
  EXPECT_EQ_SOON(f.TimeStatusLabel->text(), QString("Recorded time:  0:1.0"));
  EXPECT_EQ(f.ProgressBar1->value(), 10);

  // Play during a recording: stop and close it, play it whole, switch on again.
  f.PlayButton->click();
  ASSERT_THAT(player.StartedPaths(), ::testing::ElementsAre("C:\\New WaveFile.wav"));
  // The full length is on disk as soon as the click returns, so the recording was closed before
  // the player was given the file.
  EXPECT_EQ(testing_support::ReadNative(drive.nativePath("New WaveFile.wav")).size(),
            kTakeHeaderBytes + 25 * 7680);
  // The switch is up but its caption still reads "Ausschalten": the devices are off just for the
  // playback and will come back. When Play is used with the devices off, the caption is
  // "Einschalten" instead.
  EXPECT_EQ(LookOf(f), (Look{false, "Ausschalten", true, false, "&Record", true, "&Stop"}));
  // The take lasts one second, so two seconds on the manual clock carry the player past its end.
  player.AdvanceTime(std::chrono::seconds(2));
  EXPECT_EQ_SOON(f.PlayButton->text(), QString("Play"));
  // The switch is down again without a click on it. The play caption is now "Play" without the
  // ampersand, which differs from a fresh window.
  EXPECT_EQ(LookOf(f), (Look{true, "Ausschalten", false, true, "&Record", true, "Play"}));
  EXPECT_TRUE(RecState.InputOpen);

  // The time keeps the stopped recording's length after switching off and on.
  f.OpenInputButton->click();
  f.OpenInputButton->click();
  EXPECT_EQ_SOON(f.TimeStatusLabel->text(), QString("Recorded time:  0:1.0"));

  // Off: Play plays the take and leaves recording impossible until switched on.
  f.OpenInputButton->click();
  f.PlayButton->click();
  EXPECT_EQ(LookOf(f), (Look{false, "Einschalten", true, false, "&Record", true, "&Stop"}));
  player.AdvanceTime(std::chrono::seconds(2));
  EXPECT_EQ_SOON(f.PlayButton->text(), QString("Play"));
  EXPECT_EQ(LookOf(f), (Look{false, "Einschalten", true, false, "&Record", true, "Play"}));
}

TEST_F(RecordFormTest, EveryRecordingIsANewTakeAndPlayPlaysTheLast) {
  // The first name is taken before the window opens, so the two takes recorded below must become
  // number 2 and number 3.
  testing_support::WriteNative(drive.nativePath("New WaveFile.wav"), "earlier take");
  TRecordForm2& f = Open();
  f.OpenInputButton->click();
  for (int take = 0; take < 2; ++take) {
    f.RecordButton->click();
    Run(2);
    f.RecordButton->click();
  }
  // The older file must come through byte for byte; a recorder that reused the name would replace
  // this text.
  EXPECT_EQ(testing_support::ReadNative(drive.nativePath("New WaveFile.wav")), "earlier take");
  EXPECT_EQ(testing_support::ReadNative(drive.nativePath("New WaveFile 2.wav")).size(),
            kTakeHeaderBytes + 2 * 7680);
  EXPECT_EQ(testing_support::ReadNative(drive.nativePath("New WaveFile 3.wav")).size(),
            kTakeHeaderBytes + 2 * 7680);
  EXPECT_EQ(f.windowTitle(), "Recorder - New WaveFile 3.wav");
  f.PlayButton->click();
  EXPECT_THAT(player.StartedPaths(), ::testing::ElementsAre("C:\\New WaveFile 3.wav"));
}

TEST_F(RecordFormTest, PlayInAFreshWindowPlaysTheNewestTake) {
  // Nothing has been recorded in this window, so the choice of take 3 must come from the files in
  // the folder. They are real WAV data, 80 ms each, rather than plain text.
  for (const char* name : {"New WaveFile.wav", "New WaveFile 2.wav", "New WaveFile 3.wav"})
    testing_support::WriteNative(drive.nativePath(name), TakeBytes(2));
  TRecordForm2& f = Open();
  f.PlayButton->click();
  EXPECT_THAT(player.StartedPaths(), ::testing::ElementsAre("C:\\New WaveFile 3.wav"));
}

TEST_F(RecordFormTest, TheWindowStaysUsableWhileATakePlaysAndAClickOrClosingStopsIt) {
  // 1000 blocks of 40 ms outlast the 20 seconds the clock is moved on below, so the take is still
  // in its middle then.
  testing_support::WriteNative(drive.nativePath("New WaveFile.wav"), TakeBytes(1000));  // 40 s
  TRecordForm2& f = Open();
  f.OpenInputButton->click();
  f.PlayButton->click();
  // The click came back while the take plays: the window repaints and takes clicks.
  ASSERT_TRUE(player.IsPlaying());
  EXPECT_EQ(LookOf(f), (Look{false, "Ausschalten", true, false, "&Record", true, "&Stop"}));
  // The switch is locked during playback, so the user cannot open the devices while the player is
  // running.
  EXPECT_FALSE(f.OpenInputButton->isEnabled());
  f.CharacterButton->click();
  EXPECT_EQ(f.CharacterButton->text(), "Peak");
  // The second click puts the meter back to its average mode, which is kept in a global and not in
  // the window.
  f.CharacterButton->click();
  player.AdvanceTime(std::chrono::seconds(20));
  // Handles events for a moment, so that a window which wrongly took the playback for finished
  // would have time to show it.
  QTest::qWait(100);
  EXPECT_TRUE(player.IsPlaying());
  EXPECT_EQ(f.PlayButton->text(), "&Stop");

  // A second click stops it, and the devices come back on.
  f.PlayButton->click();
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_EQ(player.Calls().back().kind, sound::InMemorySoundService::CallKind::StopAll);
  EXPECT_EQ(LookOf(f), (Look{true, "Ausschalten", false, true, "&Record", true, "Play"}));
  EXPECT_TRUE(f.OpenInputButton->isEnabled());

  // Closing stops it as well, and switches nothing on again.
  f.PlayButton->click();
  // An assertion that stops the test, since closing proves nothing about stopping unless a take is
  // playing.
  ASSERT_TRUE(player.IsPlaying());
  f.ButtonClose->click();
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_EQ(RecordForm2, nullptr);
  // The devices were on before this playback, and its normal end would open them again. Closing
  // has to stop the player without taking that path.
  EXPECT_FALSE(RecState.InputOpen);
}

TEST_F(RecordFormTest, ATakeThatCannotBePlayedSaysWhy) {
  TRecordForm2& f = Open();
  f.PlayButton->click();  // no take in the folder
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_FALSE(f.ErrorLabel2->text().isEmpty());
  // A failed start leaves the same caption as a finished playback, and the button stays enabled so
  // that the user can try again.
  EXPECT_EQ(f.PlayButton->text(), "Play");
  EXPECT_TRUE(f.PlayButton->isEnabled());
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

  // The recorder's own: a failed block write that ended the take shows its box on this
  // thread; the limit.
  f.RecordButton->setText("&Stop");
  f.WaveNotify(recorder::kNotifyBlockWriteFailed, 112);
  ASSERT_EQ(sink.Boxes().size(), 1u);
  EXPECT_EQ(sink.Boxes()[0].kind, platform::BoxKind::Warning);
  EXPECT_EQ(sink.Texts()[0].rfind("Die Aufnahme wurde beendet: \"", 0), 0u);
  EXPECT_EQ(f.RecordButton->text(), "&Record");
  f.RecordButton->setText("&Stop");
  f.WaveNotify(recorder::kNotifyLimitReached, 0);
  EXPECT_EQ(f.RecordButton->text(), "&Record");
  EXPECT_EQ(f.ErrorLabel2->text(),
            "Die Aufnahme wurde beendet: die Datei hat ihre größte Länge (2 GB) erreicht.");
}

TEST_F(RecordFormTest, TheMeterShowsLevelsHoldAndMode) {
  // Fills interleaved stereo, left at 3276 and right at 32767. 20 * log10(3276 / 32767) is about
  // -20.0 dB, and full scale is 0.0 dB.
  devices.SetSignal([](std::uint64_t, std::int16_t* s, std::size_t frames, int) {
    for (std::size_t i = 0; i < frames; ++i) {
      s[2 * i] = 3276;
      s[2 * i + 1] = 32767;
    }
  });
  TRecordForm2& f = Open();
  f.OpenInputButton->click();
  Run(3);
  EXPECT_EQ_SOON(f.PeakButton->text(), QString("-20.0 dB  0.0 dB"));
  // The bars show the level above -96 dB: 96 - 20 = 76 on the left and 96 - 0 = 96 on the right.
  EXPECT_EQ_SOON(f.LeftVolBar->value(), 76);
  EXPECT_EQ_SOON(f.RightVolBar->value(), 96);

  f.CharacterButton->click();
  EXPECT_EQ(f.CharacterButton->text(), "Peak");
  EXPECT_FALSE(AverageMode);
  // Changing the mode also clears the held peaks, so a value measured in one mode is not shown in
  // the other.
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
  // High byte 6 and low byte 4, shown as "V 6.4".
  caps.vDriverVersion = 0x0604;
  // The twelve lowest bits are set, which gives three groups of ones and a last group of zeros.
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
  // The error is added below the device's text and does not replace it, while the label shows the
  // error alone.
  EXPECT_THAT(f.ErrorMemo1->toPlainText().toStdString(),
              ::testing::EndsWith("\n" + WRerrorText(6)));
  EXPECT_EQ(f.ErrorLabel2->text().toStdString(), WRerrorText(6));
}

TEST_F(RecordFormTest, RecordOnAFullDiskSaysSoOnceAndDoesNotStart) {
  testing_support::SmallTmpfs fs(16 * 4096);
  REQUIRE_TMPFS(fs);
  {
    // The inner scope closes the filler before the recording starts.
    std::ofstream filler(fs.nativePath("filler"), std::ios::binary);
    const std::string chunk(4096, 'x');
    // The flush pushes each chunk to the disk at once. Without it a full disk might be noticed
    // late, with data still in the stream's buffer.
    while (filler.write(chunk.data(), 4096) && filler.flush()) {
    }
  }
  TRecordForm2& f = Open();
  f.OpenInputButton->click();
  Run(2);
  f.RecordButton->click();
  EXPECT_EQ(f.RecordButton->text(), "&Record");
  EXPECT_FALSE(RecState.Recording);
  // The label names the failed start, while the box below names the header write that caused it.
  // One failure thus gives one box and one label text.
  EXPECT_EQ(f.ErrorLabel2->text(), "APPERR 130: creating file failed");
  // Time goes by and the user switches off: the header's box stays the only one.
  Run(50);
  // Leaves time for timers in the window to run, since a repeated report could come from there as
  // well as from a block.
  QTest::qWait(600);
  f.OpenInputButton->click();
  ASSERT_EQ(sink.Texts().size(), 1u);
  EXPECT_EQ(sink.Boxes()[0].kind, platform::BoxKind::Warning);
  EXPECT_EQ(sink.Texts()[0].rfind("function WFcreateFile\rWFwriteHeaders  (Code ", 0), 0u);
}

// The disk fills in the middle of a take: the take ends with what reached the file, as a
// lost input ends it, and the window shows that it no longer records.
TEST_F(RecordFormTest, AFullDiskMidTakeEndsTheTakeAndTheWindowSaysSoOnce) {
  testing_support::SmallTmpfs fs(16 * 4096);  // room for a few blocks
  REQUIRE_TMPFS(fs);
  TRecordForm2& f = Open();
  f.OpenInputButton->click();
  f.RecordButton->click();
  Run(20);
  EXPECT_FALSE(RecState.Recording);
  EXPECT_EQ(LookOf(f), (Look{true, "Ausschalten", false, true, "&Record", true, "&Play"}));
  EXPECT_TRUE(RecState.InputOpen) << "the input goes on; the meters still show the signal";
  EXPECT_EQ(f.ErrorLabel2->text(), "Die Aufnahme wurde beendet: der Datenträger ist voll.");

  // The take is kept with its true lengths.
  const std::string take = testing_support::ReadNative(fs.nativePath("New WaveFile.wav"));
  ASSERT_GT(take.size(), kTakeHeaderBytes);
  ASSERT_EQ((take.size() - kTakeHeaderBytes) % 7680, 0u);
  EXPECT_EQ(U32At(take, 4), take.size() - 8);
  EXPECT_EQ(U32At(take, kTakeDataLengthAt), take.size() - kTakeHeaderBytes);

  // One box, naming the take and its length, which the window shows and which stands still.
  ASSERT_EQ(sink.Texts().size(), 1u);
  EXPECT_EQ(sink.Boxes()[0].kind, platform::BoxKind::Warning);
  const std::string box = sink.Texts()[0];
  EXPECT_EQ(box.rfind("Die Aufnahme wurde beendet: \"New WaveFile.wav\" konnte nicht weiter "
                      "geschrieben werden.\r",
                      0),
            0u)
      << box;
  const std::string kept = "ist in \"New WaveFile.wav\" gesichert (";
  const std::size_t at = box.find(kept);
  ASSERT_NE(at, std::string::npos) << box;
  const std::string length = box.substr(at + kept.size(), box.find(')', at) - at - kept.size());
  // As long as the file says: its data over the bytes per second of its "fmt " chunk.
  const std::size_t fmt = take.find("fmt ");
  ASSERT_NE(fmt, std::string::npos);
  EXPECT_EQ(length, recorder::RecordedTimeValue(double(take.size() - kTakeHeaderBytes) /
                                                double(U32At(take, fmt + 16))));
  const QString shown = QString::fromStdString("Recorded time:  " + length);
  EXPECT_EQ_SOON(f.TimeStatusLabel->text(), shown);
  Run(20);
  QTest::qWait(600);
  EXPECT_EQ(f.TimeStatusLabel->text(), shown);
  EXPECT_EQ(sink.Texts().size(), 1u);
  EXPECT_EQ(testing_support::ReadNative(fs.nativePath("New WaveFile.wav")), take);
  f.OpenInputButton->click();
  EXPECT_EQ(sink.Texts().size(), 1u) << "switching off says nothing more";
}

// The input cannot go on: the sound server is gone, or the driver hands its buffers back
// out of order. Either way the take is kept with its true lengths, the window switches off
// and says so once, and switching on again records the next take.
TEST_F(RecordFormTest, AnInputThatCannotGoOnEndsTheTakeAndTheWindowSaysSoOnce) {
  SwappingDevices swapping(devices);
  sound::InstallWaveDevices(&swapping);
  struct Case {
    const char* what;
    // Runs after 25 good blocks, so both cases break a take that already has a known length.
    std::function<void()> breakInput;
    // How many more buffers must come back before the fault shows. One is enough when it cannot be
    // queued again; a swap needs two, the later block and then the one held back.
    int returnsToBreak;
    // In the first case block 25, counted from 0, is written before queueing fails, so 26 are
    // kept. In the second the wrong order is seen before that block is written, so 25 are. At
    // 44100 Hz these last 1.13 s and 1.09 s, and both read 0:1.1.
    std::uint32_t blocksKept;
    // Both cases share one folder, and each records two takes. The second case therefore starts at
    // number 3, and changing the order of the cases changes the names and the box texts.
    const char* take;
    const char* nextTake;
    const char* label;
    const char* box;
  };
  const Case cases[] = {
      {"the sound server is gone", [&] { devices.FailAddBufferAfter(0, sound::kMmNoDriver); }, 1,
       26, "New WaveFile.wav", "New WaveFile 2.wav", "Der Eingang ist nicht mehr verfügbar.",
       "Der Eingang \"Mikrofon\" ist nicht mehr verfügbar: der Sound-Server wurde beendet "
       "oder das Gerät getrennt.\r\rDie Aufnahme wurde dabei beendet. Was bis dahin "
       "aufgenommen war, ist in \"New WaveFile.wav\" gesichert (0:1.1).\r\rSobald der "
       "Eingang wieder da ist, können Sie wieder einschalten."},
      // Block 25 is held back and comes after block 26: nothing from 25 on is written.
      {"buffers out of order", [&] { swapping.SwapNext(); }, 2, 25, "New WaveFile 3.wav",
       "New WaveFile 4.wav", "Der Eingang hat Blöcke in falscher Reihenfolge geliefert.",
       "Der Eingang \"Mikrofon\" hat Aufnahmeblöcke in falscher Reihenfolge zurückgegeben "
       "und wurde ausgeschaltet, damit keine Aufnahme vertauschte Blöcke enthält.\r\rDie "
       "Aufnahme wurde dabei beendet. Was bis dahin aufgenommen war, ist in \"New WaveFile "
       "3.wav\" gesichert (0:1.1).\r\rSie können wieder einschalten."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The sink keeps the boxes of the earlier case, so the counts are compared with this starting
    // value.
    const std::size_t boxesBefore = sink.Texts().size();
    TRecordForm2& f = Open();
    f.OpenInputButton->click();
    f.RecordButton->click();
    Run(25);
    c.breakInput();
    Run(c.returnsToBreak);
    EXPECT_EQ_SOON(f.WaveInStatusLabel->text(), QString("WaveIn is NOT active"));
    // What the window shows is what is: everything off, ready to switch on again.
    EXPECT_EQ(LookOf(f), (Look{false, "Einschalten", true, false, "&Record", true, "&Play"}));
    EXPECT_EQ(f.WaveOutStatusLabel->text(), "WaveOut is NOT active");
    EXPECT_FALSE(RecState.InputOpen);
    EXPECT_FALSE(RecState.OutputOpen);
    EXPECT_EQ(f.ErrorLabel2->text(), c.label);
    ASSERT_EQ(sink.Texts().size(), boxesBefore + 1);
    EXPECT_EQ(sink.Boxes().back().kind, platform::BoxKind::Warning);
    EXPECT_EQ(sink.Texts().back(), c.box);
    // The take is kept with its true lengths.
    const std::string take = testing_support::ReadNative(drive.nativePath(c.take));
    // Stops here if the length is wrong, because the reads below index straight into the string.
    ASSERT_EQ(take.size(), kTakeHeaderBytes + c.blocksKept * 7680);
    EXPECT_EQ(U32At(take, 4), take.size() - 8);
    EXPECT_EQ(U32At(take, kTakeDataLengthAt), take.size() - kTakeHeaderBytes);
    QTest::qWait(600);
    EXPECT_EQ(sink.Texts().size(), boxesBefore + 1);

    // Back on, the next take records.
    f.OpenInputButton->click();
    EXPECT_EQ(f.ErrorLabel2->text(), "");
    f.RecordButton->click();
    Run(3);
    f.RecordButton->click();
    EXPECT_EQ(testing_support::ReadNative(drive.nativePath(c.nextTake)).size(),
              kTakeHeaderBytes + 3 * 7680);
    f.ButtonClose->click();
    // No event loop is running that would carry out the window's deferred deletion, so it is asked
    // for by name. Otherwise the next Open would drop the pointer to a window that still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The wrapper is a local object. The plain devices go back in before it is destroyed, so that
  // TearDown does not reach a dead one.
  sound::InstallWaveDevices(&devices);
}

TEST(FormatBitsTest, LowestBitFirstInGroupsOfFour) {
  EXPECT_EQ(recorder::FormatBits(4095), "1111 1111 1111 0000 ");
  EXPECT_EQ(recorder::FormatBits(0), "0000 0000 0000 0000 ");
  // Bits 0 and 14 are set: bit 0 is the first digit, and bit 14 is the third digit of the last
  // group.
  EXPECT_EQ(recorder::FormatBits(0x4001), "1000 0000 0000 0010 ");
  // Bit 15 alone gives an empty text, not sixteen digits, so callers cannot count on a fixed
  // length.
  EXPECT_EQ(recorder::FormatBits(32768), "");
}

TEST_F(RecordFormTest, ClosingSwitchesOffStopsTheRecordingAndEndsTheWorker) {
  // Three rounds show that closing leaves nothing behind that stops the next opening. They also
  // leave three takes, which is why the last one is number 3.
  for (int round = 0; round < 3; ++round) {
    TRecordForm2& f = Open();
    f.OpenInputButton->click();
    f.RecordButton->click();
    Run(2);
    // The worker waits in its call to the window now and then; closing must not hang.
    QTest::qWait(120);
    f.ButtonClose->click();
    // The globals are checked before the window is deleted: closing itself must end the recording
    // and the devices, and may not leave that to the destructor.
    EXPECT_EQ(RecordForm2, nullptr);
    EXPECT_FALSE(RecState.InputOpen);
    EXPECT_FALSE(RecState.OutputOpen);
    EXPECT_FALSE(RecState.Recording);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());  // closed windows are gone; the next opening is fresh
  }
  // The last take is complete.
  EXPECT_EQ(testing_support::ReadNative(drive.nativePath("New WaveFile 3.wav")).size(),
            kTakeHeaderBytes + 2 * 7680);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
