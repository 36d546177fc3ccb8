// Shows the properties window of a Broadcast Wave file with cue points, labels and a
// peak envelope, opens one of its pages, and photographs the screen with ImageMagick:
//   properties_screenshot <folder> <png> [page]     (run it under xvfb-run)
#include <QApplication>
#include <QProcess>
#include <QTabWidget>
#include <QTimer>
#include <cmath>
#include <fstream>
#include <numbers>

#include "platform/drive_map.h"
#include "properties/properties_win.h"
#include "report_fixtures.h"
#include "wavefile/reader.h"
#include "wavefile/wave_builder.h"

using namespace testing_support;
using namespace std::string_literals;

namespace {

// Builds one second of a 440 Hz stereo tone with chunks before and after the data. The fact
// chunk's 44100 matches the 88200 samples of two channels.
std::string InterviewFile() {
  std::vector<std::int16_t> samples;
  // The integer division i / 2 comes first and gives the frame number, so both channels of a frame
  // get the same value: i = 2 and i = 3 both give frame 1.
  for (int i = 0; i < 2 * 44100; ++i)
    samples.push_back(
        static_cast<std::int16_t>(8000 * std::sin(i / 2 * 2 * std::numbers::pi * 440 / 44100)));
  BextFields bext;
  bext.description = "sTitle=Interview Take 7\r\nsSpeaker=M. Keller\r\nfUBITS=A\r\n";
  bext.originator = "Sonivue Field Recorder";
  bext.originatorReference = "DE-SNV-20261215-0007";
  bext.date = "2026-12-15";
  bext.time = "10:39:12";
  // At 44100 samples per second this is 36000 seconds, ten hours after midnight, and it still fits
  // the low 32 bits.
  bext.timeReferenceLow = 1587600000;
  bext.version = 1;
  bext.codingHistory = "A=PCM,F=44100,W=16,M=stereo,T=Sonivue\r\n";
  const std::string cue = CueContent(
      3,
      {{1, 0, "data", 0, 0, 0}, {2, 22050, "data", 0, 0, 22050}, {3, 66150, "data", 0, 0, 66150}});
  // The s suffix keeps the zero bytes in the text. The second zero makes a sub-chunk even: 4 + 9
  // would be 13 bytes for "Question", with it 14.
  const std::string labels = "adtl" + SubChunk("labl", U32(1) + "Start\0"s) +
                             SubChunk("labl", U32(2) + "Question\0\0"s) +
                             SubChunk("labl", U32(3) + "Answer\0\0"s);
  return RiffImage({{"fmt ", FmtContent(2, 44100, 16)},
                    {"bext", BextContent(bext)},
                    {"cue ", cue},
                    {"LIST", labels},
                    {"data", Samples16(samples)},
                    {"fact", U32(44100)}});
}

}  // namespace

int main(int argc, char** argv) {
  // Qt takes its own options out of argc and argv, so the count is checked after this.
  QApplication app(argc, argv);
  if (argc < 3) return 2;
  const std::string folder = argv[1];
  const QString png = argv[2];
  // Page 0 is the overview, also when the argument is not a number; 1 to 4 are bext, cue, LIST and
  // fact.
  const int page = argc > 3 ? std::atoi(argv[3]) : 0;
  platform::InstallTestDrives({{'C', folder, platform::DriveType::Fixed, "", "", false}});
  // The temporary stream is closed at the end of this statement, so the file is complete before it
  // is read.
  std::ofstream(folder + "/Interview Take 7.wav", std::ios::binary) << InterviewFile();

  std::vector<unsigned char> buffer(4096);
  ChunkLineList lines;
  RWave wave;
  wave.DataBuffer = buffer.data();
  wave.DataBufferSize = static_cast<std::uint32_t>(buffer.size());
  wave.ChunkLines = &lines;
  wave.FileName = "C:\\Interview Take 7.wav";
  if (ReadWaveFile(wave) != 0) return 1;

  TPropertiesWin* win = ShowPropertiesWin(wave);
  win->move(20, 20);
  win->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(page);
  // The timer fires only once app.exec() runs, which leaves the window time to be drawn. The exit
  // code of import becomes that of the program.
  QTimer::singleShot(1500, [&] {
    const int rc = QProcess::execute("import", {"-window", "root", png});
    QApplication::exit(rc);
  });
  return app.exec();
}
