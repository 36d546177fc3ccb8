// The recorder's device routines: device names and texts, opening and closing the input
// and the output, and the two device callbacks.
#pragma once

#include <string>

#include "recorder/rec_state.h"

std::string WRinDeviceName(int index);
std::string WRoutDeviceName(int index);
std::string WRerrorText(int code);

int WRopenWaveIn();
int WRopenWaveOut();
int WRcloseWaveIn();
int WRcloseWaveOut();

void WRwaveInProc(sound::WaveMessage message, sound::WaveHeader* header);
void WRwaveOutProc(sound::WaveMessage message, sound::WaveHeader* header);
