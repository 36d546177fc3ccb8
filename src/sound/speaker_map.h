// Where the channels of a WAVE file belong: libpulse's channel map of a file, so that the
// server places each channel on its speaker and mixes down what the output lacks.
#pragma once

#include <pulse/channelmap.h>

#include <cstdint>

namespace sound {

// The speakers of WAVE_FORMAT_EXTENSIBLE's channel mask, in the order of its bits, for
// the first channels; channels beyond the mask's bits are auxiliary. Without a mask (0),
// the WAVE order of the speakers (front left, front right, centre, LFE, back left, back
// right, ...). False for a channel count the server does not take.
bool SpeakerMapOf(unsigned channels, std::uint32_t channelMask, pa_channel_map& map);

}  // namespace sound
