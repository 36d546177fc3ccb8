// The wave file writer: header, copied chunks, empty "data" header, and the length fix-up.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/bin_file.h"
#include "wavefile/rwave.h"

// The RIFF header and "fmt ": 16 bytes for PCM; for every other format 18 bytes, then
// for an extensible one its extension (cbSize 0 for the rest). 0 or the write's status code.
int WFwriteHeader(platform::BinFile& f, const WAVEFORMATEX& Hdr,
                  const std::vector<unsigned char>& extension = {});
// How many bytes WFwriteHeader writes: where the chain begins.
std::uint32_t WFheaderBytes(const WAVEFORMATEX& Hdr,
                            const std::vector<unsigned char>& extension = {});
int WFwriteDataCHUNKempty(platform::BinFile& f);
// Closes a file begun with a 16-byte "fmt " header and an empty "data" header right
// behind it (44 bytes, as a recording is), `dataSize` sample bytes after them: writes its
// RIFF and "data" lengths where that layout has them, without reading the file, and
// closes it. Every failed step shows its box; the file is closed all the same. Always
// true.
bool WFcloseFileOld(platform::BinFile& f, std::uint32_t dataSize);
// -1 for a nil chunk, otherwise 0 or the status code of its first failed write.
int WFwriteCHUNK(platform::BinFile& f, pChunk chunk);
// Writes the whole chain from its first element; -1 for nil, else the first failure's code.
int WFwriteCHUNKchain(platform::BinFile& f, pChunk chain);
// Fixes the RIFF and "data" lengths and closes the file; 0 or the failing step's code.
int WFcloseFile(platform::BinFile& f, std::uint32_t DataBlockSize);
