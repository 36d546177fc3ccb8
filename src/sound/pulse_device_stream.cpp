// Streams of the sound card's devices on libpulse.
#include "sound/pulse_device_stream.h"

#include <pulse/channelmap.h>

#include <algorithm>
#include <chrono>

#include "sound/pulse_connection.h"

namespace sound {

using namespace std::chrono_literals;

// Opens, connects and closes libpulse streams for the device code, and keeps the flag rules of the
// caller's wave headers. Opening waits on the connection until the new stream leaves its creating
// state, so the caller must hold the connection's lock and `stateChanged` must signal that
// connection, or the wait is not woken. A failure after the stream is made goes through the same
// closing path as a normal end, which leaves the caller's pointer null. The header helpers work on
// the flags and the queue alone and never touch the server.
pa_sample_spec SampleSpecOf(const WaveFormat& format) {
  return {format.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE, format.sampleRate,
          std::uint8_t(format.channels)};
}

int OpenDeviceStream(PulseConnection& connection, const WaveFormat& format,
                     pa_stream_notify_cb_t stateChanged, void* owner,
                     const std::function<int(pa_stream*, const pa_sample_spec&)>& connect,
                     pa_stream*& stream) {
  stream = nullptr;
  pa_context* context = connection.ReadyContext(2s);
  if (!context) return kMmNoDriver;
  const pa_sample_spec spec = SampleSpecOf(format);
  pa_channel_map map{};
  if (!pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_WAVEEX))
    return kWaveBadFormat;
  stream = pa_stream_new(context, "Sonivue", &spec, &map);
  if (!stream) return kMmError;
  pa_stream_set_state_callback(stream, stateChanged, owner);
  int code = kMmNoError;
  if (connect(stream, spec) < 0) {
    code = kMmError;
  } else {
    // A signal may concern something else on the same connection, so the state is read again after
    // each wake.
    pa_stream_state_t state;
    while ((state = pa_stream_get_state(stream)) == PA_STREAM_CREATING) connection.Wait();
    // A ready context means the server is there but refused this stream; otherwise the server
    // itself went away.
    if (state != PA_STREAM_READY)
      code = pa_context_get_state(context) == PA_CONTEXT_READY ? kMmError : kMmNoDriver;
  }
  if (code != kMmNoError) CloseDeviceStream(stream);
  return code;
}

void CloseDeviceStream(pa_stream*& stream) {
  if (!stream) return;
  // Callbacks go first, because disconnecting changes the stream's state and would still call into
  // the owner.
  pa_stream_set_state_callback(stream, nullptr, nullptr);
  pa_stream_set_read_callback(stream, nullptr, nullptr);
  pa_stream_set_write_callback(stream, nullptr, nullptr);
  if (pa_stream_get_state(stream) == PA_STREAM_READY) pa_stream_disconnect(stream);
  pa_stream_unref(stream);
  stream = nullptr;
}

bool Holds(const std::deque<WaveHeader*>& queue, const WaveHeader* header) {
  return std::find(queue.begin(), queue.end(), header) != queue.end();
}

void MarkDone(WaveHeader* header) {
  // Both flags change in one store, so a reader never finds the header neither queued nor done.
  // The release order lets a thread that reads the flags with acquire also see what was written to
  // the buffer before.
  header->dwFlags.store((header->dwFlags.load() & ~kWhdrInQueue) | kWhdrDone,
                        std::memory_order_release);
}

int PrepareHeader(WaveHeader* header) {
  if (!header || !header->lpData) return kMmInvalidParam;
  header->dwFlags.fetch_or(kWhdrPrepared);
  return kMmNoError;
}

int UnprepareHeader(const std::deque<WaveHeader*>& queue, WaveHeader* header) {
  if (!header) return kMmInvalidParam;
  // A queued buffer is still in use by its stream, so it stays prepared until it has left the
  // queue.
  if (Holds(queue, header)) return kWaveStillPlaying;
  header->dwFlags.fetch_and(~kWhdrPrepared);
  return kMmNoError;
}

}  // namespace sound
