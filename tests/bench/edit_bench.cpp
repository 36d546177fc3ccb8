// Benchmarks of the edits on large files, each timed against `cp` of the same file in the
// same run (warm page cache); the ratio is what matters. All three edits work on the same
// six-channel 16-bit file, the kind that extraction is for; extraction also on a 24-bit
// eight-channel file, as field recorders write them, strip and split on a 24-bit stereo
// one.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "platform/drive_map.h"
#include "wavefile/extract.h"
#include "wavefile/reader.h"
#include "wavefile/split.h"
#include "wavefile/strip_silence.h"

namespace {

std::string Native(const std::string& name) {
  return bench::BenchFolder() + "/" + name;
}

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor seconds, user and system, of this thread or of the waited-for children.
double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Wall and processor seconds of `work`, the latter of this thread and of the children
// it waited for: on a machine shared with other work the wall clock also counts the
// waits for a processor, the processor seconds do not.
struct Timing {
  double wall = 0;
  double cpu = 0;
};
Timing Time(const std::function<void()>& work) {
  const double self = CpuSeconds(RUSAGE_THREAD);
  const double children = CpuSeconds(RUSAGE_CHILDREN);
  const double wall = Seconds(work);
  return {wall, CpuSeconds(RUSAGE_THREAD) - self + CpuSeconds(RUSAGE_CHILDREN) - children};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void Shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) std::abort();
}

// Times `edit` on a fresh copy of a generated file, and `cp` of that file, alternately.
void RunAgainstCp(benchmark::State& state, std::uint16_t channels,
                  const std::function<int(RWave&)>& edit, std::uint16_t bits = 16) {
  platform::InstallTestDrives(
      {{'C', bench::BenchFolder(), platform::DriveType::Fixed, "", "", false}});
  const std::string source =
      bench::MakeWaveFile(channels, static_cast<std::uint64_t>(state.range(0)) << 20, 50, bits);
  const std::string work = "work.wav";
  std::vector<double> cpTimes;
  std::vector<double> editTimes;
  std::vector<double> cpCpu;
  std::vector<double> editCpu;
  std::vector<unsigned char> buffer(4096);
  // One round: a fresh copy of the source to edit, then `cp` and the edit, each timed.
  const std::string folder = "'" + bench::BenchFolder() + "'";
  const auto round = [&](Timing& cpTiming, Timing& editTiming) {
    Shell("rm -f " + folder + "/work.wav " + folder + "/work_OLD.wav");
    Shell("cp '" + Native(source) + "' '" + Native(work) + "'");
    // Memory for each timed run to write into, given back just before it runs (see
    // below): a strip's output has no files of the round before to take the place of, and
    // cp gets as much, so that neither writes into memory given back long ago.
    Shell("cp '" + Native(source) + "' '" + Native("spare.wav") + "'");
    Shell("cp '" + Native(source) + "' '" + Native("spare-cp.wav") + "'");
    // Both timed runs start with the page cache warm and no dirty pages waiting, so
    // neither pays for the other's write-back.
    Shell("cat '" + Native(source) + "' > /dev/null && sync");
    // Each timed run writes into the memory that its own files of the round before give
    // back just before it: in this virtual machine, memory that was given back a while
    // ago costs several times as much to write again, and would fall to whichever runs
    // later.
    Shell("rm -f '" + Native("cp-copy.wav") + "' '" + Native("spare-cp.wav") + "'");
    cpTiming = Time([&] { Shell("cp '" + Native(source) + "' '" + Native("cp-copy.wav") + "'"); });
    Shell("sync");
    Shell("rm -f " + folder + "/work[0-9].wav " + folder + "/work_[0-9].wav " + folder +
          "/spare.wav");
    RWave W;
    W.DataBuffer = buffer.data();
    W.DataBufferSize = 4096;
    W.FileName = "C:\\" + work;
    int rc = ReadWaveFile(W);
    if (rc == 0) editTiming = Time([&] { rc = edit(W); });
    return rc == 0;
  };
  // An untimed first round, which leaves the files whose memory the timed rounds reuse.
  Timing cp;
  Timing edited;
  if (!round(cp, edited)) state.SkipWithError("edit failed");
  for (auto _ : state) {
    if (!round(cp, edited)) state.SkipWithError("edit failed");
    state.SetIterationTime(edited.wall);
    cpTimes.push_back(cp.wall);
    editTimes.push_back(edited.wall);
    cpCpu.push_back(cp.cpu);
    editCpu.push_back(edited.cpu);
  }
  Shell("rm -f '" + bench::BenchFolder() + "'/work*.wav '" + Native("cp-copy.wav") + "' '" +
        Native("spare.wav") + "'");
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Medians: write-back of other files makes single runs on a disk wander a lot.
  state.counters["cp_median_s"] = Median(cpTimes);
  state.counters["edit_median_s"] = Median(editTimes);
  state.counters["ratio_to_cp"] = Median(editTimes) / Median(cpTimes);
  state.counters["cpu_ratio_to_cp"] = Median(editCpu) / Median(cpCpu);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (state.range(0) << 20));
}

constexpr std::uint16_t kChannels = 6;

void BM_StripSilence(benchmark::State& state) {
  RunAgainstCp(state, kChannels, [](RWave& W) { return StripSilence(W, 24); });
}

void BM_SplitWaveFile(benchmark::State& state) {
  RunAgainstCp(state, kChannels, [](RWave& W) {
    return SplitWaveFile(W, static_cast<std::uint32_t>(W.DataBlockSize / W.Hdr.nBlockAlign / 2));
  });
}

void BM_ExtractToMono(benchmark::State& state) {
  RunAgainstCp(state, kChannels, [](RWave& W) { return WFextractClosedMultichannelFileToMono(W); });
}

void BM_ExtractToMono24Bit8Channels(benchmark::State& state) {
  RunAgainstCp(
      state, 8, [](RWave& W) { return WFextractClosedMultichannelFileToMono(W); }, 24);
}

// 24-bit stereo: the silence before the tone is not a whole number of pages, so the copy
// runs at page speed only when the output's samples start at the same place in a page.
void BM_StripSilence24BitStereo(benchmark::State& state) {
  RunAgainstCp(
      state, 2, [](RWave& W) { return StripSilence(W, 24); }, 24);
}

void BM_SplitWaveFile24BitStereo(benchmark::State& state) {
  RunAgainstCp(
      state, 2,
      [](RWave& W) {
        return SplitWaveFile(
            W, static_cast<std::uint32_t>(W.DataBlockSize / W.Hdr.nBlockAlign / 2 + 1));
      },
      24);
}

BENCHMARK(BM_StripSilence)
    ->Arg(64)
    ->Arg(1024)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitWaveFile)
    ->Arg(64)
    ->Arg(1024)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractToMono)
    ->Arg(64)
    ->Arg(1024)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_StripSilence24BitStereo)
    ->Arg(1024)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitWaveFile24BitStereo)
    ->Arg(1024)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractToMono24Bit8Channels)
    ->Arg(1024)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
