// Large wave files for the benchmarks, made once and kept between runs.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

// The folder that holds the files; drive C: of the benchmarks points at it.
std::string BenchFolder();

// A file of about `sampleBytes` of sample data with `chunks` chunks in all ("fmt ",
// "data" and small Broadcast Wave and LIST chunks around the data). Returns its name on
// drive C:. The samples are a quiet lead-in, a tone and a quiet tail; 16-bit files are
// plain PCM, 24-bit ones WAVE_FORMAT_EXTENSIBLE, as field recorders write them.
std::string MakeWaveFile(std::uint16_t channels, std::uint64_t sampleBytes, int chunks,
                         std::uint16_t bits = 16);

}  // namespace bench
