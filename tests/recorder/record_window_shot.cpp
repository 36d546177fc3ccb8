// Takes a picture of the recorder window while it records a tone from the test sound
// server, for the documentation: record_window_shot <picture.png>
#include <QApplication>
#include <QAudioDevice>
#include <QComboBox>
#include <QMediaDevices>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <vector>

#include "recorder/record_form.h"
#include "sound/pulse_wave_devices.h"

namespace {

// Two tones, loud on the left and softer on the right, so that the bars differ.
void WriteTone(const std::string& path, int seconds) {
  constexpr int rate = 44100;
  // Left and right samples alternate, so frame f sits at 2f and 2f + 1; 20 seconds make 882000
  // frames, 1764000 samples and 3528000 bytes.
  std::vector<std::int16_t> samples(2 * static_cast<std::size_t>(rate * seconds));
  for (std::size_t f = 0; f < samples.size() / 2; ++f) {
    const double t = double(f) / rate;
    samples[2 * f] = static_cast<std::int16_t>(20000 * std::sin(2 * std::numbers::pi * 440 * t));
    samples[2 * f + 1] = static_cast<std::int16_t>(4000 * std::sin(2 * std::numbers::pi * 660 * t));
  }
  // The temporary stream closes at the end of this statement, so the tone is complete on disk
  // before pacat opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(samples.data()),
             static_cast<std::streamsize>(samples.size() * 2));
}

// Relies on the box listing its entries in the order of devices. setCurrentIndex does not emit
// activated, which Qt keeps for a user's choice, so it is emitted by hand. Without a matching id
// the box stays as it was.
void Choose(QComboBox* box, const QList<QAudioDevice>& devices, const QByteArray& id) {
  for (int i = 0; i < devices.size(); ++i)
    if (devices[i].id() == id) {
      box->setCurrentIndex(i);
      emit box->activated(i);
    }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: record_window_shot <picture.png>\n");
    return 2;
  }
  const QString picture = QString::fromLocal8Bit(argv[1]);
  QTemporaryDir folder;
  qputenv("SONIVUE_DRIVES", ("C=" + folder.path()).toLocal8Bit());
  const std::string tone = folder.filePath("tone.raw").toStdString();
  WriteTone(tone, 20);
  QProcess feed;
  // The raw file has no header, so format, rate and channels here must match what WriteTone
  // writes.
  feed.start("pacat", {"--playback", "--device=sonivue-feed", "--format=s16le", "--rate=44100",
                       "--channels=2", "--raw", QString::fromStdString(tone)});

  sound::InstallWaveDevices(&sound::PulseWaveDevices());
  auto* form = new TRecordForm2("C:\\");
  Choose(form->InDeviceComboBox, QMediaDevices::audioInputs(), "sonivue-in");
  Choose(form->OutDeviceComboBox, QMediaDevices::audioOutputs(), "sonivue-out");
  form->show();
  int status = 1;
  // The timers fire only inside app.exec(). Recording starts at 2.5 s and the picture follows at 7
  // s, about 4.5 s into the take and well within the 20 s tone.
  QTimer::singleShot(300, form, [form] { form->OpenInputButton->click(); });
  QTimer::singleShot(2500, form, [form] { form->RecordButton->click(); });
  QTimer::singleShot(7000, form, [&] {
    // Grabbed before the close click, while the window still shows the recording.
    status = form->grab().save(picture) ? 0 : 1;
    form->ButtonClose->click();
    app.quit();
  });
  app.exec();
  feed.kill();
  feed.waitForFinished();
  return status;
}
