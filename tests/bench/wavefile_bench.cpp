// Benchmarks of the wave file engine on large files (run by scripts/bench).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <vector>

#include "bench/bench_files.h"
#include "platform/drive_map.h"
#include "platform/message_sink.h"
#include "wavefile/reader.h"

namespace {

void UseBenchDrive() {
  platform::InstallTestDrives(
      {{'C', bench::BenchFolder(), platform::DriveType::Fixed, "", "", false}});
}

double PeakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Reads a file with 50 chunks whose sample data is state.range(0) MiB.
void BM_ReadWaveFile(benchmark::State& state) {
  UseBenchDrive();
  const std::string name =
      bench::MakeWaveFile(2, static_cast<std::uint64_t>(state.range(0)) << 20, 50);
  std::vector<unsigned char> buffer(4096);
  std::vector<std::string> lines;
  RWave W;
  W.DataBuffer = buffer.data();
  W.DataBufferSize = 4096;
  W.ChunkLines = &lines;
  W.FileName = "C:\\" + name;
  for (auto _ : state) {
    if (ReadWaveFile(W) != 0 || W.ChunkCount != 48) state.SkipWithError("read failed");
  }
  state.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(BM_ReadWaveFile)->Arg(64)->Arg(1024)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
