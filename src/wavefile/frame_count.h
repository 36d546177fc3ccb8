// How many frames the samples of a file hold, by the rule of its coding.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "wavefile/rwave.h"

namespace wavefile {

// Integer PCM, float, A-law and µ-law hold one frame in each block: the block align counts
// them. ADPCM, GSM and the other codings pack many frames into a block, as many as their
// "fact" chunk says (`factSamples`, the chunk's first value); without it nothing tells.
std::optional<std::uint64_t> DataFrames(const WAVEFORMATEX& hdr,
                                        const std::vector<unsigned char>& extension,
                                        std::uint64_t dataBytes,
                                        std::optional<std::uint32_t> factSamples);

}  // namespace wavefile
