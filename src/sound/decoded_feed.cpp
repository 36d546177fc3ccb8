// Streaming decode for a playback stream, one bounded block of the file per read.
#include "sound/decoded_feed.h"

#include <algorithm>

namespace sound {
namespace {

// Large enough for one call per request of the server, small enough to stay in cache.
constexpr std::size_t kFileBlockBytes = 64 * 1024;

}  // namespace

DecodedFeed::DecodedFeed(std::shared_ptr<WaveSource> source, DeviceSampleFormat format)
    : source_(std::move(source)), format_(format), fileBlock_(kFileBlockBytes) {}

std::size_t DecodedFeed::DecodedFrameBytes() const {
  return source_->Layout().channels * DeviceBytesPerSample(format_);
}

std::size_t DecodedFeed::DecodedBytesPerSecond() const {
  return DecodedFrameBytes() * source_->Layout().sampleRate;
}

std::size_t DecodedFeed::BytesLeft() const {
  const WaveLayout& layout = source_->Layout();
  return std::size_t((layout.dataBytes - position_) / layout.frameBytes) * DecodedFrameBytes();
}

bool DecodedFeed::AtEnd() const {
  return BytesLeft() == 0;
}

std::size_t DecodedFeed::Read(void* out, std::size_t room) {
  const WaveLayout& layout = source_->Layout();
  const std::size_t framesFit = room / DecodedFrameBytes();
  const std::size_t framesInBlock = fileBlock_.size() / layout.frameBytes;
  const std::size_t frames = std::min(framesFit, std::max<std::size_t>(framesInBlock, 1));
  if (frames == 0 || AtEnd()) return 0;
  const std::size_t wanted = std::min(frames * layout.frameBytes, fileBlock_.size());
  const std::size_t got = source_->ReadData(position_, fileBlock_.data(), wanted);
  const std::size_t wholeFrames = got / layout.frameBytes;
  if (wholeFrames == 0) {
    // The file shrank or failed under us: end the sound rather than loop on it.
    position_ = layout.dataBytes;
    return 0;
  }
  position_ += wholeFrames * layout.frameBytes;
  DecodeSamples(layout.coding, fileBlock_.data(), wholeFrames * layout.channels, format_, out);
  return wholeFrames * DecodedFrameBytes();
}

}  // namespace sound
