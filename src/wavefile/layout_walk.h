// The layout of a RIFF WAVE file: its 12-byte header, the walk over its chunks (pad bytes,
// lengths that run past the end) and the "fmt " content. The reader and the player both
// take a file's layout from here, so a file reads alike wherever it is opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "wavefile/little_endian.h"
#include "wavefile/rwave.h"

namespace wavefile {

// Where the walk reads from: a file, or an image in memory.
class LayoutBytes {
 public:
  virtual ~LayoutBytes() = default;
  virtual std::uint64_t Size() const = 0;
  // Reads up to `count` bytes at `offset`; fewer at the end or on a read error.
  virtual std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) = 0;
};

inline constexpr std::uint64_t kRiffHeaderBytes = 12;
inline constexpr std::uint64_t kChunkHeaderBytes = 8;
// "fmt " content shorter than this lacks the block align.
inline constexpr std::uint64_t kMinFormatBytes = 14;

struct RiffHeader {
  std::uint32_t id = 0;           // "RIFF" in a wave file
  std::uint32_t form = 0;         // "WAVE" in a wave file
  std::uint64_t declaredEnd = 0;  // where the RIFF length says the file ends
  bool IsWave() const { return id == kIdRiff && form == kIdWave; }
};

// One chunk as the walk found it. Offsets and lengths are 64-bit, whatever the header
// field's width.
struct ChunkPlace {
  std::uint32_t id = 0;
  std::uint64_t contentAt = 0;  // file offset of the first content byte
  std::uint64_t declared = 0;   // the length its header states
  std::uint64_t present = 0;    // of that, the bytes before the end of the file
  bool IsCut() const { return present < declared; }
};

// Walks the chunks behind the RIFF header, one header read each (nine bytes after odd
// content, to tell a pad byte from a writer that left it out).
class ChunkWalk {
 public:
  explicit ChunkWalk(LayoutBytes& bytes) : bytes_(bytes), fileSize_(bytes.Size()) {}

  // The first 12 bytes; nothing when the file is shorter or they cannot be read.
  std::optional<RiffHeader> ReadRiffHeader();
  // The next chunk; nothing at the end of the file, or when its header cannot be read
  // (Failed() then). A chunk that runs past the end is the last one.
  std::optional<ChunkPlace> Next();
  bool Failed() const { return failed_; }

 private:
  LayoutBytes& bytes_;
  std::uint64_t fileSize_;
  std::uint64_t next_ = kRiffHeaderBytes;
  bool afterOddContent_ = false;
  bool failed_ = false;
};

struct FormatChunk {
  WAVEFORMATEX hdr;  // fields beyond a shorter content read 0
  // The cbSize bytes after the first 18, as far as the chunk holds them.
  std::vector<unsigned char> extension;
  bool whole = false;  // every byte of the above could be read
};

// Reads the "fmt " content of `chunk`: at most 18 + cbSize bytes, never past the chunk's
// present bytes.
FormatChunk ReadFormatChunk(LayoutBytes& bytes, const ChunkPlace& chunk);

}  // namespace wavefile
