// Writing wave files in the engine's layout: every chunk padded to an even length, as
// other readers expect, and "fmt " in its 16-byte form for PCM.
#include "wavefile/writer.h"

#include <algorithm>
#include <cstring>

#include "platform/io_status.h"
#include "wavefile/chunk_chain.h"
#include "wavefile/io_check.h"
#include "wavefile/little_endian.h"

using namespace wavefile;

namespace {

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

}  // namespace

std::uint32_t WFheaderBytes(const WAVEFORMATEX& Hdr, const std::vector<unsigned char>& extension) {
  const std::uint32_t fmtSize = FmtBytes(Hdr, extension);
  return 20 + fmtSize + (fmtSize & 1);
}

int WFwriteHeader(platform::BinFile& f, const WAVEFORMATEX& Hdr,
                  const std::vector<unsigned char>& extension) {
  const std::size_t extensionSize = ExtensionBytes(Hdr, extension);
  const std::uint32_t fmtSize = FmtBytes(Hdr, extension);
  const std::uint32_t fmtPad = fmtSize & 1;

  std::vector<unsigned char> block(WFheaderBytes(Hdr, extension), 0);
  unsigned char* p = block.data();
  PutU32(p, kIdRiff);
  // As long as a file without chunks and samples, minus 8; fixed when the file is closed.
  PutU32(p + 4, 4 + 8 + fmtSize + fmtPad + 8);
  PutU32(p + 8, kIdWave);
  PutU32(p + 12, kIdFmt);
  PutU32(p + 16, fmtSize);
  PutU16(p + 20, Hdr.wFormatTag);
  PutU16(p + 22, Hdr.nChannels);
  PutU32(p + 24, Hdr.nSamplesPerSec);
  PutU32(p + 28, Hdr.nSamplesPerSec * Hdr.nBlockAlign);
  PutU16(p + 32, Hdr.nBlockAlign);
  PutU16(p + 34, Hdr.wBitsPerSample);
  if (fmtSize > 16) {
    PutU16(p + 36, static_cast<std::uint16_t>(extensionSize));
    std::copy_n(extension.begin(), extensionSize, p + 38);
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

bool WFcloseFileOld(platform::BinFile& f, std::uint32_t dataSize) {
  const char* const where = "function WFcloseFileOld";
  // Where a 16-byte "fmt " and the "data" header that follows it put the two lengths.
  constexpr std::uint32_t kRiffLengthAt = 4;
  constexpr std::uint32_t kDataLengthAt = 40;
  constexpr std::uint32_t kHeaderBytes = kDataLengthAt + 4;
  unsigned char u32[4];
  f.Seek(kRiffLengthAt);
  CheckIO(where, "seek");
  PutU32(u32, dataSize + (kHeaderBytes - 8));
  f.Write(u32, 4);
  CheckIO(where, "BlockWrite");
  f.Seek(kDataLengthAt);
  CheckIO(where, "seek");
  PutU32(u32, dataSize);
  f.Write(u32, 4);
  CheckIO(where, "BlockWrite");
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
    const int rc = WFwriteCHUNK(f, chunk);
    if (result == 0) result = rc;
  }
  return result;
}

int WFcloseFile(platform::BinFile& f, std::uint32_t DataBlockSize) {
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
  unsigned char u32[4];
  PutU32(u32, static_cast<std::uint32_t>(length - 8));
  f.Write(u32, 4);
  if (const int rc = CheckIO(where, "BlockWrite d, SizeOf( d)")) return rc;
  f.Seek(12);
  if (const int rc = CheckIO(where, "seek Data 2")) return rc;
  f.Read(u32, 4);
  if (const int rc = CheckIO(where, "BlockRead")) return rc;
  while (GetU32(u32) != kIdData) {
    f.Read(u32, 4);
    if (const int rc = CheckIO(where, "BlockRead offset")) return rc;
    const std::uint32_t chunkSize = GetU32(u32);
    f.Seek(f.Position() + chunkSize + (chunkSize & 1));
    if (const int rc = CheckIO(where, "seek Data 3")) return rc;
    f.Read(u32, 4);
    if (const int rc = CheckIO(where, "BlockRead chunk")) return rc;
  }
  PutU32(u32, DataBlockSize);
  f.Write(u32, 4);
  if (const int rc = CheckIO(where, "BlockWrite DataBlockSize")) return rc;
  f.Close();
  return CheckIO(where, "closeFile");
}
