// Opening and closing the devices. Each holds the data handler's passes while it changes
// the flags, the rings and the buffers; boxes are shown after they are let go, so that a
// box waiting for the user never holds up the data handler.
#include "recorder/recorder_devices.h"

#include <algorithm>
#include <exception>

#include "platform/message_sink.h"
#include "recorder/data_handler.h"
#include "recorder/device_rings.h"
#include "recorder/recording_format.h"
#include "recorder/recording_take.h"

namespace {

using recorder::kRecordingFormat;
using recorder::kRingSize;

std::string NameOrError(int code, const sound::WaveCaps& caps) {
  return code == 0 ? caps.szPname : WRerrorText(code);
}

// The input's closing, with the passes held.
int CloseWaveInLocked(const std::unique_lock<std::mutex>& passes) {
  if (!WaveInDev.Handle) {
    RecState.InputOpen = false;
    WRfreeBuffers(WaveInDev);
    return sound::kMmInvalidHandle;
  }
  if (WaveInDev.Handle->Stop() == sound::kMmInvalidHandle) {
    RecState.InputOpen = false;
    WaveInDev.Handle.reset();
    recorder::Handler.RunWaitingPasses(passes);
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
  recorder::Handler.RunWaitingPasses(passes);
  WRfreeBuffers(WaveInDev);
  return code;
}

// The output's closing, with the passes held: no monitor step meets it half-closed.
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

int WRopenWaveIn() {
  sound::WaveDeviceSystem& devices = sound::WaveDevices();
  if (devices.InDeviceCount() == 0) return recorder::kErrNoInputDevice;
  if (RecState.InputOpen) return recorder::kErrInputActive;
  std::string message;
  int result = 0;
  bool opened = false;
  {
    const auto passes = recorder::Handler.HoldPasses();
    WaveInDev.Format = kRecordingFormat.Header(RecState.SampleRate);
    RecState.InputOpen = true;
    WaveInDev.DeviceID = static_cast<std::uint32_t>(RecState.InDeviceID);
    WaveInDev.Instance = 0;
    recorder::Handler.Start();
    result = devices.OpenIn(WaveInDev.DeviceID, kRecordingFormat.Device(RecState.SampleRate),
                            WRwaveInProc, WaveInDev.Handle);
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
        CloseWaveInLocked(passes);
      }
    } else {
      CloseWaveInLocked(passes);
    }
  }
  if (!opened) recorder::Handler.Stop();
  if (!message.empty()) platform::Messages().ShowMessage(message);
  return result;
}

int WRopenWaveOut() {
  sound::WaveDeviceSystem& devices = sound::WaveDevices();
  if (devices.OutDeviceCount() == 0) return recorder::kErrNoOutputDevice;
  if (RecState.OutputOpen) return recorder::kErrPlayingActive;
  const auto passes = recorder::Handler.HoldPasses();
  WaveOutDev.Format = kRecordingFormat.Header(RecState.SampleRate);
  WaveOutDev.DeviceID = static_cast<std::uint32_t>(RecState.OutDeviceID);
  WaveOutDev.Instance = 0;
  int result = devices.OpenOut(WaveOutDev.DeviceID, kRecordingFormat.Device(RecState.SampleRate),
                               WRwaveOutProc, WaveOutDev.Handle);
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
    std::fill_n(WaveOutDev.Buffers[at].get(), kRecordingFormat.BlockBytes(),
                kRecordingFormat.SilenceByte());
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
    const auto passes = recorder::Handler.HoldPasses();
    result = CloseWaveInLocked(passes);
  }
  // With the passes let go: the worker may be waiting for them to count off a last buffer.
  recorder::Handler.Stop();
  return result;
}

int WRcloseWaveOut() {
  const auto passes = recorder::Handler.HoldPasses();
  return CloseWaveOutLocked();
}

void WRwaveInProc(sound::WaveMessage message, sound::WaveHeader* header) {
  switch (message) {
    case sound::WaveMessage::InData:
      recorder::Handler.BufferReturned(header);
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
