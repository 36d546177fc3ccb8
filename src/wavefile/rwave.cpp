// The record's lifetime and the decoding of its format header.
#include "wavefile/rwave.h"

#include <algorithm>

#include "wavefile/chunk_chain.h"
#include "wavefile/little_endian.h"

using namespace wavefile;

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

bool IsPcmFormat(const WAVEFORMATEX& hdr, const std::vector<unsigned char>& extension) {
  if (hdr.wFormatTag == WAVE_FORMAT_PCM) return true;
  if (hdr.wFormatTag != WAVE_FORMAT_EXTENSIBLE || extension.size() < 22) return false;
  // KSDATAFORMAT_SUBTYPE_PCM: {00000001-0000-0010-8000-00AA00389B71}, after the valid
  // bits (2 bytes) and the channel mask (4 bytes).
  static const unsigned char kPcmGuid[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                             0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  return std::equal(kPcmGuid, kPcmGuid + 16, extension.begin() + 6);
}
