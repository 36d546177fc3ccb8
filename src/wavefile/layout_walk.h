// The layout of a RIFF WAVE file: its 12-byte header (with the "ds64" chunk of an RF64 or
// BW64 file), the walk over its chunks (pad bytes, lengths that run past the end, lengths
// kept in "ds64") and the "fmt " content. The reader and the player both take a file's
// layout from here, so a file reads alike wherever it is opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "wavefile/chunk_place.h"
#include "wavefile/layout_note.h"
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
// A 32-bit length field of this value leaves the length to "ds64" (or, in a plain RIFF
// file's "data" chunk, to the end of the file).
inline constexpr std::uint32_t kLengthElsewhere = 0xFFFFFFFF;
// RIFF, data and sample counts and the table's length, before the table.
inline constexpr std::uint64_t kDs64FixedBytes = 28;
inline constexpr std::uint64_t kDs64EntryBytes = 12;

struct RiffHeader {
  std::uint32_t id = 0;           // "RIFF", "RF64" or "BW64" in a wave file
  std::uint32_t form = 0;         // "WAVE" in a wave file
  std::uint64_t declaredEnd = 0;  // where the RIFF length says the file ends
  std::optional<RDs64> ds64;      // of an RF64/BW64 file, as far as the file holds it
  bool IsWave() const { return (id == kIdRiff || Is64()) && form == kIdWave; }
  bool Is64() const { return id == kIdRf64 || id == kIdBw64; }
};

// Walks the chunks behind the RIFF header, one header read each (nine bytes after odd
// content, to tell a pad byte from a writer that left it out). A header whose ID is not four
// printable characters ends the walk: what follows is one region of bytes that form no
// chunk (the zeros a pre-allocated recording leaves behind its end, or any other junk), so
// that no run of junk is taken for millions of chunks.
class ChunkWalk {
 public:
  explicit ChunkWalk(LayoutBytes& bytes) : bytes_(bytes), fileSize_(bytes.Size()) {}

  // The first 12 bytes, and "ds64" behind them in an RF64/BW64 file; nothing when the
  // file is shorter or they cannot be read. The walk then goes on behind "ds64".
  std::optional<RiffHeader> ReadRiffHeader();
  // The next chunk; nothing at the end of the file or of its chunks, or when its header
  // cannot be read (Failed() then), or when its length is nowhere to be found. A chunk that
  // runs past the end is the last one.
  std::optional<ChunkPlace> Next();
  bool Failed() const { return failed_; }
  // What did not add up since the last call, in file order; what concerns the end of the
  // file comes with the call of Next() that ends the walk.
  std::vector<LayoutNote> TakeNotes() { return std::exchange(notes_, {}); }

 private:
  std::optional<RDs64> ReadDs64(std::uint64_t at);
  bool LengthFromDs64(ChunkPlace& chunk);
  bool SamplesFollow(std::uint64_t at);
  void NoteTrailingBytes(std::uint64_t at, const unsigned char* first, std::size_t count);
  void End(std::uint64_t chunksEnd);

  LayoutBytes& bytes_;
  std::uint64_t fileSize_;
  std::uint64_t next_ = kRiffHeaderBytes;
  bool afterOddContent_ = false;
  std::uint32_t lastId_ = 0;  // of the chunk before next_
  bool failed_ = false;
  bool ended_ = false;
  std::optional<std::uint64_t> declaredEnd_;  // of the RIFF header
  bool lengthUnknown_ = false;  // a chunk was taken to the end or cut: the RIFF length is moot
  bool dataSeen_ = false;
  std::optional<std::uint64_t> trailingAt_;
  bool is64_ = false;
  std::optional<RDs64> ds64_;
  std::vector<bool> entryUsed_;
  std::vector<LayoutNote> notes_;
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
