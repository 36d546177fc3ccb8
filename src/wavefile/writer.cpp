// Writing wave files in the engine's layout: every chunk padded to an even length, as
// other readers expect, and "fmt " in its 16-byte form for PCM.
#include "wavefile/writer.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/io_status.h"
#include "wavefile/byte_sources.h"
#include "wavefile/chunk_chain.h"
#include "wavefile/io_check.h"
#include "wavefile/layout_walk.h"
#include "wavefile/little_endian.h"

using namespace wavefile;

namespace {

constexpr std::uint32_t kIdJunk = FourCC("JUNK");
// What a 32-bit length reads when "ds64" holds the true one.
constexpr std::uint32_t kLengthInDs64 = 0xFFFFFFFF;

std::size_t ExtensionBytes(const WAVEFORMATEX& Hdr, const std::vector<unsigned char>& extension) {
  // Only an extensible format needs its extension.
  if (Hdr.wFormatTag != WAVE_FORMAT_EXTENSIBLE) return 0;
  return std::min<std::size_t>(extension.size(), 0xFFFF);
}

std::uint32_t FmtBytes(const WAVEFORMATEX& Hdr, const std::vector<unsigned char>& extension) {
  // PCM in 16 bytes; every other format carries cbSize (0 for float, say), without which
  // sox warns of a missing part of the header.
  return Hdr.wFormatTag == WAVE_FORMAT_PCM
             ? 16
             : static_cast<std::uint32_t>(kWaveFormatExBytes + ExtensionBytes(Hdr, extension));
}

// Each file gets its own room for "ds64"; one carried over from a source would only pile
// up with every edit.
bool CarriedOn(const RChunk& chunk) {
  return chunk.ID != kIdJunk && chunk.ID != kIdDs64;
}

void PutU64(unsigned char* p, std::uint64_t v) {
  PutU32(p, static_cast<std::uint32_t>(v));
  PutU32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

// The content of "ds64" without a table, in `room` bytes (the rest zero).
std::vector<unsigned char> Ds64Content(std::uint32_t room, std::uint64_t riffSize,
                                       std::uint64_t dataSize, std::uint64_t sampleCount) {
  std::vector<unsigned char> content(room, 0);
  PutU64(content.data(), riffSize);
  PutU64(content.data() + 8, dataSize);
  PutU64(content.data() + 16, sampleCount);
  PutU32(content.data() + 24, 0);  // no table of other chunk sizes
  return content;
}

}  // namespace

std::uint32_t WFheaderBytes(const WAVEFORMATEX& Hdr, const std::vector<unsigned char>& extension,
                            std::uint32_t junkBytes) {
  const std::uint32_t fmtSize = FmtBytes(Hdr, extension);
  return 12 + 8 + junkBytes + 8 + fmtSize + (fmtSize & 1);
}

std::uint64_t WFchainBytes(pChunk chain) {
  std::uint64_t bytes = 0;
  for (pChunk c = FirstpChunk(chain); c; c = c->Next)
    if (CarriedOn(*c)) bytes += 8 + std::uint64_t{c->Size} + (c->Size & 1);
  return bytes;
}

std::uint32_t WFalignedJunkBytes(const WAVEFORMATEX& Hdr,
                                 const std::vector<unsigned char>& extension, pChunk chain,
                                 std::uint64_t sourceOffset, std::uint64_t copyBytes) {
  const std::uint64_t unit = copyBytes >= kCopyRunFromBytes ? kCopyRunBytes : kCopyPageBytes;
  const std::uint64_t dataStart = WFheaderBytes(Hdr, extension) + WFchainBytes(chain) + 8;
  const auto extra =
      static_cast<std::uint32_t>((sourceOffset % unit + unit - dataStart % unit) % unit);
  // Chunks take even room; an odd distance cannot be bridged.
  return (extra & 1) ? kDs64Bytes : kDs64Bytes + extra;
}

int WFwriteHeader(platform::BinFile& f, const WAVEFORMATEX& Hdr,
                  const std::vector<unsigned char>& extension, std::uint32_t junkBytes) {
  const std::size_t extensionSize = ExtensionBytes(Hdr, extension);
  const std::uint32_t fmtSize = FmtBytes(Hdr, extension);
  junkBytes = std::max(junkBytes, kDs64Bytes) + (junkBytes & 1);

  std::vector<unsigned char> block(WFheaderBytes(Hdr, extension, junkBytes), 0);
  unsigned char* p = block.data();
  PutU32(p, kIdRiff);
  // As long as a file without chunks and samples, minus 8; fixed when the file is closed.
  PutU32(p + 4, static_cast<std::uint32_t>(block.size() + 8 - 8));
  PutU32(p + 8, kIdWave);
  PutU32(p + 12, kIdJunk);
  PutU32(p + 16, junkBytes);
  p += 20 + junkBytes;
  PutU32(p, kIdFmt);
  PutU32(p + 4, fmtSize);
  PutU16(p + 8, Hdr.wFormatTag);
  PutU16(p + 10, Hdr.nChannels);
  PutU32(p + 12, Hdr.nSamplesPerSec);
  PutU32(p + 16, Hdr.nSamplesPerSec * Hdr.nBlockAlign);
  PutU16(p + 20, Hdr.nBlockAlign);
  PutU16(p + 22, Hdr.wBitsPerSample);
  if (fmtSize > 16) {
    PutU16(p + 24, static_cast<std::uint16_t>(extensionSize));
    std::copy_n(extension.begin(), extensionSize, p + 26);
  }
  f.Write(block.data(), block.size());
  const int rc = platform::IOResult();
  if (rc != 0) ShowIOError("function WFwriteHeader", "BlockWrite", rc);
  return rc;
}

int WFwriteDataCHUNKempty(platform::BinFile& f) {
  unsigned char header[8];
  PutU32(header, kIdData);
  PutU32(header + 4, 0);
  f.Write(header, sizeof header);
  return CheckIO("function WFwriteDataCHUNKempty", "BlockWrite");
}

bool WFcloseFileOld(platform::BinFile& f, std::uint64_t dataSize, std::uint16_t blockAlign) {
  const char* const where = "function WFcloseFileOld";
  // Where a 16-byte "fmt " behind the room for "ds64", and the "data" header that follows
  // it, put the lengths.
  constexpr std::uint32_t kJunkAt = 12;
  constexpr std::uint32_t kDataLengthAt = kJunkAt + 8 + kDs64Bytes + 8 + 16 + 4;
  constexpr std::uint32_t kHeaderBytes = kDataLengthAt + 4;
  const std::uint64_t riffSize = dataSize + (dataSize & 1) + (kHeaderBytes - 8);
  const bool rf64 = riffSize > kLengthInDs64;
  unsigned char u32[8];
  const auto put = [&](std::uint64_t at, std::uint32_t a, std::uint32_t b, std::size_t count) {
    f.Seek(at);
    CheckIO(where, "seek");
    PutU32(u32, a);
    PutU32(u32 + 4, b);
    f.Write(u32, count);
    CheckIO(where, "BlockWrite");
  };
  if (dataSize & 1) put(kHeaderBytes + dataSize, 0, 0, 1);
  if (rf64) {
    put(0, kIdRf64, kLengthInDs64, 8);
    const std::vector<unsigned char> ds64 =
        Ds64Content(kDs64Bytes, riffSize, dataSize, blockAlign == 0 ? 0 : dataSize / blockAlign);
    put(kJunkAt, kIdDs64, kDs64Bytes, 8);
    f.Write(ds64.data(), ds64.size());
    CheckIO(where, "BlockWrite");
    put(kDataLengthAt, kLengthInDs64, 0, 4);
  } else {
    put(4, static_cast<std::uint32_t>(riffSize), 0, 4);
    put(kDataLengthAt, static_cast<std::uint32_t>(dataSize), 0, 4);
  }
  f.Close();
  CheckIO(where, "CloseFile");
  return true;
}

int WFwriteCHUNK(platform::BinFile& f, pChunk chunk) {
  if (!chunk) return -1;
  unsigned char header[8];
  PutU32(header, chunk->ID);
  PutU32(header + 4, chunk->Size);
  f.Write(header, sizeof header);
  // Content behind a failed header would only make the file harder to repair.
  if (const int rc = CheckIO("function WFwriteCHUNK", "BlockWrite 1")) return rc;
  f.Write(chunk->Data, chunk->Size);
  if (chunk->Size & 1) {
    const unsigned char pad = 0;
    f.Write(&pad, 1);
  }
  return CheckIO("function WFwriteCHUNK", "BlockWrite 2");
}

int WFwriteCHUNKchain(platform::BinFile& f, pChunk chain) {
  if (!chain) return -1;
  int result = 0;
  for (pChunk chunk = FirstpChunk(chain); chunk; chunk = chunk->Next) {
    if (!CarriedOn(*chunk)) continue;
    const int rc = WFwriteCHUNK(f, chunk);
    if (result == 0) result = rc;
  }
  return result;
}

int WFcloseFile(platform::BinFile& f, std::uint64_t DataBlockSize) {
  const char* const where = "function WFcloseFile";
  std::uint64_t length = f.Size();
  if (length & 1) {
    // Odd sample data gets its pad byte, so that the RIFF length is even as it must be.
    const unsigned char pad = 0;
    f.Seek(length);
    f.Write(&pad, 1);
    ++length;
  }
  f.Seek(4);
  if (const int rc = CheckIO(where, "seek Data 1")) return rc;
  const std::uint64_t riffSize = length - 8;
  const bool rf64 = riffSize > kLengthInDs64 || DataBlockSize > kLengthInDs64;

  // The walk to "data", noting the room for "ds64" and the frame size on the way.
  std::uint64_t junkAt = 0;
  std::uint32_t junkSize = 0;
  std::uint16_t blockAlign = 0;
  std::optional<std::uint64_t> dataAt;
  BinFileBytes bytes(f, length);
  ChunkWalk walk(bytes);
  if (walk.ReadRiffHeader()) {
    while (const std::optional<ChunkPlace> chunk = walk.Next()) {
      const std::uint64_t headerAt = chunk->contentAt - kChunkHeaderBytes;
      if (chunk->id == kIdData) {
        dataAt = headerAt;
        break;
      }
      if (chunk->id == kIdJunk && junkAt == 0) {
        junkAt = headerAt;
        junkSize = static_cast<std::uint32_t>(chunk->declared);
      }
      if (chunk->id == kIdFmt && chunk->declared >= kMinFormatBytes)
        blockAlign = ReadFormatChunk(bytes, *chunk).hdr.nBlockAlign;
    }
  }
  if (const int rc = CheckIO(where, "BlockRead chunk")) return rc;
  // Without "data" the walk ran into the end of the file, as a read past it.
  if (!dataAt) {
    ShowIOError(where, "BlockRead chunk", platform::kIoShortRead);
    return platform::kIoShortRead;
  }
  const std::uint64_t dataLengthAt = *dataAt + 4;

  unsigned char u32[4];
  const auto writeAt = [&](std::uint64_t position, const unsigned char* bytes, std::size_t count,
                           const char* step) {
    f.Seek(position);
    f.Write(bytes, count);
    return CheckIO(where, step);
  };
  if (rf64) {
    // Only a file that set room aside right behind "WAVE" can become RF64 in place.
    if (junkAt != 12 || junkSize < kDs64Bytes) {
      ShowIOErrorText(where, "ds64", -1,
                      "Die Datei ist größer als 4 GiB, hat aber keinen Platz für die 64-Bit-"
                      "Längen (\"ds64\") am Anfang.");
      return -1;
    }
    unsigned char riff[8];
    PutU32(riff, kIdRf64);
    PutU32(riff + 4, kLengthInDs64);
    if (const int rc = writeAt(0, riff, 8, "BlockWrite d, SizeOf( d)")) return rc;
    std::vector<unsigned char> ds64(8);
    PutU32(ds64.data(), kIdDs64);
    PutU32(ds64.data() + 4, junkSize);
    const std::vector<unsigned char> content = Ds64Content(
        junkSize, riffSize, DataBlockSize, blockAlign == 0 ? 0 : DataBlockSize / blockAlign);
    ds64.insert(ds64.end(), content.begin(), content.end());
    if (const int rc = writeAt(junkAt, ds64.data(), ds64.size(), "BlockWrite ds64")) return rc;
    PutU32(u32, kLengthInDs64);
  } else {
    PutU32(u32, static_cast<std::uint32_t>(riffSize));
    if (const int rc = writeAt(4, u32, 4, "BlockWrite d, SizeOf( d)")) return rc;
    PutU32(u32, static_cast<std::uint32_t>(DataBlockSize));
  }
  if (const int rc = writeAt(dataLengthAt, u32, 4, "BlockWrite DataBlockSize")) return rc;
  f.Close();
  return CheckIO(where, "closeFile");
}
