// The sound card's wave-in / wave-out devices, listed by Qt Multimedia and opened as
// libpulse streams: an input hands its buffers back, and an output reports its blocks done,
// through the callback on libpulse's loop thread.
// On PipeWire (0.3.65, through pipewire-pulse) the server runs at 48000 Hz unless told
// otherwise: a device opened at 44100 Hz is resampled by the server, so its samples are
// not the ones that were fed in; at the server's own rate they are.
// What the server loses before the input, every client of it loses alike. On a busy
// machine PipeWire's graph now and then runs a cycle late: its timer (the null sink's, in a
// real-time thread) woke 5 to 60 ms late, and the PulseAudio service's streams up to
// 130 ms late, in 39 of 1416 cycles at a load of 10. Each time one cycle of the signal
// played into the input (1024 or 2048 frames at 48000 Hz) became silence or went missing,
// at the same place in a parec of the feed sink's monitor and in a parec of the input. Of
// ten minute-long takes at a load of 9 to 12, nine held as many breaks each as a parec of
// the input beside them (0 to 28), in the tenth both broke throughout; on PulseAudio 9 of
// 10 takes at the same load lost nothing.
#pragma once

#include "sound/wave_device.h"

namespace sound {

// The program's device system: listed by Qt Multimedia, opened through libpulse; lives as
// long as the program.
WaveDeviceSystem& PulseWaveDevices();

}  // namespace sound
