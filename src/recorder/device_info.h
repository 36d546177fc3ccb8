// The device information the recorder window lists for the chosen input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sound/wave_device.h"

namespace recorder {

// The 16 lowest bits, lowest first, a space after every fourth; empty above 32767.
std::string FormatBits(std::uint32_t value);
// Name, maker and product numbers, driver version, format bits and channels.
std::vector<std::string> DeviceInfoLines(const sound::WaveCaps& caps);

}  // namespace recorder
