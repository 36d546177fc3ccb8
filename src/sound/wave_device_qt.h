// The sound card's wave-in / wave-out devices through Qt Multimedia: each open device runs
// on a worker thread of its own, whose event loop drives the audio source or sink and
// hands buffers back through the callback.
// On PipeWire (0.3.65, through pipewire-pulse) the server runs at 48000 Hz unless told
// otherwise: a device opened at 44100 Hz is resampled by the server, so its samples are
// not the ones that were fed in; at the server's own rate they are. What the server loses
// before the input, every client of it loses alike: the breaks of a recording on PipeWire
// showed, break for break, in a parec of the same source too, and in the monitor of the
// sink that fed it; PipeWire's graph now and then misses a cycle there (silence of one
// quantum), PulseAudio never did in the same runs.
#pragma once

#include "sound/wave_device.h"

namespace sound {

// The program's device system; lives as long as the program.
WaveDeviceSystem& QtWaveDevices();

}  // namespace sound
