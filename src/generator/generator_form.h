// The test-tone generator window: pick a sine of 2 to 20000 Hz or the sample-peak
// train, preview the sine's first samples, listen to the tone or save it on drive C:.
#pragma once

#include <QDialog>
#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// Modal. The opener creates it, stores it in GeneratorForm2 and shows it with exec();
// the window never deletes itself, and closing it (any way) empties GeneratorForm2.
class TGeneratorForm2 : public QDialog {
  Q_OBJECT

 public:
  explicit TGeneratorForm2(QWidget* parent = nullptr);
  ~TGeneratorForm2() override;

  // The tone in Hz: 997 until the track bar first moves, then the bar's position.
  std::uint32_t Frequency = 997;

  QWidget* PaintBox1 = nullptr;
  QLineEdit* FileNameEdit = nullptr;
  QLabel* Label1 = nullptr;
  QComboBox* WaveTypeBox = nullptr;
  QSlider* TrackBar1 = nullptr;
  QPushButton* PlayButton = nullptr;
  QPushButton* SpeichernButton = nullptr;
  QPushButton* AbbrechenButton = nullptr;

  // 0 "Sine", 1 "Sample Peaks", -1 while the box holds typed text that names no item.
  int WaveTypeIndex() const;

  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  void FormClose();
  void TrackBar1Change();
  void PaintBox1Paint();
  void WaveTypeBoxChange();
  void WaveTypeBoxKeyUp();
  void PlayButtonClick();
  void SpeichernButtonClick();
  void AbbrechenButtonClick();
  void ShowFileName();
};

extern TGeneratorForm2* GeneratorForm2;
