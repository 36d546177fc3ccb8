// Opening and closing the devices. Each holds the recorder lock while it changes the
// flags, the rings and the buffers; boxes are shown after the lock is released, so that a
// box waiting for the user never holds up the data handler.
#include "recorder/recorder_devices.h"

#include <exception>
#include <mutex>
#include <new>

#include "platform/message_sink.h"
#include "recorder/data_handler.h"
#include "recorder/recording_file.h"

namespace {

using recorder::kBlockBytes;
using recorder::kRingSize;

WAVEFORMATEX RecordingFormat() {
  WAVEFORMATEX format;
  format.wFormatTag = 1;
  format.nChannels = 2;
  format.nSamplesPerSec = RecState.SampleRate;
  format.wBitsPerSample = 16;
  format.nBlockAlign = static_cast<std::uint16_t>(format.wBitsPerSample / 8 * format.nChannels);
  format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
  format.cbSize = 0;
  return format;
}

sound::WaveFormat DeviceFormat(const WAVEFORMATEX& format) {
  return {format.nChannels, format.nSamplesPerSec, format.wBitsPerSample};
}

std::string NameOrError(int code, const sound::WaveCaps& caps) {
  return code == 0 ? caps.szPname : WRerrorText(code);
}

// The input's closing with the lock held.
int CloseWaveInLocked() {
  if (!WaveInDev.Handle) {
    RecState.InputOpen = false;
    WRfreeBuffers(WaveInDev);
    return sound::kMmInvalidHandle;
  }
  if (WaveInDev.Handle->Stop() == sound::kMmInvalidHandle) {
    RecState.InputOpen = false;
    WaveInDev.Handle.reset();
    recorder::RunQueuedPassesLocked();
    WRfreeBuffers(WaveInDev);
    return sound::kMmInvalidHandle;
  }
  RecState.InputOpen = false;
  WaveInDev.Handle->Reset();
  for (auto& header : WaveInDev.Headers)
    if (header && WaveInDev.Handle->Unprepare(header.get()) != 0) WaveInDev.Handle->Reset();
  const int code = WaveInDev.Handle->Close();
  WaveInDev.Handle.reset();
  // Buffers that came back and still wait for their pass are counted off before their
  // memory goes.
  recorder::RunQueuedPassesLocked();
  WRfreeBuffers(WaveInDev);
  return code;
}

int CloseWaveOutLocked() {
  RecState.OutputOpen = false;
  if (!WaveOutDev.Handle) {
    WRfreeBuffers(WaveOutDev);
    return sound::kMmInvalidHandle;
  }
  if (WaveOutDev.Handle->Reset() == sound::kMmInvalidHandle) {
    WaveOutDev.Handle.reset();
    WRfreeBuffers(WaveOutDev);
    return sound::kMmInvalidHandle;
  }
  for (auto& header : WaveOutDev.Headers)
    if (header && WaveOutDev.Handle->Unprepare(header.get()) != 0) WaveOutDev.Handle->Reset();
  const int code = WaveOutDev.Handle->Close();
  WaveOutDev.Handle.reset();
  WRfreeBuffers(WaveOutDev);
  return code;
}

}  // namespace

std::string WRinDeviceName(int index) {
  sound::WaveCaps caps;
  return NameOrError(sound::WaveDevices().InCaps(static_cast<unsigned>(index), caps), caps);
}

std::string WRoutDeviceName(int index) {
  sound::WaveCaps caps;
  return NameOrError(sound::WaveDevices().OutCaps(static_cast<unsigned>(index), caps), caps);
}

std::string WRerrorText(int code) {
  return sound::WaveErrorText(code);
}

template <class Device>
int WRallocBuffers(WAVEDEVICE<Device>& device) {
  int result = 0;
  for (int i = 0; i < kRingSize; ++i) {
    const auto at = static_cast<std::size_t>(i);
    device.Headers[at].reset(new (std::nothrow) sound::WaveHeader);
    if (!device.Headers[at]) {
      result = recorder::kErrAllocMemory;
      continue;
    }
    // Cleared blocks: the first pass sends and measures a buffer no device has filled.
    device.Buffers[at].reset(new (std::nothrow) std::uint8_t[kBlockBytes]());
    if (!device.Buffers[at]) {
      result = recorder::kErrAllocMemory;
      continue;
    }
    device.Headers[at]->lpData = device.Buffers[at].get();
    device.Headers[at]->dwBufferLength = kBlockBytes;
    device.Headers[at]->dwUser = static_cast<std::uintptr_t>(i);
  }
  return result;
}

template <class Device>
void WRfreeBuffers(WAVEDEVICE<Device>& device) {
  for (auto& block : device.Buffers) block.reset();
  for (auto& header : device.Headers) header.reset();
}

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
    InPos = static_cast<std::uint8_t>((InPos + 1) % kRingSize);
    ++InQueued;
  }
  return code;
}

