// The recorder window: choose devices and rate, switch the sound card on and off, record
// takes into the current folder, play the newest take back, watch levels and time.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <cstdint>
#include <memory>
#include <string>

class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;
class TVolumeBarThread;

namespace recorder {
class WindowNotifyTarget;
}

// Modal. Create it with new and show it with exec(): it deletes itself when closed, and
// closing empties RecordForm2, so every opening gets a fresh window.
class TRecordForm2 : public QDialog {
  Q_OBJECT

 public:
  // currentFolder: the main window's folder, a program path ending in a backslash.
  TRecordForm2(const std::string& currentFolder, QWidget* parent = nullptr);
  ~TRecordForm2() override;

  // The device notification (wParam = device message, lParam = its first parameter);
  // the device threads queue it onto the window's thread.
  void WaveNotify(int message, std::uintptr_t param);

  // Controls, named as in the design; each carries the same objectName.
  QFrame* Panel1 = nullptr;
  QPushButton* ButtonClose = nullptr;
  QToolButton* OpenInputButton = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QToolButton* InfoButton = nullptr;
  QToolButton* SpeedButton2 = nullptr;
  QLabel* WaveInStatusLabel = nullptr;
  QLabel* WaveOutStatusLabel = nullptr;
  QComboBox* InDeviceComboBox = nullptr;
  QComboBox* OutDeviceComboBox = nullptr;
  QPlainTextEdit* ErrorMemo1 = nullptr;
  QLabel* ErrorLabel2 = nullptr;
  QLabel* Label2 = nullptr;
  QPushButton* RecordButton = nullptr;
  QPushButton* PlayButton = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QLabel* TimeStatusLabel = nullptr;
  QToolButton* CharacterButton = nullptr;
  QToolButton* PeakButton = nullptr;
  QProgressBar* LeftVolBar = nullptr;
  QProgressBar* RightVolBar = nullptr;
  QTimer* Timer1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // Every way of closing (close box, Esc, "Beenden") ends here.
  void done(int result) override;

 private:
  void BuildLayout();
  void FormCreate(const std::string& currentFolder);
  void FormShow();
  void FormHide();
  void FormCloseQuery();
  void FormClose();

  void SpeedButton1Click();
  void OpenInputButtonClick();
  void SwitchOn();
  void SwitchOff();
  void ResetStatus();
  void ResetPeakHold();
  void ReportError();
  void InDeviceComboBoxChange();
  void OutDeviceComboBoxChange();
  void ComboBox1Change();
  void InfoButtonClickClick();
  void PlayButtonClick();
  void RecordButtonClick();
  void PeakButtonClick();
  void CharacterButtonClick();
  void Timer1Timer();
  void UpdateDisplay();
  void ShowTakeName();
  void PlaybackTick();
  void EndPlayback();
  // The input cannot go on (why: the recorder's notification); the window switches off
  // and says so once, naming the take that was kept.
  void InputEnded(int why, bool tookTake);
  // A block could not be written (a full disk): the handler has ended the take; the
  // window shows it ended and says so once, with where the take lies and how long it is.
  void TakeEndedByWriteFailure(int code);

  TVolumeBarThread* VolumeThread = nullptr;
  bool ThreadRunning = false;
  std::int32_t ChosenRate = 44100;
  std::int32_t LastResult = 0;
  QPixmap Background;

  std::string folder_;  // where takes go
  std::unique_ptr<recorder::WindowNotifyTarget> notifyTarget_;
  bool closing_ = false;
  // Playing a take back: the window stays usable; a timer watches for its end.
  QTimer* playTimer_ = nullptr;
  bool playing_ = false;
  bool switchOnAfterPlay_ = false;
};

extern TRecordForm2* RecordForm2;
