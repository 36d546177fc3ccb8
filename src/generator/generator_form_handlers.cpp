// The generator window's handlers: frequency, preview, wave type, play, save, cancel.
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPolygon>
#include <QSlider>

#include "generator/generator_form.h"
#include "generator/sine_preview.h"
#include "generator/test_tone_files.h"
#include "platform/message_sink.h"

namespace {

constexpr std::int32_t kFullScale = 32767;
constexpr std::uint32_t kSampleRate = 44100;
constexpr const char* kNoItemSelected = "-1 = ERROR: no item selected !";

// Half a second of sine; one second of peaks, three samples wide, fifty a second.
std::int32_t MakeSine(std::uint32_t frequency, bool play, bool save) {
  return CreateSineWaveFile(frequency, kFullScale, 1, 0, kSampleRate, play, save);
}
std::int32_t MakePeaks(bool play, bool save) {
  return CreateSamplePeaksFile(3, 50, kFullScale, 2, 0, kSampleRate, play, save);
}

}  // namespace

int TGeneratorForm2::WaveTypeIndex() const {
  return WaveTypeBox->findText(WaveTypeBox->currentText(), Qt::MatchFixedString);
}

bool TGeneratorForm2::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PaintBox1 && event->type() == QEvent::Paint) {
    PaintBox1Paint();
    return true;
  }
  if ((watched == WaveTypeBox || watched == WaveTypeBox->lineEdit()) &&
      event->type() == QEvent::KeyRelease)
    WaveTypeBoxKeyUp();
  return QDialog::eventFilter(watched, event);
}

void TGeneratorForm2::ShowFileName() {
  FileNameEdit->setText(QString::number(Frequency) + QStringLiteral(" Hz.wav"));
}

void TGeneratorForm2::TrackBar1Change() {
  Frequency = static_cast<std::uint32_t>(TrackBar1->value());
  ShowFileName();
  PaintBox1->repaint();
}

void TGeneratorForm2::PaintBox1Paint() {
  QPainter painter(PaintBox1);
  const int width = PaintBox1->width();
  const int height = PaintBox1->height();
  const int axis = height / 2;
  painter.fillRect(PaintBox1->rect(), Qt::white);
  painter.setPen(QPen(Qt::black, 1));
  painter.drawLine(0, axis, width, axis);

  // Always the sine, also while the peaks are selected: it shows what the number means.
  const std::vector<int> ys = generator::SinePreviewYs(Frequency, width, height);
  QPolygon curve(static_cast<int>(ys.size()));
  for (int x = 0; x < curve.size(); ++x) curve.setPoint(x, x, ys[static_cast<std::size_t>(x)]);
  painter.drawPolyline(curve);
}

void TGeneratorForm2::WaveTypeBoxChange() {
  PaintBox1->update();
}

void TGeneratorForm2::WaveTypeBoxKeyUp() {
  if (WaveTypeIndex() != -1) return;
  WaveTypeBox->setCurrentIndex(0);
  WaveTypeBox->setEditText(WaveTypeBox->itemText(0));
}

void TGeneratorForm2::PlayButtonClick() {
  switch (WaveTypeIndex()) {
    case 0:
      MakeSine(Frequency, true, false);
      break;
    case 1:
      MakePeaks(true, false);
      break;
    default:
      platform::Messages().ShowMessage(kNoItemSelected);
  }
}

// A file that could not be written has been shown by the synthesis; the window then
// stays open so that the user can try again.
void TGeneratorForm2::SpeichernButtonClick() {
  std::int32_t result = -1;
  switch (WaveTypeIndex()) {
    case 0:
      result = MakeSine(Frequency, false, true);
      break;
    case 1:
      result = MakePeaks(false, true);
      break;
    default:
      platform::Messages().ShowMessage(kNoItemSelected);
  }
  if (result == 0) close();
}

void TGeneratorForm2::AbbrechenButtonClick() {
  close();
}
