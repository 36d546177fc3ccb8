// libFuzzer target: any file image through ReadWaveFile and ReloadWaveData, the chain it
// reads through the rewriting of a cut-out file's chunks, and the completeness test.

#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "wavefile/complete_check.h"
#include "wavefile/cut_chain.h"
#include "wavefile/debug_mode.h"
#include "wavefile/reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzRecord record;
  DebugMode = size > 0 && (data[0] & 1);
  ReadFuzzImage(data, size, record);
  RWave& W = record.W;
  const int viewWidth = 600;
  const int pages =
      W.Hdr.nBlockAlign ? static_cast<int>(W.DataBlockSize / W.Hdr.nBlockAlign / viewWidth) : 0;
  ReloadWaveData(W, pages, viewWidth);

  // Cut points taken from the file itself, so that they meet its cue points.
  const std::uint32_t frames = W.Hdr.nBlockAlign ? W.DataBlockSize / W.Hdr.nBlockAlign : 0;
  const std::uint32_t first = size > 1 ? data[size - 1] * 97u % (frames + 1) : 0;
  CutChain cut(W.ChunkChain, first, frames - first);
  for (pChunk c = cut.Chain(); c; c = c->Prev) {
    volatile unsigned char sink = 0;
    for (std::uint32_t k = 0; k < c->Size; ++k) sink = sink + c->Data[k];
  }
  ReadsAsCompleteWaveFile(W.FileName);
  return 0;
}
