// The data handler: one pass per input buffer the device hands back, on a worker thread
// of its own that the device callback wakes, in the order the buffers came back.
#pragma once

#include <atomic>
#include <cstdint>

#include "sound/wave_device.h"

namespace recorder {

// Monitor blocks dropped because the output still held the block they would replace.
extern std::atomic<std::uint32_t> MonitorBlocksDropped;

// The worker; the input's opening starts it and its closing ends it.
void StartDataHandler();
void StopDataHandler();
// Called by the input callback for every returned buffer.
void QueueDataPass(sound::WaveHeader* returned);
// With the recorder lock held: passes for buffers that came back but were not handled
// yet, run now (the closing input calls this after its reset).
void RunQueuedPassesLocked();
// Waits until every returned buffer has had its pass.
void WaitForDataHandler();

// How long the worker's passes took since the input opened (lock waits included).
struct PassTimes {
  std::uint64_t passes = 0;
  double averageMicroseconds = 0;
  double longestMicroseconds = 0;
};
PassTimes DataHandlerPassTimes();

}  // namespace recorder

// One pass; the recorder lock is held.
void WRdataHandler();
// Sends input block `block` to the output; the device's code (the caller ignores it).
int WRmonitorBuffer(int block);
