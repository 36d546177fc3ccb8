// The wave file reader: fills an RWave from the file named by its FileName.
#pragma once

#include <cstdint>

#include "wavefile/rwave.h"

// 0 when read, -1 for a corrupt chunk or an exception, otherwise an I/O status code.
int ReadWaveFile(RWave& W);
// The chunk walk from offset 12 on; expects W.f open.
int ReadWaveChunks(RWave& W);
// Appends a copy of the chunk whose content starts at the file position. Always 0.
int AddChunk(RWave& W, std::uint32_t ID, std::uint32_t Size, std::uint64_t NextPos);
// Lets go of the file: the record then describes no file at all (name, chain, lines,
// format, sizes).
void ForgetWaveFile(RWave& W);
// Refills DataBuffer from page `ScrollPos` of a view `ViewWidth` frames wide.
int ReloadWaveData(RWave& W, std::int64_t ScrollPos, int ViewWidth);
