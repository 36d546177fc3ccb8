// The format of one channel of a multichannel file, written as a mono file of its own.
#pragma once

#include <vector>

#include "wavefile/rwave.h"
#include "wavefile/sample_coding.h"

namespace wavefile {

struct MonoFormat {
  WAVEFORMATEX hdr;
  std::vector<unsigned char> extension;  // empty unless hdr is extensible
};

// Channel `channel` (from 1) of a source of this format and coding: the same coding and
// valid bits in one channel. An extensible source gives the plain format where that says
// the same (integer PCM of 8 or 16 bits, float, each with every bit valid); otherwise the
// extensible format, its channel mask narrowed to the channel's own speaker: the
// channel-th lowest bit of the source's mask, none when the mask names fewer channels.
MonoFormat MonoFormatOf(const WAVEFORMATEX& hdr, const std::vector<unsigned char>& extension,
                        const SampleCoding& coding, unsigned channel);

}  // namespace wavefile
