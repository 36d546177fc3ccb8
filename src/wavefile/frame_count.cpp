// Frame counts by the coding's rule.
#include "wavefile/frame_count.h"

#include "wavefile/little_endian.h"
#include "wavefile/sample_coding.h"

namespace wavefile {

namespace {

constexpr std::uint16_t kALaw = 6;
constexpr std::uint16_t kMuLaw = 7;

bool OneFramePerBlock(const WAVEFORMATEX& hdr, const std::vector<unsigned char>& extension) {
  if (SampleCodingOf(hdr, extension)) return true;
  std::uint16_t tag = hdr.wFormatTag;
  // An extensible format's sub-format GUID begins with the tag it stands for.
  if (tag == WAVE_FORMAT_EXTENSIBLE && extension.size() >= 22) tag = GetU16(extension.data() + 6);
  return tag == kALaw || tag == kMuLaw;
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
