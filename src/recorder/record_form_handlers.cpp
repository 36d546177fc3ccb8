// The recorder window's handlers: switching on and off, recording, playing back, the
// device and rate choices, the device information, the level display and notifications.
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <stdexcept>

#include "platform/system_version.h"
#include "recorder/device_info.h"
#include "recorder/level_meter.h"
#include "recorder/record_form.h"
#include "recorder/recorder_devices.h"
#include "recorder/recording_file.h"
#include "recorder/volume_bar_thread.h"
#include "sound/sound_service.h"
#include "wavefile/io_check.h"

namespace {

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// The first five characters of the rate box as a whole number (44100 or 48000).
std::uint32_t RateOf(const QComboBox* box) {
  bool ok = false;
  const int rate = box->currentText().left(5).trimmed().toInt(&ok);
  if (!ok || rate <= 0) throw std::invalid_argument("not a sample rate");
  return static_cast<std::uint32_t>(rate);
}

}  // namespace

void TRecordForm2::SpeedButton1Click() {
  ButtonClose->setEnabled(false);
  close();
}

void TRecordForm2::OpenInputButtonClick() {
  try {
    if (OpenInputButton->isChecked()) {
      OpenInputButton->setText("Ausschalten");
      if (platform::SystemVersionSupported()) SwitchOn();
    } else {
      OpenInputButton->setText("Einschalten");
      SwitchOff();
    }
  } catch (const std::exception&) {
    // A rate that does not read as a number opens nothing; the button switches off again.
  }
}

void TRecordForm2::SwitchOn() {
  InDeviceComboBox->setEnabled(false);
  OutDeviceComboBox->setEnabled(false);
  ComboBox1->setEnabled(false);
  RecState.SampleRate = RateOf(ComboBox1);
  LastResult = WRopenWaveIn();
  if (LastResult != 0) {
    ReportError();
    return;
  }
  LastResult = WRopenWaveOut();
  if (LastResult != 0) {
    ReportError();
    return;
  }
  OpenInputButton->setChecked(true);
  RecordButton->setEnabled(true);
  ErrorMemo1->clear();
  ErrorLabel2->clear();
}

void TRecordForm2::SwitchOff() {
  const bool wasRecording = RecState.Recording;
  LastResult = WRcloseWaveIn();
  if (LastResult != sound::kMmInvalidHandle) ReportError();
  LastResult = WRcloseWaveOut();
  if (LastResult != 0) ReportError();
  OpenInputButton->setChecked(false);
  RecordButton->setEnabled(false);
  // Switching off ended the recording: the button offers a new one.
  if (wasRecording) RecordButton->setText("&Record");
  ErrorMemo1->clear();
  ErrorLabel2->clear();
  InDeviceComboBox->setEnabled(RecState.NumInDevices > 0);
  OutDeviceComboBox->setEnabled(RecState.NumOutDevices > 0);
  ComboBox1->setEnabled(true);
}

void TRecordForm2::ReportError() {
  if (LastResult == 0) return;
  const std::string own = APPERR(LastResult);
  ErrorLabel2->setText(Text(own.empty() ? WRerrorText(LastResult) : own));
}

void TRecordForm2::ResetStatus() {
  WaveInStatusLabel->setText("WaveIn is NOT active");
  WaveOutStatusLabel->setText("WaveOut is NOT active");
  TimeStatusLabel->clear();
  ProgressBar1->setValue(0);
  SetBarLevel(LeftVolBar, 0);
  SetBarLevel(RightVolBar, 0);
}

void TRecordForm2::ResetPeakHold() {
  RecState.MaxLeft = 0;
  RecState.MaxRight = 0;
  PeakButton->setText("-96.0 dB  -96.0 dB");
}

void TRecordForm2::InDeviceComboBoxChange() {
  if (InDeviceComboBox->currentIndex() < 0) InDeviceComboBox->setCurrentIndex(0);
  RecState.InDeviceID = InDeviceComboBox->currentIndex();
  InDeviceComboBox->setEnabled(false);
  InDeviceComboBox->setEnabled(true);
}

void TRecordForm2::OutDeviceComboBoxChange() {
  if (OutDeviceComboBox->currentIndex() < 0) OutDeviceComboBox->setCurrentIndex(0);
  RecState.OutDeviceID = OutDeviceComboBox->currentIndex();
  OutDeviceComboBox->setEnabled(false);
  OutDeviceComboBox->setEnabled(true);
}

