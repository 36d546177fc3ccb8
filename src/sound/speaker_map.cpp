// WAVE speaker bits to libpulse positions.
#include "sound/speaker_map.h"

#include <array>

namespace sound {
namespace {

// Bit n of the channel mask names this speaker (SPEAKER_FRONT_LEFT = bit 0, ...).
constexpr std::array<pa_channel_position_t, 18> kSpeakerOfBit = {
    PA_CHANNEL_POSITION_FRONT_LEFT,
    PA_CHANNEL_POSITION_FRONT_RIGHT,
    PA_CHANNEL_POSITION_FRONT_CENTER,
    PA_CHANNEL_POSITION_LFE,
    PA_CHANNEL_POSITION_REAR_LEFT,
    PA_CHANNEL_POSITION_REAR_RIGHT,
    PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER,
    PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER,
    PA_CHANNEL_POSITION_REAR_CENTER,
    PA_CHANNEL_POSITION_SIDE_LEFT,
    PA_CHANNEL_POSITION_SIDE_RIGHT,
    PA_CHANNEL_POSITION_TOP_CENTER,
    PA_CHANNEL_POSITION_TOP_FRONT_LEFT,
    PA_CHANNEL_POSITION_TOP_FRONT_CENTER,
    PA_CHANNEL_POSITION_TOP_FRONT_RIGHT,
    PA_CHANNEL_POSITION_TOP_REAR_LEFT,
    PA_CHANNEL_POSITION_TOP_REAR_CENTER,
    PA_CHANNEL_POSITION_TOP_REAR_RIGHT,
};

}  // namespace

bool SpeakerMapOf(unsigned channels, std::uint32_t channelMask, pa_channel_map& map) {
  if (channels == 0 || channels > PA_CHANNELS_MAX) return false;
  if (channelMask == 0) return pa_channel_map_init_extend(&map, channels, PA_CHANNEL_MAP_WAVEEX);
  pa_channel_map_init(&map);
  map.channels = static_cast<std::uint8_t>(channels);
  unsigned next = 0;
  for (unsigned bit = 0; bit < kSpeakerOfBit.size() && next < channels; ++bit)
    if (channelMask & (1u << bit)) map.map[next++] = kSpeakerOfBit[bit];
  // Bits above the named speakers (the reserved ones, SPEAKER_ALL) name no place.
  for (unsigned aux = 0; next < channels; ++aux)
    map.map[next++] = static_cast<pa_channel_position_t>(PA_CHANNEL_POSITION_AUX0 + aux);
  return pa_channel_map_valid(&map) != 0;
}

}  // namespace sound
