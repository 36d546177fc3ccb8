// The one record of the selected file, with the sample page and the chunk lines it keeps
// for the life of the program; every window that works on "the file" works on this one.
#pragma once

#include <cstdint>

#include "wavefile/rwave.h"

// The size of the sample page the waveform view draws from.
inline constexpr std::uint32_t kWaveDisplayBufferSize = 4096;

// Created on first use with its 4096-byte buffer and an empty line list.
RWave& GlobalWave();
