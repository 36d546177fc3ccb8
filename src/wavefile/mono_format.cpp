// Mono formats of extracted channels.
#include "wavefile/mono_format.h"

#include "wavefile/little_endian.h"

namespace wavefile {

namespace {

bool PlainSaysTheSame(const SampleCoding& coding) {
  if (coding.validBits != 8 * coding.bytes) return false;
  // Plain PCM stops at 16 bits: readers take wider plain PCM for a broken file or guess.
  return coding.kind == SampleKind::Float || coding.bytes <= 2;
}

}  // namespace

MonoFormat MonoFormatOf(const WAVEFORMATEX& hdr, const std::vector<unsigned char>& extension,
                        const SampleCoding& coding, unsigned channel) {
  MonoFormat mono{hdr, {}};
  mono.hdr.nChannels = 1;
  mono.hdr.nBlockAlign = coding.bytes;
  mono.hdr.cbSize = 0;
  if (!coding.extensible) return mono;
  if (PlainSaysTheSame(coding)) {
    mono.hdr.wFormatTag =
        coding.kind == SampleKind::Float ? WAVE_FORMAT_IEEE_FLOAT : WAVE_FORMAT_PCM;
    return mono;
  }
  mono.extension = extension;
  const std::uint32_t mask = GetU32(extension.data() + 2);
  std::uint32_t speaker = 0;
  unsigned seen = 0;
  for (unsigned bit = 0; bit < 32 && speaker == 0; ++bit) {
    if ((mask >> bit) & 1u && ++seen == channel) speaker = 1u << bit;
  }
  PutU32(mono.extension.data() + 2, speaker);
  mono.hdr.cbSize = static_cast<std::uint16_t>(mono.extension.size());
  return mono;
}

}  // namespace wavefile
