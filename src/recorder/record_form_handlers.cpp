// The recorder window's handlers: switching on and off, recording, playing back, the
// device and rate choices, the device information, the level display and notifications.
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <stdexcept>

#include "platform/error_text.h"
#include "platform/io_status.h"
#include "platform/message_sink.h"
#include "platform/system_version.h"
#include "recorder/device_info.h"
#include "recorder/level_meter.h"
#include "recorder/record_form.h"
#include "recorder/recorder_devices.h"
#include "recorder/recording_file.h"
#include "recorder/recording_take.h"
#include "recorder/volume_bar_thread.h"
#include "sound/sound_service.h"
#include "wavefile/io_check.h"

namespace {

// QString::fromStdString reads the bytes as UTF-8, so the German texts passed through here must be
// UTF-8 in the source.
QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// The first five characters of the rate box as a whole number (44100 or 48000).
std::uint32_t RateOf(const QComboBox* box) {
  bool ok = false;
  // Trimming lets a shorter entry through: "8000 Hz" is cut to "8000 " and reads as 8000. A rate
  // of six digits would lose its last one, so entries must keep to five.
  const int rate = box->currentText().left(5).trimmed().toInt(&ok);
  if (!ok || rate <= 0) throw std::invalid_argument("not a sample rate");
  return static_cast<std::uint32_t>(rate);
}

}  // namespace

void TRecordForm2::SpeedButton1Click() {
  // A second click while the window is closing finds the button disabled.
  ButtonClose->setEnabled(false);
  close();
}

