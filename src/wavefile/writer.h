// The wave file writer: header, copied chunks, empty "data" header, and the length fix-up.
// Every file starts as plain RIFF with a "JUNK" chunk right behind "WAVE" that holds the
// room of a "ds64" chunk; a file that outgrows 32-bit lengths becomes RF64 in place when it
// is closed.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/bin_file.h"
#include "wavefile/rwave.h"

// The content of a "ds64" chunk without a table: RIFF, data and sample counts of 64 bits
// each, and the table's length.
inline constexpr std::uint32_t kDs64Bytes = 28;
// The page within which the kernel copies whole blocks.
inline constexpr std::uint32_t kCopyPageBytes = 4096;
// The kernel copies between files through a pipe of 16 pages: only where source and target
// stand at the same offset within such a run does each piece fill whole pages of the target
// in one go, and a large copy runs as fast as `cp` (a copy aligned on the page alone takes
// about a third longer). Worth the up to 64 KiB of room from copies of kCopyRunFromBytes on,
// where that is at most a thousandth of the samples.
inline constexpr std::uint32_t kCopyRunBytes = 64 * 1024;
inline constexpr std::uint64_t kCopyRunFromBytes = std::uint64_t{64} << 20;

// The RIFF header, a "JUNK" chunk of `junkBytes` (at least kDs64Bytes, even) and "fmt ":
// 16 bytes for PCM; for every other format 18 bytes, then for an extensible one its
// extension (cbSize 0 for the rest). 0 or the write's status code.
int WFwriteHeader(platform::BinFile& f, const WAVEFORMATEX& Hdr,
                  const std::vector<unsigned char>& extension = {},
                  std::uint32_t junkBytes = kDs64Bytes);
// How many bytes WFwriteHeader writes: where the chain begins.
std::uint32_t WFheaderBytes(const WAVEFORMATEX& Hdr,
                            const std::vector<unsigned char>& extension = {},
                            std::uint32_t junkBytes = kDs64Bytes);
// How many bytes WFwriteCHUNKchain writes for `chain`.
std::uint64_t WFchainBytes(pChunk chain);
// The "JUNK" length that lets the sample data of a file with this format and `chain`
// start at the same offset within a page as the byte at `sourceOffset` of the file it is
// copied from, so that the kernel moves whole pages; for a copy of `copyBytes` of
// kCopyRunFromBytes or more, at the same offset within kCopyRunBytes. kDs64Bytes and more;
// where no even length can do it (an odd source offset), kDs64Bytes.
std::uint32_t WFalignedJunkBytes(const WAVEFORMATEX& Hdr,
                                 const std::vector<unsigned char>& extension, pChunk chain,
                                 std::uint64_t sourceOffset, std::uint64_t copyBytes = 0);
int WFwriteDataCHUNKempty(platform::BinFile& f);
// Closes a file begun with a 16-byte "fmt " and an empty "data" header right behind it
// (80 bytes, as a recording is), `dataSize` sample bytes after them: writes its RIFF and
// "data" lengths (and "ds64" past 32 bits) where that layout has them, without reading
// the file, and closes it. Every failed step shows its box; the file is closed all the
// same. Always true.
bool WFcloseFileOld(platform::BinFile& f, std::uint64_t dataSize, std::uint16_t blockAlign);
// -1 for a nil chunk, otherwise 0 or the status code of its first failed write.
int WFwriteCHUNK(platform::BinFile& f, pChunk chunk);
// Writes the whole chain from its first element; -1 for nil, else the first failure's code.
// Filler ("JUNK") and a source's "ds64" are not carried on: each file has its own.
int WFwriteCHUNKchain(platform::BinFile& f, pChunk chain);
// Fixes the RIFF and "data" lengths and closes the file; 0 or the failing step's code.
// A file whose lengths need more than 32 bits becomes RF64: its first "JUNK" turns into
// "ds64" with the 64-bit lengths, and the 32-bit fields read 0xFFFFFFFF.
int WFcloseFile(platform::BinFile& f, std::uint64_t DataBlockSize);
