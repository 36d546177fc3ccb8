// What a playback stream is fed from: decodes a WAVE source block by block into the
// device's sample format, whole frames at a time, so that memory stays the same for a
// file of any length and every write to the stream holds whole frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "sound/sample_decoder.h"
#include "sound/wave_source.h"

namespace sound {

class DecodedFeed {
 public:
  DecodedFeed(std::shared_ptr<WaveSource> source, DeviceSampleFormat format);

  // Decodes the next frames that fit into `room` bytes at `out`; the bytes written, 0 at
  // the end or when not one frame fits.
  std::size_t Read(void* out, std::size_t room);
  bool AtEnd() const;
  // Decoded bytes still to come.
  std::size_t BytesLeft() const;
  // Bytes one second of the decoded sound takes.
  std::size_t DecodedBytesPerSecond() const;

 private:
  std::size_t DecodedFrameBytes() const;

  std::shared_ptr<WaveSource> source_;
  DeviceSampleFormat format_;
  std::uint64_t position_ = 0;  // in the source's sample data
  std::vector<std::uint8_t> fileBlock_;
};

}  // namespace sound
