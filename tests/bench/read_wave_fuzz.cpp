// libFuzzer target: any file image through ReadWaveFile and ReloadWaveData, the chain it
// reads through the rewriting of a cut-out (or one channel's) file's chunks, the completeness test,
// the player's reading of the same image, and the saving of a description into the file.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "fuzz_input.h"
#include "sound/wave_source.h"
#include "wavefile/bext_description.h"
#include "wavefile/complete_check.h"
#include "wavefile/cut_chain.h"
#include "wavefile/debug_mode.h"
#include "wavefile/format_check.h"
#include "wavefile/little_endian.h"
#include "wavefile/not_taken.h"
#include "wavefile/reader.h"

namespace {

std::string FileBytes(const std::string& native) {
  std::ifstream in(native, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Saves a description taken from the input's end into the file the record was read from (a
// copy of the input): only the 256 bytes of the field may change, and only where the record
// placed a "bext" chunk that holds one; read again, the file has the new description.
void SaveDescription(RWave& W, const std::uint8_t* data, std::size_t size) {
  std::uint64_t fieldAt = 0;
  for (pChunk c = W.ChunkChain; c; c = c->Prev)
    if (c->ID == wavefile::kIdBext && c->Size >= wavefile::kBextDescriptionBytes)
      fieldAt = c->ContentAt;  // walked backwards: the first one stays
  // Up to two bytes more than the field holds, so that a text too long is met too.
  const std::size_t wanted = size > 3 ? data[size - 3] + (data[size - 4] & 3) : 0;
  const std::size_t length = std::min(size, wanted);
  const std::string text(reinterpret_cast<const char*>(data + size - length), length);
  const std::string before(reinterpret_cast<const char*>(data), size);
  const wavefile::BextWriteOutcome outcome = wavefile::WriteBextDescription(W, text);
  std::string after = FileBytes(FuzzNativePath());
  if (outcome.result != wavefile::BextWriteResult::Written) {
    if (after != before) __builtin_trap();
    return;
  }
  if (fieldAt == 0 || text.size() > wavefile::kBextDescriptionBytes ||
      after.size() != before.size() || fieldAt + wavefile::kBextDescriptionBytes > size)
    __builtin_trap();
  std::string field = text;
  field.resize(wavefile::kBextDescriptionBytes, '\0');
  if (after.compare(fieldAt, field.size(), field) != 0) __builtin_trap();
  after.replace(fieldAt, field.size(), before, fieldAt, field.size());
  if (after != before) __builtin_trap();
  // The field's first byte may be what tells a pad byte from a missing one: where the file
  // reads otherwise now, the chunk may stand elsewhere.
  if (ReadWaveFile(W) != 0) return;
  for (pChunk c = W.ChunkChain; c; c = c->Prev)
    if (c->ID == wavefile::kIdBext && c->ContentAt == fieldAt &&
        wavefile::BextDescriptionText(c->Data, c->Size) != text.substr(0, text.find('\0')))
      __builtin_trap();
}

}  // namespace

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
  SaveDescription(W, data, size);
  return 0;
}
