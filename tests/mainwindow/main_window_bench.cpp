// Timings of the main window as a user meets them: a folder of 20,000 wave files listed
// (tree selection to a painted list), and a 2 GB file selected and its view painted.
// Prints the median and the slowest of several runs; fails when a median is over its limit.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "mainwindow/main_window.h"
#include "mainwindow/wave_list_widget.h"
#include "platform/drive_map.h"
#include "support/in_memory_sound.h"
#include "wavefile/wave_builder.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 5;
constexpr int kFolderFiles = 20000;
constexpr std::uint32_t kBigDataBytes = 2000000000u;

void WriteFile(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::perror(path.c_str());
    std::exit(2);
  }
  ::close(fd);
}

// 16-bit stereo, 2 GB of samples; the samples are a hole in the file, read as silence.
void WriteBigFile(const std::string& path) {
  using namespace testing_support;
  const std::string header = "RIFF" + U32(36 + kBigDataBytes) + "WAVE" + "fmt " + U32(16) +
                             FmtContent(2, 44100, 16) + "data" + U32(kBigDataBytes);
  WriteFile(path, header);
  if (::truncate(path.c_str(), static_cast<off_t>(header.size() + kBigDataBytes)) != 0) {
    std::perror(path.c_str());
    std::exit(2);
  }
}

void PrepareFolders(const std::string& root) {
  const std::string many = root + "/many";
  std::filesystem::create_directories(many);
  const std::string small = testing_support::PcmFile(1, {0, 1, 2, 3});
  for (int i = 0; i < kFolderFiles; ++i) {
    const std::string path = many + "/take " + std::to_string(i) + ".wav";
    if (!std::filesystem::exists(path)) WriteFile(path, small);
  }
  std::filesystem::create_directories(root + "/big");
  WriteBigFile(root + "/big/big.wav");
}

QTreeWidgetItem* Child(QTreeWidgetItem* node, const QString& caption) {
  node->setExpanded(true);
  for (int i = 0; i < node->childCount(); ++i)
    if (node->child(i)->text(0) == caption) return node->child(i);
  std::fprintf(stderr, "no folder %s\n", qPrintable(caption));
  std::exit(2);
}

// Runs `prepare` untimed and `measure` timed, kRuns times; prints and checks the median.
bool Report(const char* what, double limitMs, const std::function<void()>& prepare,
            const std::function<void()>& measure) {
  std::vector<double> ms;
  for (int run = 0; run < kRuns; ++run) {
    prepare();
    const auto start = Clock::now();
    measure();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  const double median = ms[ms.size() / 2];
  std::printf("%-52s median %8.1f ms, slowest %8.1f ms (limit %.0f ms)%s\n", what, median,
              ms.back(), limitMs, median <= limitMs ? "" : "  OVER THE LIMIT");
  return median <= limitMs;
}

}  // namespace

int main(int argc, char** argv) {
  const char* dir = std::getenv("SONIVUE_BENCH_DIR");
  const std::string root = std::string(dir ? dir : "/tmp/sonivue-bench") + "/main-window";
  PrepareFolders(root);
  platform::InstallTestDrives({{'C', root, platform::DriveType::Fixed, "", "ext4", false}});

  QApplication application(argc, argv);
  testing_support::InMemorySoundForRun sound;
  TMainWindow window;
  window.resize(1000, 700);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 2;
  QTreeWidgetItem* drive = window.TreeView1->topLevelItem(0);
  QTreeWidgetItem* many = Child(drive, "many");
  QTreeWidgetItem* big = Child(drive, "big");

  bool ok = Report(
      "list a folder of 20,000 files (select to painted list)", 1000,
      [&] {
        window.TreeView1->setCurrentItem(big);
        QApplication::processEvents();
      },
      [&] {
        window.TreeView1->setCurrentItem(many);
        QApplication::processEvents();
        window.ListView->viewport()->grab();
        if (window.ListView->count() != kFolderFiles) std::exit(3);
      });
  window.TreeView1->setCurrentItem(big);
  QApplication::processEvents();
  ok &= Report(
      "select a 2 GB file and paint its view", 50,
      [&] {
        window.ListView->clearSelection();
        window.TreeView1Change(big);  // forget the file, so that it is read again
        QApplication::processEvents();
      },
      [&] {
        window.ListView->setCurrentRow(0);
        window.PaintBox->repaint();
        if (window.currentFile().empty()) std::exit(3);
      });
  return ok ? 0 : 1;
}
