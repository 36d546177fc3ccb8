// The reader a playback stream pulls from: decodes a WAVE source block by block into the
// device's sample format, so that memory stays the same for a file of any length.
#pragma once

#include <QIODevice>
#include <memory>
#include <vector>

#include "sound/sample_decoder.h"
#include "sound/wave_source.h"

namespace sound {

class WaveStreamDevice final : public QIODevice {
 public:
  WaveStreamDevice(std::shared_ptr<WaveSource> source, DeviceSampleFormat format);

  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override;
  bool atEnd() const override;
  // Bytes one second of the decoded sound takes.
  qint64 DecodedBytesPerSecond() const;

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  qint64 DecodedFrameBytes() const;

  std::shared_ptr<WaveSource> source_;
  DeviceSampleFormat format_;
  std::uint64_t position_ = 0;  // in the source's sample data
  std::vector<std::uint8_t> fileBlock_;
};

}  // namespace sound
