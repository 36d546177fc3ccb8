// Writes a generated archive for the batch figures of scripts/bench:
//   archive_files broadcast FOLDER COUNT   Broadcast Wave files with bext, cue and LIST
//   archive_files quiet FOLDER COUNT BYTES  16-bit stereo files of about BYTES with quiet ends
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Low byte first, as RIFF numbers are stored: 48000 is 0xBB80 and becomes 80 BB. The braces list
// the two characters, so a zero byte stays in the string.
std::string U16(std::uint16_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

std::string U32(std::uint32_t v) {
  return U16(static_cast<std::uint16_t>(v)) + U16(static_cast<std::uint16_t>(v >> 16));
}

// The length field counts the content without the fill byte that keeps the next chunk on an even
// offset. The "Anfang" label has 4 + 6 + 1 = 11 bytes: the field says 11 and the chunk takes 8 +
// 11 + 1 = 20.
std::string Chunk(const std::string& id, std::string content) {
  std::string chunk = id + U32(static_cast<std::uint32_t>(content.size())) + content;
  if (content.size() % 2) chunk += '\0';
  return chunk;
}

std::string Fmt() {
  return Chunk("fmt ", U16(1) + U16(2) + U32(48000) + U32(192000) + U16(4) + U16(16));
}

// A sine at a tenth of full scale, silent before `quietFrames` and after the last as many.
std::string Samples(std::uint32_t frames, std::uint32_t quietFrames) {
  std::string data;
  data.reserve(frames * 4);
  for (std::uint32_t i = 0; i < frames; ++i) {
    // With 100 frames and 10 quiet ones, frames 0 to 9 and 90 to 99 are silent. With 0 neither
    // test holds for a frame, so the whole length sounds.
    const bool quiet = i < quietFrames || i + quietFrames >= frames;
    const auto v = quiet ? 0 : static_cast<std::int16_t>(3000 * std::sin(i * 0.0576));
    data += U16(static_cast<std::uint16_t>(v)) + U16(static_cast<std::uint16_t>(v));
  }
  return data;
}

std::string Riff(const std::string& chunks) {
  // The length leaves out "RIFF" and itself but counts the 4 bytes of "WAVE".
  return "RIFF" + U32(static_cast<std::uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

std::string BroadcastFile(int n, const std::string& samples) {
  std::string bext = "Archiv Band " + std::to_string(n) + ", Seite A";
  // bext fields have fixed widths, so each text is filled with zeros: 256 bytes here, then 8 + 24
  // and 10 + 22 for the two of 32.
  bext.resize(256, '\0');
  bext += std::string("Funkhaus") + std::string(24, '\0');
  bext += "REF-" + std::to_string(100000 + n) + std::string(22, '\0');
  bext +=
      "2024-05-06"
      "10:11:12";
  // The time reference is 64 bits wide, low half first; file n starts n seconds after midnight.
  bext += U32(48000u * static_cast<std::uint32_t>(n)) + U32(0) + U16(1);
  // The fields so far end at byte 348; the coding history has to start at 602.
  bext.resize(602, '\0');
  bext += "A=PCM,F=48000,W=16,M=stereo\r\n";
  std::string cue = U32(2);
  for (std::uint32_t id = 1; id <= 2; ++id)
    cue += U32(id) + U32(id * 1000) + "data" + U32(0) + U32(0) + U32(id * 1000);
  std::string adtl = "adtl" + Chunk("labl", U32(1) + "Anfang" + '\0') +
                     Chunk("labl", U32(2) + "Refrain" + '\0') +
                     Chunk("note", U32(2) + "laut" + '\0');
  std::string info = "INFO" + Chunk("INAM", "Titel " + std::to_string(n) + '\0') +
                     Chunk("IART", std::string("Chor") + '\0');
  return Riff(Fmt() + Chunk("bext", bext) + Chunk("cue ", cue) + Chunk("LIST", adtl) +
              Chunk("LIST", info) + Chunk("data", samples));
}

// Replaces a file already at `path`. If it can't be opened, the stream is in a failed state, write
// does nothing and the result is false.
bool Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "broadcast") {
    const std::string samples = Samples(4800, 0);  // 0.1 s
    for (int n = 1; n <= std::atoi(args[2].c_str()); ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "/take%05d.wav", n);
      if (!Write(args[1] + name, BroadcastFile(n, samples))) return 1;
    }
    return 0;
  }
  if (args.size() == 4 && args[0] == "quiet") {
    const auto frames = static_cast<std::uint32_t>(std::atoll(args[3].c_str()) / 4);
    // BYTES counts only sample data: 6,000,000 gives 1,500,000 frames, the first and last 150,000
    // of them silent, and a file 44 bytes longer. One image serves for every copy.
    const std::string file = Riff(Fmt() + Chunk("data", Samples(frames, frames / 10)));
    for (int n = 1; n <= std::atoi(args[2].c_str()); ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "/reel%03d.wav", n);
      if (!Write(args[1] + name, file)) return 1;
    }
    return 0;
  }
  std::fputs("archive_files broadcast FOLDER COUNT | quiet FOLDER COUNT BYTES\n", stderr);
  return 2;
}
