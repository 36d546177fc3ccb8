// What the sound card's input and output streams share: opening a stream on a device the
// server names, letting it go again, and the rules of the caller's queued buffers.
#pragma once

#include <pulse/sample.h>
#include <pulse/stream.h>

#include <deque>
#include <functional>

#include "sound/wave_device.h"

namespace sound {

class PulseConnection;

// The server's sample format for a device format (8-bit unsigned or 16-bit signed).
pa_sample_spec SampleSpecOf(const WaveFormat& format);
// Under the connection's lock: a stream of `format`, its state reported to `stateChanged`,
// connected by `connect` (which sets its other callbacks and returns libpulse's result),
// and ready. 0 and the stream; else kMmNoDriver without a server, kWaveBadFormat or
// kMmError, and no stream.
int OpenDeviceStream(PulseConnection& connection, const WaveFormat& format,
                     pa_stream_notify_cb_t stateChanged, void* owner,
                     const std::function<int(pa_stream*, const pa_sample_spec&)>& connect,
                     pa_stream*& stream);
// Under the connection's lock: no callback reaches the owner any more, and the stream is
// let go (disconnected first unless it died with its server).
void CloseDeviceStream(pa_stream*& stream);

// Whether a buffer is queued.
bool Holds(const std::deque<WaveHeader*>& queue, const WaveHeader* header);
// A buffer handed back to its caller: out of the queue, done.
void MarkDone(WaveHeader* header);
int PrepareHeader(WaveHeader* header);
// Under the caller's queue lock.
int UnprepareHeader(const std::deque<WaveHeader*>& queue, WaveHeader* header);

}  // namespace sound
