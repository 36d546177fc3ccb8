// The sound card's wave-in / wave-out devices through Qt Multimedia: each open device runs
// on a worker thread of its own, whose event loop drives the audio source or sink and
// hands buffers back through the callback.
#pragma once

#include "sound/wave_device.h"

namespace sound {

// The program's device system; lives as long as the program.
WaveDeviceSystem& QtWaveDevices();

}  // namespace sound
