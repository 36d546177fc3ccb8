// Figures of the overview on a real (not sparse) 2 GB file, each against a baseline timed
// in the same run: the overview complete against `cat file > /dev/null` with the page
// cache warm, the first page drawn after the selection, and pages painted per second
// while the thumb is dragged and the overview is still being computed.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mainwindow/main_window.h"
#include "mainwindow/wave_list_widget.h"
#include "platform/drive_map.h"
#include "support/in_memory_sound.h"
#include "wavefile/wave_builder.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kDataBytes = 2000000000u;
constexpr int kRuns = 5;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The processor time this thread has had: beside a wall-clock figure it tells the work
// from the wait for a processor that other programs hold.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// 16-bit stereo, every byte written: a slow sweep, so that the overview has a shape.
void WriteRealFile(const std::string& path) {
  using namespace testing_support;
  const std::string header = "RIFF" + U32(36 + kDataBytes) + "WAVE" + "fmt " + U32(16) +
                             FmtContent(2, 44100, 16) + "data" + U32(kDataBytes);
  if (std::filesystem::exists(path) &&
      std::filesystem::file_size(path) == header.size() + kDataBytes)
    return;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::write(fd, header.data(), header.size()) != ssize_t(header.size())) std::exit(2);
  std::vector<std::int16_t> block(1 << 22);
  std::uint64_t frame = 0;
  for (std::uint64_t written = 0; written < kDataBytes;) {
    for (std::size_t i = 0; i < block.size(); i += 2, ++frame) {
      const int level = int(frame / 44100 % 60) * 500;
      block[i] = static_cast<std::int16_t>(frame % 2 ? level : -level);
      block[i + 1] = static_cast<std::int16_t>(frame % 100 < 50 ? 3000 : -3000);
    }
    const std::size_t n = std::min<std::uint64_t>(block.size() * 2, kDataBytes - written);
    if (::write(fd, block.data(), n) != ssize_t(n)) std::exit(2);
    written += n;
  }
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  const char* dir = std::getenv("SONIVUE_BENCH_DIR");
  const std::string root = std::string(dir ? dir : "/tmp/sonivue-bench") + "/overview";
  std::filesystem::create_directories(root);
  const std::string file = root + "/real.wav";
  WriteRealFile(file);
  platform::InstallTestDrives({{'C', root, platform::DriveType::Fixed, "", "ext4", false}});

  // The baseline: the same bytes through cat, after one run that warms the page cache.
  const std::string cat = "cat '" + file + "' > /dev/null";
  if (std::system(cat.c_str()) != 0) return 2;

  QApplication application(argc, argv);
  // Selecting the file plays it: into memory, not to a sound server.
  testing_support::InMemorySoundForRun sound;
  TMainWindow window;
  window.resize(1400, 700);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 2;
  QApplication::processEvents();
  if (window.ListView->count() != 1) return 3;

  auto deselect = [&] {
    window.TreeView1Change(window.TreeView1->currentItem());  // forget the file
    QApplication::processEvents();
  };
  // Each overview right after its own cat, so that both meet the same load of the machine.
  std::vector<double> catMs, firstPageMs, firstPageCpuMs, overviewMs, ratios, pagesPerSecond;
  for (int run = 0; run < kRuns; ++run) {
    auto start = Clock::now();
    if (std::system(cat.c_str()) != 0) return 2;
    catMs.push_back(MsSince(start));
    deselect();
    start = Clock::now();
    const double cpuStart = ThreadCpuMs();
    window.ListView->setCurrentRow(0);
    window.PaintBox->repaint();
    firstPageMs.push_back(MsSince(start));
    firstPageCpuMs.push_back(ThreadCpuMs() - cpuStart);
    // The window waits for events as it does for a user, without spinning.
    while (!window.overviewComplete()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    overviewMs.push_back(MsSince(start));
    ratios.push_back(overviewMs.back() / catMs.back());
  }
  for (int run = 0; run < kRuns; ++run) {
    deselect();
    window.ListView->setCurrentRow(0);
    QScrollBar* bar = window.ScrollBar1;
    const int step = std::max(bar->maximum() / 2000, 1);
    int painted = 0;
    const auto start = Clock::now();
    // The thumb dragged along, one repaint per move, for as long as the overview computes.
    while (!window.overviewComplete() && painted < bar->maximum() / step) {
      bar->setSliderPosition(painted * step);
      window.PaintBox->repaint();
      QApplication::processEvents();
      ++painted;
    }
    const double ms = MsSince(start);
    if (painted < 10) {
      std::printf("the overview was done before the drag could be timed (%d pages)\n", painted);
      return 4;
    }
    pagesPerSecond.push_back(painted * 1000.0 / ms);
  }

  const double ratio = Median(ratios);
  std::printf("cat of the 2 GB file (warm)                  median %8.1f ms\n", Median(catMs));
  std::printf(
      "overview of the 2 GB file complete           median %8.1f ms, %.2f x its cat (limit 1.30)\n",
      Median(overviewMs), ratio);
  std::printf(
      "first page drawn after the selection         median %8.1f ms (limit 16), of it %.1f ms "
      "on a processor\n",
      Median(firstPageMs), Median(firstPageCpuMs));
  std::printf("thumb drag while the overview computes       median %8.1f pages/s (limit >= 60)\n",
              Median(pagesPerSecond));
  std::ifstream loadavg("/proc/loadavg");
  std::string load;
  std::getline(loadavg, load);
  std::printf("load while measuring (1, 5, 15 minutes)      %s\n", load.c_str());
  const bool ok = ratio <= 1.3 && Median(firstPageMs) < 16 && Median(pagesPerSecond) >= 60;
  return ok ? 0 : 1;
}
