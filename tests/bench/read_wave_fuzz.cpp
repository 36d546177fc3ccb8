// libFuzzer target: any file image through ReadWaveFile and ReloadWaveData, the chain it
// reads through the rewriting of a cut-out (or one channel's) file's chunks, the completeness test,
// and the player's reading of the same image.

#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_input.h"
#include "sound/wave_source.h"
#include "wavefile/complete_check.h"
#include "wavefile/cut_chain.h"
#include "wavefile/debug_mode.h"
#include "wavefile/format_check.h"
#include "wavefile/not_taken.h"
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
  // As a split part or stripped file, and as the mono file of one channel.
  const std::optional<unsigned> channel =
      W.Hdr.nChannels > 0 && size > 2 && (data[size - 2] & 1)
          ? std::optional<unsigned>(data[size - 2] % W.Hdr.nChannels)
          : std::nullopt;
  CutChain cut(W.ChunkChain, first, frames - first,
               {W.Hdr.nChannels, channel, NeedsFactChunk(W.Hdr, W.FmtExtension)});
  for (pChunk c = cut.Chain(); c; c = c->Prev) {
    volatile unsigned char sink = 0;
    for (std::uint32_t k = 0; k < c->Size; ++k) sink = sink + c->Data[k];
  }
  NotTakenItems(cut.Notes(), true);
  ReadsAsCompleteWaveFile(W.FileName);

  std::string error;
  const auto source = sound::WaveSource::FromImage({data, data + size}, error);
  if (source) {
    // Samples the player would read must lie inside the image.
    const sound::WaveLayout& layout = source->Layout();
    if (layout.dataOffset > size || layout.dataBytes > size - layout.dataOffset) __builtin_trap();
    std::uint8_t frame[64];
    source->ReadData(layout.dataBytes > 0 ? layout.dataBytes - 1 : 0, frame, sizeof frame);
  }
  return 0;
}
