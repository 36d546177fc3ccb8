// The recorder window against the real test sound server, stopped in the middle of a take
// and started again, as a user would meet it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cstdlib>

#include "recorder/record_form.h"
#include "recorder/recorder_devices.h"
#include "recorder/recording_file.h"
#include "sound/pulse_wave_devices.h"
#include "sound_server_feed.h"
#include "support/recording_sink.h"
#include "support/temp_drive.h"
#include "support/test_sound_server.h"
#include "support/wait_soon.h"

using namespace recorder_test;

namespace {

// RIFF, "JUNK" with room for "ds64", a 16-byte "fmt " and the "data" header.
constexpr std::size_t kTakeHeaderBytes = 80;
constexpr std::size_t kTakeDataLengthAt = kTakeHeaderBytes - 4;

std::uint32_t U32At(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

void Choose(QComboBox* box, int index) {
  box->setCurrentIndex(index);
  emit box->activated(index);
}

TEST(RecordFormAudioTest, AServerThatStopsMidTakeIsToldOnceAndTheWindowSwitchesOnAgainLater) {
  const int in = InputIndex("sonivue-in"), out = OutputIndex("sonivue-out");
  if (in < 0 || out < 0) {
    if (std::getenv("SONIVUE_CI") || std::getenv("SONIVUE_SOUND_SERVER"))
      FAIL() << "the test sound server's sonivue-in / sonivue-out are not listed";
    GTEST_SKIP() << "no test sound server (scripts/test starts one)";
  }
  testing_support::TempDrive drive;
  platform::RecordingSink sink;
  sound::InstallWaveDevices(&sound::PulseWaveDevices());
  QPointer<TRecordForm2> form = new TRecordForm2("C:\\");
  TRecordForm2& f = *form;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  Choose(f.InDeviceComboBox, in);
  Choose(f.OutDeviceComboBox, out);

  f.OpenInputButton->click();
  ASSERT_EQ_WITHIN(5000, f.WaveInStatusLabel->text(), QString("WaveIn is active"));
  f.RecordButton->click();
  ASSERT_EQ(f.RecordButton->text(), "&Stop");
  ASSERT_EQ_WITHIN(15000, BlocksWritten >= 25, true);

  testing_support::TestSoundServer server;
  ASSERT_TRUE(server.Stop());
  (void)QTest::qWaitFor([&] { return !sink.Texts().empty(); }, 10000);
  // Away for longer than a sound system that tries once to get in touch again would wait.
  QTest::qWait(4000);
  ASSERT_TRUE(server.Start());
  ASSERT_EQ(sink.Texts().size(), 1u) << "the window did not say that its input has gone";

  // Told once, in words; the window shows that nothing is active any more.
  EXPECT_EQ(
      sink.Texts()[0].rfind("Der Eingang \"" + f.InDeviceComboBox->currentText().toStdString() +
                                "\" ist nicht mehr verfügbar",
                            0),
      0u)
      << sink.Texts()[0];
  EXPECT_NE(sink.Texts()[0].find("\"New WaveFile.wav\" gesichert"), std::string::npos);
  EXPECT_EQ_SOON(f.WaveInStatusLabel->text(), QString("WaveIn is NOT active"));
  EXPECT_EQ(f.WaveOutStatusLabel->text(), "WaveOut is NOT active");
  EXPECT_FALSE(f.OpenInputButton->isChecked());
  EXPECT_EQ(f.OpenInputButton->text(), "Einschalten");
  EXPECT_FALSE(f.RecordButton->isEnabled());
  EXPECT_EQ(f.RecordButton->text(), "&Record");
  // The take is kept, with the lengths of what reached it.
  const std::string take = testing_support::ReadNative(drive.nativePath("New WaveFile.wav"));
  ASSERT_GE(take.size(), kTakeHeaderBytes + 25 * 7680);
  EXPECT_EQ((take.size() - kTakeHeaderBytes) % 7680, 0u);
  EXPECT_EQ(U32At(take, 4), take.size() - 8);
  EXPECT_EQ(U32At(take, kTakeDataLengthAt), take.size() - kTakeHeaderBytes);

  // The server is back: the user switches on, and the next take records.
  f.OpenInputButton->click();
  ASSERT_TRUE(f.RecordButton->isEnabled()) << f.ErrorLabel2->text().toStdString();
  f.RecordButton->click();
  ASSERT_EQ_WITHIN(15000, BlocksWritten >= 25, true);
  f.RecordButton->click();
  EXPECT_GE(testing_support::ReadNative(drive.nativePath("New WaveFile 2.wav")).size(),
            kTakeHeaderBytes + 25 * 7680);
  EXPECT_EQ(sink.Texts().size(), 1u);
  f.ButtonClose->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(form.isNull());
  sound::InstallWaveDevices(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
