// The speakers a file's channels go to: its channel mask's, or the WAVE order.
#include "sound/speaker_map.h"

#include <gtest/gtest.h>

#include <vector>

namespace sound {
namespace {

// Runs SpeakerMapOf over a table of channel counts and masks and compares the filled PulseAudio
// map with the expected positions, channel by channel. The lowest set bit places the first
// channel, the next set bit the second, so 0x33 (bits 0, 1, 4 and 5) gives front left, front
// right, rear left, rear right. A case that lists no speakers expects the call to return false.
TEST(SpeakerMap, TheMaskPlacesTheChannelsInTheOrderOfItsBits) {
  struct Case {
    const char* name;
    unsigned channels;
    std::uint32_t mask;
    std::vector<pa_channel_position_t> speakers;  // empty: refused
  };
  using P = pa_channel_position_t;
  // A set bit that names a speaker uses up one channel. 0x4 | 0x20000 has two such bits for four
  // channels, so channels 3 and 4 become AUX0 and AUX1; 0x3F has six for two channels, so the
  // lowest two count.
  const Case cases[] = {
      {"quadraphonic",
       4,
       0x33,
       {PA_CHANNEL_POSITION_FRONT_LEFT, PA_CHANNEL_POSITION_FRONT_RIGHT,
        PA_CHANNEL_POSITION_REAR_LEFT, PA_CHANNEL_POSITION_REAR_RIGHT}},
      {"5.1 with side speakers",
       6,
       0x60F,
       {PA_CHANNEL_POSITION_FRONT_LEFT, PA_CHANNEL_POSITION_FRONT_RIGHT,
        PA_CHANNEL_POSITION_FRONT_CENTER, PA_CHANNEL_POSITION_LFE, PA_CHANNEL_POSITION_SIDE_LEFT,
        PA_CHANNEL_POSITION_SIDE_RIGHT}},
      {"no mask: the WAVE order",
       6,
       0,
       {PA_CHANNEL_POSITION_FRONT_LEFT, PA_CHANNEL_POSITION_FRONT_RIGHT,
        PA_CHANNEL_POSITION_FRONT_CENTER, PA_CHANNEL_POSITION_LFE, PA_CHANNEL_POSITION_REAR_LEFT,
        PA_CHANNEL_POSITION_REAR_RIGHT}},
      {"channels beyond the mask are auxiliary",
       4,
       0x4 | 0x20000,
       {PA_CHANNEL_POSITION_FRONT_CENTER, PA_CHANNEL_POSITION_TOP_REAR_RIGHT,
        PA_CHANNEL_POSITION_AUX0, PA_CHANNEL_POSITION_AUX1}},
      {"bits beyond the channels are left over",
       2,
       0x3F,
       {PA_CHANNEL_POSITION_FRONT_LEFT, PA_CHANNEL_POSITION_FRONT_RIGHT}},
      {"reserved bits name no speaker",
       2,
       0x80000001u,
       {PA_CHANNEL_POSITION_FRONT_LEFT, PA_CHANNEL_POSITION_AUX0}},
      {"no channels", 0, 0x3, {}},
      {"more than the server takes", PA_CHANNELS_MAX + 1, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pa_channel_map map;
    // An assertion, because the map starts without values and its entries mean something only
    // after a successful call.
    ASSERT_EQ(SpeakerMapOf(c.channels, c.mask, map), !c.speakers.empty());
    if (c.speakers.empty()) continue;
    ASSERT_EQ(map.channels, c.channels);
    for (unsigned ch = 0; ch < c.channels; ++ch)
      EXPECT_EQ(P(map.map[ch]), c.speakers[ch]) << "channel " << ch + 1;
  }
}

}  // namespace
}  // namespace sound