int WRopenWaveIn() {
  sound::WaveDeviceSystem& devices = sound::WaveDevices();
  if (devices.InDeviceCount() == 0) return recorder::kErrNoInputDevice;
  if (RecState.InputOpen) return recorder::kErrInputActive;
  std::string message;
  int result = 0;
  bool opened = false;
  {
    std::lock_guard lock(recorder::RecorderLock());
    WaveInDev.Format = RecordingFormat();
    RecState.InputOpen = true;
    WaveInDev.DeviceID = static_cast<std::uint32_t>(RecState.InDeviceID);
    WaveInDev.Instance = 0;
    recorder::StartDataHandler();
    result = devices.OpenIn(WaveInDev.DeviceID, DeviceFormat(WaveInDev.Format), WRwaveInProc,
                            WaveInDev.Handle);
    if (result != 0) {
      WaveInDev.Handle.reset();
      message = "function WRopenWaveIn: waveInOpen failed with " + std::to_string(result);
    } else if ((result = WRallocBuffers(WaveInDev)) == 0) {
      for (auto& header : WaveInDev.Headers)
        if ((result = WaveInDev.Handle->Prepare(header.get())) != 0) break;
    }
    opened = result == 0;
    if (opened) {
      InQueued = 0;
      RecState.Recording = false;
      InPos = 0;
      // Buffers 0..30 go to the device; 31 stays back as the first block to send on.
      for (int i = 0; i < kRingSize - 1; ++i) result = WRaddBuffer();
      try {
        result = WaveInDev.Handle->Start();
      } catch (const std::exception&) {
        message = "error03";
      }
      // An input that cannot start (no sound server) is closed again, as any failed step
      // of the opening: the window then shows it as not active, which it is.
      if (result != 0) {
        opened = false;
        CloseWaveInLocked();
      }
    } else {
      CloseWaveInLocked();
    }
  }
  if (!opened) recorder::StopDataHandler();
  if (!message.empty()) platform::Messages().ShowMessage(message);
  return result;
}

int WRopenWaveOut() {
  sound::WaveDeviceSystem& devices = sound::WaveDevices();
  if (devices.OutDeviceCount() == 0) return recorder::kErrNoOutputDevice;
  if (RecState.OutputOpen) return recorder::kErrPlayingActive;
  std::lock_guard lock(recorder::RecorderLock());
  WaveOutDev.Format = RecordingFormat();
  WaveOutDev.DeviceID = static_cast<std::uint32_t>(RecState.OutDeviceID);
  WaveOutDev.Instance = 0;
  int result = devices.OpenOut(WaveOutDev.DeviceID, DeviceFormat(WaveOutDev.Format), WRwaveOutProc,
                               WaveOutDev.Handle);
  if (result != 0) WaveOutDev.Handle.reset();
  if (result == 0) result = WRallocBuffers(WaveOutDev);
  if (result == 0) {
    for (auto& header : WaveOutDev.Headers)
      if ((result = WaveOutDev.Handle->Prepare(header.get())) != 0) break;
  }
  if (result != 0) {
    CloseWaveOutLocked();
    return result;
  }
  OutPos = 0;
  // 30 blocks of silence ahead of the monitor; blocks 0 and 1 take its first two steps.
  for (int i = 2; i < kRingSize; ++i) {
    const auto at = static_cast<std::size_t>(i);
    std::fill_n(WaveOutDev.Buffers[at].get(), kBlockBytes, std::uint8_t{0});
    WaveOutDev.Headers[at]->dwFlags = sound::kWhdrPrepared;
    result = WaveOutDev.Handle->Write(WaveOutDev.Headers[at].get());
  }
  RecState.OutputOpen = true;
  return result;
}

int WRcloseWaveIn() {
  if (RecState.Recording) WRstopRecording();
  int result = 0;
  {
    std::lock_guard lock(recorder::RecorderLock());
    result = CloseWaveInLocked();
  }
  // After the lock: the worker may be waiting for it to count off a last buffer.
  recorder::StopDataHandler();
  return result;
}

int WRcloseWaveOut() {
  std::lock_guard lock(recorder::RecorderLock());
  return CloseWaveOutLocked();
}

void WRwaveInProc(sound::WaveMessage message, sound::WaveHeader* header) {
  switch (message) {
    case sound::WaveMessage::InData:
      recorder::QueueDataPass(header);
      [[fallthrough]];
    case sound::WaveMessage::InOpen:
    case sound::WaveMessage::InClose:
      recorder::PostNotify(static_cast<int>(message), reinterpret_cast<std::uintptr_t>(header));
      break;
    default:
      break;
  }
}

void WRwaveOutProc(sound::WaveMessage message, sound::WaveHeader* header) {
  switch (message) {
    case sound::WaveMessage::OutOpen:
    case sound::WaveMessage::OutClose:
    case sound::WaveMessage::OutDone:
      recorder::PostNotify(static_cast<int>(message), reinterpret_cast<std::uintptr_t>(header));
      break;
    default:
      break;
  }
}
