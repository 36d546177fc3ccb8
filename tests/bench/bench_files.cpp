// Writes the benchmark files with plain POSIX calls, so their making is not what we time.
#include "bench/bench_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace bench {

namespace {

// Builds a wave file's header and small chunks in memory, then writes them around samples
// generated block by block. The bytes go to a ".part" file that is renamed at the end, so an
// interrupted run leaves nothing under the final name. A file already there under that name is
// reused, and failures to create or write one are thrown.
void Put16(std::string& s, std::uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}

void Put32(std::string& s, std::uint32_t v) {
  Put16(s, static_cast<std::uint16_t>(v & 0xFFFF));
  Put16(s, static_cast<std::uint16_t>(v >> 16));
}

// The size leaves out the 8 bytes of id and length. No pad byte is added, so the content must have
// an even length.
std::string ChunkBytes(const std::string& id, const std::string& content) {
  std::string s = id;
  Put32(s, static_cast<std::uint32_t>(content.size()));
  return s + content;
}

void WriteAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w <= 0) throw std::runtime_error("cannot write benchmark file");
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

}  // namespace

std::string BenchFolder() {
  const char* dir = std::getenv("SONIVUE_BENCH_DIR");
  return dir && *dir ? dir : "/tmp/sonivue-bench";
}

std::string MakeWaveFile(std::uint16_t channels, std::uint64_t sampleBytes, int chunks,
                         std::uint16_t bits) {
  const std::uint32_t sampleWidth = bits / 8u;
  const std::uint32_t frameBytes = sampleWidth * channels;
  // Keeps whole frames only. With 6 channels of 16 bits a frame is 12 bytes, so 64 MiB loses 4
  // bytes, and the name, which rounds down, says 63MiB.
  sampleBytes -= sampleBytes % frameBytes;
  const std::string name = "bench-" + std::to_string(channels) + "ch-" +
                           (bits == 16 ? "" : std::to_string(bits) + "bit-") +
                           std::to_string(sampleBytes >> 20) + "MiB-" + std::to_string(chunks) +
                           ".wav";
  const std::string path = BenchFolder() + "/" + name;
  ::mkdir(BenchFolder().c_str(), 0755);
  struct stat st;
  // Only the name is checked, so after a change to the contents made below, old files must be
  // deleted by hand.
  if (::stat(path.c_str(), &st) == 0) return name;

  std::string fmt;
  Put16(fmt, bits == 16 ? 1 : 0xFFFE);
  Put16(fmt, channels);
  Put32(fmt, 48000);
  Put32(fmt, 48000 * frameBytes);
  Put16(fmt, static_cast<std::uint16_t>(frameBytes));
  Put16(fmt, bits);
  if (bits != 16) {
    Put16(fmt, 22);
    Put16(fmt, bits);
    Put32(fmt, channels == 8 ? 0x63F : 0);  // 7.1
    // The length is given because the bytes include zeros, at which a plain literal would be cut
    // off.
    fmt += std::string("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);
  }
  // For 50 chunks this is 48: "bext" and 23 "LIST" go before the data, 24 "junk" after it. The
  // total comes out right from 4 chunks up.
  const int others = chunks - 2;  // besides "fmt " and "data"
  std::string before = ChunkBytes("fmt ", fmt) + ChunkBytes("bext", std::string(602, 'b'));
  for (int i = 1; i < others / 2; ++i)
    before += ChunkBytes("LIST", "INFOICMT" + std::string(12, 'x'));
  std::string after;
  for (int i = others / 2; i < others; ++i) after += ChunkBytes("junk", std::string(200, 'j'));
  std::string head = "RIFF";
  // 4 is for "WAVE" and 8 for the data chunk's own header. The field has 32 bits, so the file must
  // stay below 4 GiB.
  Put32(head, static_cast<std::uint32_t>(4 + before.size() + 8 + sampleBytes + after.size()));
  head += "WAVE" + before + "data";
  Put32(head, static_cast<std::uint32_t>(sampleBytes));

  const std::string temp = path + ".part";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + temp);
  WriteAll(fd, head.data(), head.size());
  // Silence for the first and last tenth, a loud tone in between.
  std::vector<char> block(std::size_t{1} << 21);
  const std::uint64_t frames = sampleBytes / frameBytes;
  std::uint64_t frame = 0;
  while (frame < frames) {
    const std::uint64_t count = std::min<std::uint64_t>(block.size() / frameBytes, frames - frame);
    char* p = block.data();
    for (std::uint64_t i = 0; i < count; ++i, ++frame) {
      const bool loud = frame > frames / 10 && frame < frames - frames / 10;
      // The tone in the top 16 bits; wider samples get a little noise below them.
      const auto value = static_cast<std::int32_t>(loud ? 12000 * std::sin(frame * 0.0627) : 0) *
                         (1 << (bits - 16));
      // At most 250, so in a 24-bit sample it stays within the lowest byte, below the tone.
      const std::int32_t low = loud && bits > 16 ? static_cast<std::int32_t>(frame % 251) : 0;
      // Each channel gets the same value, lowest byte first.
      for (std::uint16_t c = 0; c < channels; ++c)
        for (std::uint32_t b = 0; b < sampleWidth; ++b)
          *p++ = static_cast<char>(static_cast<std::uint32_t>(value + low) >> (8 * b));
    }
    WriteAll(fd, block.data(), count * frameBytes);
  }
  WriteAll(fd, after.data(), after.size());
  ::close(fd);
  ::rename(temp.c_str(), path.c_str());
  return name;
}

}  // namespace bench
