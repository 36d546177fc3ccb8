// The buffer rings of the two devices.
#include "recorder/device_rings.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "recorder/recording_format.h"

namespace recorder {

// Manages the memory of the input and output rings and moves blocks through them. WRallocBuffers
// must have filled a ring before WRaddBuffer or WRmonitorBuffer can use it. Input buffers are
// queued at InPos, and a monitored block is copied into the output ring at OutPos, so the two
// devices never share memory. The positions live outside these functions and advance modulo
// kRingSize.
std::atomic<std::uint32_t> MonitorBlocksDropped{0};

}  // namespace recorder

using recorder::kRecordingFormat;
using recorder::kRingSize;

// A failed slot does not end the loop: the others are still allocated and the error is kept in the
// result. WRfreeBuffers copes with the slots left empty.
template <class Device>
int WRallocBuffers(WAVEDEVICE<Device>& device) {
  const std::uint32_t blockBytes = kRecordingFormat.BlockBytes();
  int result = 0;
  for (int i = 0; i < kRingSize; ++i) {
    const auto at = static_cast<std::size_t>(i);
    device.Headers[at].reset(new (std::nothrow) sound::WaveHeader);
    if (!device.Headers[at]) {
      result = recorder::kErrAllocMemory;
      continue;
    }
    device.Buffers[at].reset(new (std::nothrow) std::uint8_t[blockBytes]);
    if (!device.Buffers[at]) {
      result = recorder::kErrAllocMemory;
      continue;
    }
    // Silent blocks: the first pass sends and measures a buffer no device has filled.
    std::fill_n(device.Buffers[at].get(), blockBytes, kRecordingFormat.SilenceByte());
    device.Headers[at]->lpData = device.Buffers[at].get();
    device.Headers[at]->dwBufferLength = blockBytes;
    device.Headers[at]->dwUser = static_cast<std::uintptr_t>(i);
  }
  return result;
}

// The device must have let go of the buffers before this runs, since its headers point into the
// blocks freed here.
template <class Device>
void WRfreeBuffers(WAVEDEVICE<Device>& device) {
  for (auto& block : device.Buffers) block.reset();
  for (auto& header : device.Headers) header.reset();
}

// The template bodies are visible only here, so both device types are instantiated for the other
// users of the header.
template int WRallocBuffers(WAVEDEVICE<sound::WaveInDevice>&);
template int WRallocBuffers(WAVEDEVICE<sound::WaveOutDevice>&);
template void WRfreeBuffers(WAVEDEVICE<sound::WaveInDevice>&);
template void WRfreeBuffers(WAVEDEVICE<sound::WaveOutDevice>&);

int WRaddBuffer() {
  sound::WaveHeader* header = WaveInDev.Headers[InPos].get();
  if (!header || !WaveInDev.Handle) return sound::kMmInvalidHandle;
  header->dwFlags = sound::kWhdrPrepared;
  const int code = WaveInDev.Handle->AddBuffer(header);
  if (code == 0) {
    // InPos and InQueued move together, which keeps InPos minus InQueued, modulo the ring size, at
    // the oldest queued buffer. After a failure neither moves, and the next call tries the same
    // buffer again.
    InPos = static_cast<std::uint8_t>((InPos + 1) % kRingSize);
    ++InQueued;
  }
  return code;
}

int WRmonitorBuffer(int block) {
  sound::WaveHeader* header = WaveOutDev.Headers[OutPos].get();
  std::uint8_t* target = WaveOutDev.Buffers[OutPos].get();
  if (!header || !target || !WaveOutDev.Handle) return sound::kMmInvalidHandle;
  // An output running behind still owns this block: drop one monitor block rather than
  // overwrite one that is playing.
  if (header->dwFlags.load(std::memory_order_acquire) & sound::kWhdrInQueue) {
    // OutPos stays, so the next block tries this same slot again.
    ++recorder::MonitorBlocksDropped;
    return sound::kWaveStillPlaying;
  }
  std::memcpy(target, WaveInDev.Buffers[static_cast<std::size_t>(block)].get(),
              kRecordingFormat.BlockBytes());
  header->dwFlags = sound::kWhdrPrepared;
  const int code = WaveOutDev.Handle->Write(header);
  // Moves on even if Write failed: unlike an input buffer, a monitor block is not retried.
  OutPos = static_cast<std::uint8_t>((OutPos + 1) % kRingSize);
  return code;
}
