// Refusing edits of files without a known format.
#include "wavefile/format_check.h"

#include "platform/message_sink.h"
#include "wavefile/sample_coding.h"

using namespace wavefile;

namespace {

// One sample of every channel in each frame, in whole bytes.
bool FramesOfWholeSamples(const WAVEFORMATEX& hdr) {
  return hdr.wBitsPerSample >= 8 &&
         hdr.nBlockAlign == std::uint32_t{hdr.nChannels} * ((hdr.wBitsPerSample + 7u) / 8u);
}

}  // namespace

std::optional<std::string> FormatFault(const RWave& W) {
  const WAVEFORMATEX& hdr = W.Hdr;
  const auto invalid = [](const std::string& what) {
    return "ihr Format ist ungültig (" + what + ")";
  };
  if (hdr.nChannels == 0) return invalid("0 Kanäle");
  if (hdr.nBlockAlign == 0) return invalid("Blockgröße 0");
  const std::optional<SampleCoding> coding = SampleCodingOf(hdr, W.FmtExtension);
  if (coding && coding->kind != SampleKind::Float && hdr.wBitsPerSample < 8)
    return invalid(std::to_string(hdr.wBitsPerSample) + " Bit je Sample");
  if (coding && !FramesOfWholeSamples(hdr))
    return invalid("Blockgröße " + std::to_string(hdr.nBlockAlign) + " bei " +
                   std::to_string(hdr.nChannels) + " Kanälen zu " +
                   std::to_string(hdr.wBitsPerSample) + " Bit");
  // Content never starts at offset 0: the reader leaves it there when it found no "data".
  if (W.DataOffset == 0) return "sie hat keinen \"data\"-Chunk";
  return std::nullopt;
}

bool RefuseUnknownFormat(const RWave& W) {
  // The reader starts every file from a zeroed format, so tag 0 is what a missing
  // "fmt " chunk leaves; a file written from it would claim a format nobody can read.
  if (W.Hdr.wFormatTag == 0) {
    platform::Messages().ShowMessage("Das Format der Datei  \"" + W.FileName +
                                     "\"  ist unbekannt (kein gültiger \"fmt \"-Chunk):\r"
                                     "sie wird nicht bearbeitet.");
    return true;
  }
  const std::optional<std::string> fault = FormatFault(W);
  if (!fault) return false;
  platform::Messages().ShowMessage("Die Datei  \"" + W.FileName + "\"  wird nicht bearbeitet:\r" +
                                   *fault + ".");
  return true;
}

bool NeedsFactChunk(const WAVEFORMATEX& hdr, const std::vector<unsigned char>& extension) {
  return !IsPcmFormat(hdr, extension) && FramesOfWholeSamples(hdr);
}
