// Frame counts by the coding's rule.
#include "wavefile/frame_count.h"

#include "wavefile/sample_coding.h"

namespace wavefile {

namespace {

bool OneFramePerBlock(const WAVEFORMATEX& hdr, const std::vector<unsigned char>& extension) {
  if (SampleCodingOf(hdr, extension)) return true;
  // G.711 codes one sample per byte whatever the bits per sample say, and under any
  // sub-format GUID that begins with its tag.
  const std::uint16_t tag = NamedCodingOf(hdr, extension).tag;
  return tag == WAVE_FORMAT_ALAW || tag == WAVE_FORMAT_MULAW;
}

}  // namespace

std::optional<std::uint64_t> DataFrames(const WAVEFORMATEX& hdr,
                                        const std::vector<unsigned char>& extension,
                                        std::uint64_t dataBytes,
                                        std::optional<std::uint32_t> factSamples) {
  if (OneFramePerBlock(hdr, extension))
    return hdr.nBlockAlign == 0 ? std::nullopt
                                : std::optional<std::uint64_t>(dataBytes / hdr.nBlockAlign);
  return factSamples;
}

}  // namespace wavefile
