// The recorder's device routines: device names and texts, the buffer rings, opening and
// closing the input and the output, and the two device callbacks.
#pragma once

#include <string>

#include "recorder/rec_state.h"

std::string WRinDeviceName(int index);
std::string WRoutDeviceName(int index);
std::string WRerrorText(int code);

// 0, or 121 when a header or block cannot be allocated.
template <class Device>
int WRallocBuffers(WAVEDEVICE<Device>& device);
template <class Device>
void WRfreeBuffers(WAVEDEVICE<Device>& device);

// Queues the input buffer at InPos; the device's code.
int WRaddBuffer();

int WRopenWaveIn();
int WRopenWaveOut();
int WRcloseWaveIn();
int WRcloseWaveOut();

void WRwaveInProc(sound::WaveMessage message, sound::WaveHeader* header);
void WRwaveOutProc(sound::WaveMessage message, sound::WaveHeader* header);
