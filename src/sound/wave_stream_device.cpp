// Streaming decode for the sound sink, one bounded block of the file per read.
#include "sound/wave_stream_device.h"

#include <algorithm>

namespace sound {
namespace {

// Large enough for one call per sink period, small enough to stay in cache.
constexpr std::size_t kFileBlockBytes = 64 * 1024;

}  // namespace

WaveStreamDevice::WaveStreamDevice(std::shared_ptr<WaveSource> source, DeviceSampleFormat format)
    : source_(std::move(source)), format_(format), fileBlock_(kFileBlockBytes) {
  open(QIODevice::ReadOnly);
}

qint64 WaveStreamDevice::DecodedFrameBytes() const {
  return qint64(source_->Layout().channels * DeviceBytesPerSample(format_));
}

qint64 WaveStreamDevice::DecodedBytesPerSecond() const {
  return DecodedFrameBytes() * source_->Layout().sampleRate;
}

qint64 WaveStreamDevice::bytesAvailable() const {
  const WaveLayout& layout = source_->Layout();
  const std::uint64_t framesLeft = (layout.dataBytes - position_) / layout.frameBytes;
  return qint64(framesLeft) * DecodedFrameBytes() + QIODevice::bytesAvailable();
}

// Bytes that QIODevice has read ahead into its own buffer are not handed out yet.
bool WaveStreamDevice::atEnd() const {
  return position_ >= source_->Layout().dataBytes && QIODevice::bytesAvailable() == 0;
}

qint64 WaveStreamDevice::readData(char* data, qint64 maxSize) {
  const WaveLayout& layout = source_->Layout();
  const std::size_t framesFit = std::size_t(maxSize / DecodedFrameBytes());
  const std::size_t framesInBlock = fileBlock_.size() / layout.frameBytes;
  const std::size_t frames = std::min(framesFit, std::max<std::size_t>(framesInBlock, 1));
  if (frames == 0 || position_ >= layout.dataBytes) return 0;
  const std::size_t wanted = std::min(frames * layout.frameBytes, fileBlock_.size());
  const std::size_t got = source_->ReadData(position_, fileBlock_.data(), wanted);
  const std::size_t wholeFrames = got / layout.frameBytes;
  if (wholeFrames == 0) {
    // The file shrank or failed under us: end the sound rather than loop on it.
    position_ = layout.dataBytes;
    return 0;
  }
  position_ += wholeFrames * layout.frameBytes;
  DecodeSamples(layout.coding, fileBlock_.data(), wholeFrames * layout.channels, format_, data);
  return qint64(wholeFrames) * DecodedFrameBytes();
}

}  // namespace sound
