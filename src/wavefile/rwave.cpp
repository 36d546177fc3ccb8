// The record's lifetime and the decoding of its format header.
#include "wavefile/rwave.h"

#include "wavefile/chunk_chain.h"
#include "wavefile/little_endian.h"

using namespace wavefile;

// ChunkChain points at the last element, so that is the end DestroyChunkChain starts from.
// DataBuffer is not freed here: it belongs to whoever owns the record.
RWave::~RWave() {
  DestroyChunkChain(ChunkChain);
}

WAVEFORMATEX DecodeWaveFormat(const unsigned char (&b)[kWaveFormatExBytes]) {
  WAVEFORMATEX h;
  h.wFormatTag = GetU16(b);
  h.nChannels = GetU16(b + 2);
  h.nSamplesPerSec = GetU32(b + 4);
  h.nAvgBytesPerSec = GetU32(b + 8);
  h.nBlockAlign = GetU16(b + 12);
  h.wBitsPerSample = GetU16(b + 14);
  h.cbSize = GetU16(b + 16);
  return h;
}
