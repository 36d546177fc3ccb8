// Device information lines.
#include "recorder/device_info.h"

namespace recorder {

// Formats the capabilities of an input device as tab-aligned lines of text, with its format mask
// spelled out bit by bit: 5 gives "1010 0000 0000 0000 ".
std::string FormatBits(std::uint32_t value) {
  if (value > 32767) return {};
  std::string text;
  for (int bit = 0; bit < 16; ++bit) {
    text += (value >> bit) & 1 ? '1' : '0';
    if (bit % 4 == 3) text += ' ';
  }
  return text;
}

std::vector<std::string> DeviceInfoLines(const sound::WaveCaps& caps) {
  // The driver version holds its major number above the low byte and its minor number in it:
  // 0x0105 reads "V 1.5".
  return {"Name:\t\t" + caps.szPname,
          "Hersteller-ID: \t" + std::to_string(caps.wMid),
          "Product-ID:   \t" + std::to_string(caps.wPid),
          "Driver:\t\tV " + std::to_string(caps.vDriverVersion >> 8) + "." +
              std::to_string(caps.vDriverVersion & 0xFF),
          "Formate: \t" + FormatBits(caps.dwFormats),
          "Kanäle:  \t\t" + std::to_string(caps.wChannels)};
}

}  // namespace recorder
