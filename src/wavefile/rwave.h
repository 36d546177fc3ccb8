// RWave, the in-memory record of one wave file, and RChunk, an element of its chunk chain.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/bin_file.h"
#include "platform/file_ops.h"
#include "wavefile/chunk_place.h"
#include "wavefile/layout_note.h"

inline constexpr std::uint16_t WAVE_FORMAT_PCM = 1;
inline constexpr std::uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;
inline constexpr std::size_t kWaveFormatExBytes = 18;

// The format header, laid out in the file as the 18 bytes of WAVEFORMATEX.
struct WAVEFORMATEX {
  std::uint16_t wFormatTag = 0;
  std::uint16_t nChannels = 0;
  std::uint32_t nSamplesPerSec = 0;
  std::uint32_t nAvgBytesPerSec = 0;
  std::uint16_t nBlockAlign = 0;
  std::uint16_t wBitsPerSample = 0;
  std::uint16_t cbSize = 0;
};

WAVEFORMATEX DecodeWaveFormat(const unsigned char (&bytes)[kWaveFormatExBytes]);

struct RChunk;
using pChunk = RChunk*;

struct RChunk {
  std::uint32_t ID = 0;
  unsigned char* Data = nullptr;  // exactly Size bytes, owned by the chain
  std::uint32_t Size = 0;
  pChunk Prev = nullptr;
  pChunk Next = nullptr;
  // Where the content stands in the file it was read from, and the length its header
  // states; 0 for a chunk made in memory. What writes into that file in place goes there.
  std::uint64_t ContentAt = 0;
  std::uint64_t Stated = 0;
};

using ChunkLineList = std::vector<std::string>;

// A chunk whose stated length runs past the end of the file. It stays out of the chain, so
// that no file written from the record carries it on; the properties report shows it.
struct RCutChunk {
  std::uint32_t ID = 0;
  std::uint64_t Size = 0;              // as its header (or "ds64") states it
  std::vector<unsigned char> Present;  // its content up to the end of the file
};

// One entry of the "ds64" table: the 64-bit length of a chunk other than "data".
struct RDs64Entry {
  std::uint32_t ID = 0;
  std::uint64_t Size = 0;
  bool operator==(const RDs64Entry&) const = default;
};

// The "ds64" chunk of an RF64 or BW64 file: the lengths its 32-bit fields cannot hold. It
// stays out of the chain: every file written from the record states its own lengths.
struct RDs64 {
  std::uint32_t Size = 0;  // its content length as the header states it
  bool Whole = false;      // the file holds the 28 bytes before the table
  std::uint64_t RiffSize = 0;
  std::uint64_t DataSize = 0;
  std::uint64_t SampleCount = 0;
  std::uint32_t TableLength = 0;  // entries as stated
  std::vector<RDs64Entry> Table;  // the entries the file holds wholly
};

struct RWave {
  RWave() = default;
  ~RWave();  // frees the chunk chain
  RWave(const RWave&) = delete;
  RWave& operator=(const RWave&) = delete;

  std::string FileName;
  platform::BinFile f;
  std::uint64_t FileSize = 0;
  // Size and modification time of the file when the reader opened it: an edit that finds
  // them changed reads the file again instead of writing the old picture of it.
  std::optional<platform::FileStamp> ReadStamp;
  WAVEFORMATEX Hdr;
  // The cbSize bytes after the first 18 of "fmt ": an extensible format is only valid
  // with them, so they travel with Hdr into every file written from this record.
  std::vector<unsigned char> FmtExtension;
  unsigned char* DataBuffer = nullptr;  // owned by whoever owns the record
  std::uint32_t DataBufferSize = 0;
  pChunk ChunkChain = nullptr;  // the LAST element
  ChunkLineList* ChunkLines = nullptr;
  std::uint32_t ChunkCount = 0;
  std::uint32_t CuePointCount = 0;
  // File positions and lengths are 64-bit: RF64 files run past 4 GiB.
  std::uint64_t DataOffset = 0;
  std::uint64_t DataBlockSize = 0;
  // The first "fmt " and "data" chunks, where the file has them: they say what the samples
  // are and hold them.
  std::optional<wavefile::ChunkPlace> FormatPlace;
  std::optional<wavefile::ChunkPlace> DataPlace;
  // Every chunk the walk found, in file order ("ds64" aside: Ds64 holds it), also those
  // the chain leaves out and those behind where the read stopped.
  std::vector<wavefile::ChunkPlace> ChunkPlaces;
  bool RiffHeaderRead = false;     // the file holds a whole RIFF header (and "ds64")
  bool ChunkHeaderUnread = false;  // the walk ended at a chunk header it could not read
  std::uint64_t ScrollMax = 0;
  bool ReadAborted = false;
  bool IsPCM = true;
  std::optional<RCutChunk> CutChunk;
  std::uint32_t RiffId = 0;  // "RIFF", "RF64" or "BW64"
  std::optional<RDs64> Ds64;
  // What the reader found wrong with the file's layout and read past without a box, in
  // file order.
  std::vector<wavefile::LayoutNote> LayoutNotes;
};
