// Shows the main window on a folder of a few wave files with a stereo Broadcast Wave file
// selected, and saves a picture of the screen for the documentation.
// Run on a display of its own: xvfb-run -s "-screen 0 1024x700x24" main_window_shot out.png
#include <QApplication>
#include <QListWidget>
#include <QScreen>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "mainwindow/main_window.h"
#include "mainwindow/wave_list_widget.h"
#include "platform/drive_map.h"
#include "support/in_memory_sound.h"
#include "support/temp_drive.h"
#include "wavefile/wave_builder.h"

namespace {

using namespace testing_support;

// Two tones under different swells, so that the channels tell apart.
std::string StereoTake() {
  std::vector<std::int16_t> samples;
  for (int i = 0; i < 44100; ++i) {
    const double t = i / 44100.0;
    const double swell = 0.25 + 0.7 * std::fabs(std::sin(2 * M_PI * 9 * t));
    samples.push_back(static_cast<std::int16_t>(26000 * swell * std::sin(2 * M_PI * 220 * t)));
    samples.push_back(
        static_cast<std::int16_t>(14000 * (1.1 - swell) * std::sin(2 * M_PI * 330 * t + 0.6)));
  }
  std::string bext = "Interview Halle 2, zweiter Take";
  bext.resize(602, '\0');
  return WrittenImage(FmtContent(2, 44100, 16), {{"bext", bext}}, Samples16(samples));
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s picture.png\n", argv[0]);
    return 2;
  }
  const std::string root = std::filesystem::temp_directory_path() / "sonivue-shot";
  std::filesystem::create_directories(root + "/Aufnahmen");
  std::filesystem::create_directories(root + "/Musik");
  WriteNative(root + "/Interview Take 2.wav", StereoTake());
  WriteNative(root + "/Atmo Halle.wav", PcmFile(1, DistinctSamples(2000)));
  WriteNative(root + "/Klick 1 kHz.wav", PcmFile(1, DistinctSamples(500), 48000));
  WriteNative(root + "/Sprecher.wav", PcmFile(2, DistinctSamples(1000)));
  platform::InstallTestDrives(
      {{'C', root, platform::DriveType::Fixed, "Studio", "ext4", false},
       {'D', root + "/Musik", platform::DriveType::Removable, "USB-STICK", "vfat", false}});

  QApplication application(argc, argv);
  testing_support::InMemorySoundForRun sound;
  const QString picture = QString::fromLocal8Bit(argv[1]);
  TMainWindow window;
  window.move(0, 0);
  window.resize(900, 560);
  window.show();
  QTimer::singleShot(300, &window, [&] {
    const auto found =
        window.ListView->findItems(QStringLiteral("Interview Take 2.wav"), Qt::MatchExactly);
    if (!found.isEmpty()) window.ListView->setCurrentItem(found.front());
  });
  // Give the X server time to draw the window before the picture is taken.
  QTimer::singleShot(1500, &window, [&] {
    const QPixmap shot = window.screen()->grabWindow(
        0, window.frameGeometry().x(), window.frameGeometry().y(), window.frameGeometry().width(),
        window.frameGeometry().height());
    QApplication::exit(shot.save(picture) ? 0 : 1);
  });
  const int rc = QApplication::exec();
  std::filesystem::remove_all(root);
  return rc;
}
