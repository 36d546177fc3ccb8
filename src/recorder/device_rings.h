// The recorder's buffer rings: the headers and blocks of each device, queueing the input
// buffer at InPos, and sending one block to the output. The device routines and the data
// handler both build on these; nothing here calls either of them.
#pragma once

#include <atomic>
#include <cstdint>

#include "recorder/rec_state.h"

namespace recorder {

// Monitor blocks dropped because the output still held the block they would replace.
extern std::atomic<std::uint32_t> MonitorBlocksDropped;

}  // namespace recorder

// 0, or 121 when a header or block cannot be allocated. Blocks start silent.
template <class Device>
int WRallocBuffers(WAVEDEVICE<Device>& device);
template <class Device>
void WRfreeBuffers(WAVEDEVICE<Device>& device);

// Queues the input buffer at InPos; the device's code. On success InPos moves on and
// InQueued counts it.
int WRaddBuffer();

// Sends input block `block` to the output at OutPos; the device's code (the caller
// ignores it).
int WRmonitorBuffer(int block);