void TRecordForm2::OpenInputButtonClick() {
  try {
    // A checkable button has already changed its state when the click arrives, so checked means
    // the user wants the card on.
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
  // Both open routines take the rate from RecState, so it has to be stored first. RateOf may
  // throw, which happens before a device is touched; both callers catch it.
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
  // WRcloseWaveIn ends a running take before it closes the device, so switching off in the middle
  // of a take needs no separate stop.
  LastResult = WRcloseWaveIn();
  // kMmInvalidHandle is what closing returns when there was no open input, which is no error to
  // show here.
  if (LastResult != sound::kMmInvalidHandle) ReportError();
  LastResult = WRcloseWaveOut();
  if (LastResult != 0) ReportError();
  OpenInputButton->setChecked(false);
  RecordButton->setEnabled(false);
  // Nothing records once the input is off (a lost input may have ended the take before).
  RecordButton->setText("&Record");
  ErrorMemo1->clear();
  ErrorLabel2->clear();
  // Without a device the box stays disabled, as there is nothing to choose; the rate can be chosen
  // regardless.
  InDeviceComboBox->setEnabled(RecState.NumInDevices > 0);
  OutDeviceComboBox->setEnabled(RecState.NumOutDevices > 0);
  ComboBox1->setEnabled(true);
}

void TRecordForm2::ReportError() {
  if (LastResult == 0) return;
  const std::string own = APPERR(LastResult);
  // Text from APPERR goes first; when it is empty, the code is looked up among the wave device
  // errors.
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
  // Written here directly, because UpdateDisplay leaves the button alone while the input is off.
  PeakButton->setText("-96.0 dB  -96.0 dB");
}

void TRecordForm2::InDeviceComboBoxChange() {
  if (InDeviceComboBox->currentIndex() < 0) InDeviceComboBox->setCurrentIndex(0);
  // The position in the box serves as the device number, so the box must list the devices in the
  // order the device system counts them. WRopenWaveIn reads the number at its next call; an input
  // already open keeps its device.
  RecState.InDeviceID = InDeviceComboBox->currentIndex();
  // Disabling a widget that has the keyboard focus makes Qt pass the focus on, and enabling it
  // again does not bring it back.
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
  // In an editable box the typed text can differ from the selected entry; the entry wins.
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
  // The output is asked only for its error code: the memo describes the input, and a failing
  // output shows up in the label.
  const int outCode =
      sound::WaveDevices().OutCaps(static_cast<unsigned>(RecState.OutDeviceID), caps);
  if (outCode != 0) ErrorLabel2->setText(Text(WRerrorText(outCode)));
}

void TRecordForm2::PlayButtonClick() {
  // A second click ends the take that plays.
  if (playing_) {
    sound::Sound().StopAll();
    EndPlayback();
    return;
  }
  // Recording is set, so this call takes the stop branch and the take is ended before its file is
  // played.
  if (RecState.Recording) RecordButtonClick();
  switchOnAfterPlay_ = false;
  // The input is switched off for the playback, and the flag makes EndPlayback switch it on again.
  // An input that was off stays off.
  if (RecState.InputOpen) {
    SwitchOff();
    switchOnAfterPlay_ = true;
  }
  // The take plays on its own while the window goes on: repaints, closing, the meter
  // buttons; a timer notices its end.
  const sound::PlayResult played = sound::Sound().PlayFile(RecState.FileName);
  if (!played.started()) {
    // This comes before the error text is set, because switching on again clears ErrorLabel2.
    EndPlayback();
    // The take could not be played (gone, or never recorded): say so instead of silence.
    ErrorLabel2->setText(Text(played.errorText));
    return;
  }
  playing_ = true;
  RecordButton->setEnabled(false);
  OpenInputButton->setEnabled(false);  // the sound card belongs to the playback now
  PlayButton->setText("&Stop");
  playTimer_->start();
}

void TRecordForm2::PlaybackTick() {
  if (!sound::Sound().IsPlaying()) EndPlayback();
}

// Reached from a second click, from the timer and from a playback that did not start, so it must
// also work when playing_ was never set.
void TRecordForm2::EndPlayback() {
  playTimer_->stop();
  playing_ = false;
  OpenInputButton->setEnabled(true);
  if (switchOnAfterPlay_) {
    // Cleared before SwitchOn, so that an exception from there does not leave the request standing
    // for a later playback.
    switchOnAfterPlay_ = false;
    try {
      SwitchOn();
    } catch (const std::exception&) {
    }
  }
  PlayButton->setEnabled(true);
  PlayButton->setText("Play");
}

void TRecordForm2::RecordButtonClick() {
  // "Stop" never starts a take, also when the take has just ended on its own and the
  // window has not heard of it yet.
  if (RecState.Recording || RecordButton->text() == "&Stop") {
    LastResult = WRstopRecording();
    // An input that is no longer active has no take left to stop, so that code is passed over
    // silently.
    if (LastResult != 0 && LastResult != recorder::kErrInputNotActive) ReportError();
    RecordButton->setText("&Record");
    return;
  }
  const std::string lastTake = RecState.FileName;
  // WFcreateFile takes its path from RecState.FileName, so the name is set before the start. With
  // takes 1 and 3 in the folder the new one is "New WaveFile 4.wav".
  RecState.FileName = recorder::NextTakeName(folder_);
  LastResult = WRstartRecording();
  if (LastResult == 0) {
    RecordButton->setText("&Stop");
    ShowTakeName();
  } else {
    // Play uses the same field, so after a failed start it must name the previous take again.
    RecState.FileName = lastTake;
    ReportError();
  }
}

void TRecordForm2::ShowTakeName() {
  const std::string& path = RecState.FileName;
  // Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
  // shown.
  setWindowTitle("Recorder - " + Text(path.substr(path.find_last_of('\\') + 1)));
}

void TRecordForm2::PeakButtonClick() {
  ResetPeakHold();
}

void TRecordForm2::CharacterButtonClick() {
  // The button's text is the input for the switch and its result is the new text. The held peaks
  // are dropped, so that none from the previous mode stands under the new one.
  CharacterButton->setText(Text(recorder::SwitchLevelMode(CharacterButton->text().toStdString())));
  ResetPeakHold();
}

void TRecordForm2::Timer1Timer() {
  UpdateDisplay();
}

void TRecordForm2::UpdateDisplay() {
  // With the input off, the display keeps what ResetStatus and ResetPeakHold left there.
  if (!RecState.InputOpen) return;
  PeakButton->setText(Text(recorder::PeakHoldText(RecState.MaxLeft, RecState.MaxRight)));
  // The time comes from the blocks written, not from a clock. At 48000 Hz, 100 blocks of 7680
  // bytes at 192000 bytes per second make 4 seconds: the text ends in "0:4.0" and the bar stands
  // at 40. The bar starts over every 6 seconds.
  WRrecordedTime();
  const recorder::RecordedTimeDisplay shown = recorder::RecordedTimeText(RecState.RecordedSeconds);
  TimeStatusLabel->setText(Text(shown.text));
  ProgressBar1->setValue(shown.progress);
}

void TRecordForm2::WaveNotify(int message, std::uintptr_t param) {
  // Widgets may be touched only on the window's thread, so device threads must queue the call.
  Q_ASSERT(QThread::currentThread() == thread());
  switch (message) {
    case static_cast<int>(sound::WaveMessage::OutOpen):
      WaveOutStatusLabel->setText("WaveOut is active");
      break;
    case static_cast<int>(sound::WaveMessage::InOpen):
      WaveInStatusLabel->setText("WaveIn is active");
      break;
    case static_cast<int>(sound::WaveMessage::InClose):
      // Closing the input resets the output's label as well; OutClose has no case of its own here.
      ResetPeakHold();
      ResetStatus();
      break;
    case recorder::kNotifyBlockWriteFailed:
      TakeEndedByWriteFailure(static_cast<int>(param));
      break;
    case recorder::kNotifyInputLost:
    case recorder::kNotifyBuffersOutOfOrder:
      // A param other than 0 says that a take was running and has been ended.
      InputEnded(message, param != 0);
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

void TRecordForm2::InputEnded(int why, bool tookTake) {
  const std::string device = InDeviceComboBox->currentText().toStdString();
  if (RecState.InputOpen) {
    // Both devices go off, so that the window shows what is: nothing is active.
    SwitchOff();
    // SwitchOff unchecks the button but leaves its text, which otherwise changes in
    // OpenInputButtonClick.
    OpenInputButton->setText("Einschalten");
  } else if (!tookTake) {
    return;  // the user has switched off meanwhile; nothing was lost
  }
  const bool gone = why == recorder::kNotifyInputLost;
  std::string text =
      "Der Eingang \"" + device + "\" " +
      (gone ? "ist nicht mehr verfügbar: der Sound-Server wurde beendet oder das Gerät getrennt."
            : "hat Aufnahmeblöcke in falscher Reihenfolge zurückgegeben und wurde ausgeschaltet, "
              "damit keine Aufnahme vertauschte Blöcke enthält.");
  if (tookTake) {
    // The block count outlives the stop, so the length can still be worked out after SwitchOff.
    WRrecordedTime();
    const std::string& path = RecState.FileName;
    text += "\r\rDie Aufnahme wurde dabei beendet. Was bis dahin aufgenommen war, ist in \"" +
            path.substr(path.find_last_of('\\') + 1) + "\" gesichert (" +
            recorder::RecordedTimeValue(RecState.RecordedSeconds) + ").";
  }
  text += gone ? "\r\rSobald der Eingang wieder da ist, können Sie wieder einschalten."
               : "\r\rSie können wieder einschalten.";
  // Set after SwitchOff, which clears this label.
  ErrorLabel2->setText(gone ? "Der Eingang ist nicht mehr verfügbar."
                            : "Der Eingang hat Blöcke in falscher Reihenfolge geliefert.");
  platform::Messages().WarningBox(text);
}

void TRecordForm2::TakeEndedByWriteFailure(int code) {
  // More than a label: RecordButtonClick reads "&Stop" as a request to stop, so a text left
  // standing would swallow the next click. The input stays open, unlike in InputEnded.
  RecordButton->setText("&Record");
  WRrecordedTime();
  const std::string& path = RecState.FileName;
  const std::string name = path.substr(path.find_last_of('\\') + 1);
  // Line breaks at the end of the system's text are cut off, so that the code in brackets follows
  // on the same line.
  std::string reason = platform::SysErrorMessage(code);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
  // Either code counts as a full disk; this picks the label and decides whether the box ends with
  // the advice to make room.
  const bool full = code == platform::kErrDiskFull || code == platform::kErrHandleDiskFull;
  ErrorLabel2->setText(full ? "Die Aufnahme wurde beendet: der Datenträger ist voll."
                            : "Die Aufnahme wurde beendet: die Datei ließ sich nicht schreiben.");
  platform::Messages().WarningBox(
      "Die Aufnahme wurde beendet: \"" + name + "\" konnte nicht weiter geschrieben werden.\r" +
      reason + " (Code " + std::to_string(code) + ")\r\rWas bis dahin aufgenommen war, ist in \"" +
      name + "\" gesichert (" + recorder::RecordedTimeValue(RecState.RecordedSeconds) + ")." +
      (full ? "\r\rMachen Sie Platz auf dem Datenträger, bevor Sie wieder aufnehmen." : ""));
}