void TRecordForm2::ComboBox1Change() {
  if (ComboBox1->currentIndex() < 0) ComboBox1->setCurrentIndex(0);
  if (ComboBox1->currentText() != ComboBox1->itemText(ComboBox1->currentIndex()))
    ComboBox1->setCurrentText(ComboBox1->itemText(ComboBox1->currentIndex()));
  ChosenRate = static_cast<std::int32_t>(RateOf(ComboBox1));
}

void TRecordForm2::InfoButtonClickClick() {
  ErrorMemo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  sound::WaveCaps caps;
  const int inCode = sound::WaveDevices().InCaps(static_cast<unsigned>(RecState.InDeviceID), caps);
  if (inCode == 0) {
    ErrorMemo1->clear();
    for (const std::string& line : recorder::DeviceInfoLines(caps))
      ErrorMemo1->appendPlainText(Text(line));
  } else {
    ErrorMemo1->appendPlainText(Text(WRerrorText(inCode)));
  }
  const int outCode =
      sound::WaveDevices().OutCaps(static_cast<unsigned>(RecState.OutDeviceID), caps);
  if (outCode != 0) ErrorLabel2->setText(Text(WRerrorText(outCode)));
}

void TRecordForm2::PlayButtonClick() {
  if (RecState.Recording) RecordButtonClick();
  bool switchOnAgain = false;
  if (RecState.InputOpen) {
    SwitchOff();
    switchOnAgain = true;
  }
  RecordButton->setEnabled(false);
  PlayButton->setEnabled(false);
  PlayButton->setText("Wait");
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  const sound::PlayResult played = sound::Sound().PlayFileAndWait(RecState.FileName);
  if (switchOnAgain) {
    try {
      SwitchOn();
    } catch (const std::exception&) {
    }
  }
  PlayButton->setEnabled(true);
  PlayButton->setText("Play");
  // The take could not be played (gone, or never recorded): say so instead of silence.
  if (!played.started()) ErrorLabel2->setText(Text(played.errorText));
}

void TRecordForm2::RecordButtonClick() {
  if (RecState.Recording) {
    LastResult = WRstopRecording();
    if (LastResult != 0) ReportError();
    RecordButton->setText("&Record");
    return;
  }
  const std::string lastTake = RecState.FileName;
  RecState.FileName = recorder::NextTakeName(folder_);
  LastResult = WRstartRecording();
  if (LastResult == 0) {
    RecordButton->setText("&Stop");
    ShowTakeName();
  } else {
    RecState.FileName = lastTake;
    ReportError();
  }
}

void TRecordForm2::ShowTakeName() {
  const std::string& path = RecState.FileName;
  setWindowTitle("Recorder - " + Text(path.substr(path.find_last_of('\\') + 1)));
}

void TRecordForm2::PeakButtonClick() {
  ResetPeakHold();
}

void TRecordForm2::CharacterButtonClick() {
  CharacterButton->setText(Text(recorder::SwitchLevelMode(CharacterButton->text().toStdString())));
  ResetPeakHold();
}

void TRecordForm2::Timer1Timer() {
  UpdateDisplay();
}

void TRecordForm2::UpdateDisplay() {
  if (!RecState.InputOpen) return;
  PeakButton->setText(Text(recorder::PeakHoldText(RecState.MaxLeft, RecState.MaxRight)));
  WRrecordedTime();
  const recorder::RecordedTimeDisplay shown = recorder::RecordedTimeText(RecState.RecordedSeconds);
  TimeStatusLabel->setText(Text(shown.text));
  ProgressBar1->setValue(shown.progress);
  if (const std::uint32_t lost = recorder::BlocksNotWritten; lost > 0)
    ErrorLabel2->setText(QString("%1 Blöcke nicht in die Datei geschrieben").arg(lost));
}

void TRecordForm2::WaveNotify(int message, std::uintptr_t param) {
  Q_ASSERT(QThread::currentThread() == thread());
  switch (message) {
    case static_cast<int>(sound::WaveMessage::OutOpen):
      WaveOutStatusLabel->setText("WaveOut is active");
      break;
    case static_cast<int>(sound::WaveMessage::InOpen):
      WaveInStatusLabel->setText("WaveIn is active");
      break;
    case static_cast<int>(sound::WaveMessage::InClose):
      ResetPeakHold();
      ResetStatus();
      break;
    case recorder::kNotifyBlockWriteFailed:
      ShowIOError("WFwriteBuffer:", "BlockWrite", static_cast<int>(param));
      break;
    case recorder::kNotifyLimitReached:
      RecordButton->setText("&Record");
      ErrorLabel2->setText(
          "Die Aufnahme wurde beendet: die Datei hat ihre größte Länge (2 GB) erreicht.");
      break;
    default:
      break;
  }
}
