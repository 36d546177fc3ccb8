// The sink's reader: reads of any size give the decoded samples in order, across the
// reader's internal blocks, and end exactly at the end of the data.
#include "sound/wave_stream_device.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tone_files.h"

namespace sound {
namespace {

using testing_support::ToneCoding;

std::shared_ptr<WaveSource> Source(const std::string& image) {
  std::string error;
  std::shared_ptr<WaveSource> source = WaveSource::FromImage({image.begin(), image.end()}, error);
  EXPECT_NE(source, nullptr) << error;
  return source;
}

TEST(WaveStreamDevice, ReadsOfAnySizeDecodeTheWholeFileInOrder) {
  // 24-bit stereo, 1 s: 264,600 bytes, several of the reader's blocks.
  const std::string image = testing_support::ToneImage({ToneCoding::Int24, 440, 0.7, 1000, 2});
  auto source = Source(image);
  const WaveLayout& layout = source->Layout();
  std::vector<std::uint8_t> raw(layout.dataBytes);
  source->ReadData(0, raw.data(), raw.size());
  std::vector<float> expected(layout.FrameCount() * 2);
  DecodeSamples(layout.coding, raw.data(), expected.size(), DeviceSampleFormat::Float32,
                expected.data());

  for (const qint64 readSize : {qint64(7), qint64(4096 + 3), qint64(1 << 20)}) {
    SCOPED_TRACE(readSize);
    WaveStreamDevice device(source, DeviceSampleFormat::Float32);
    EXPECT_EQ(device.bytesAvailable(), qint64(expected.size() * sizeof(float)));
    QByteArray decoded;
    std::vector<char> buffer(static_cast<std::size_t>(readSize));
    for (int guard = 0; guard < 1000000 && !device.atEnd(); ++guard) {
      const qint64 n = device.read(buffer.data(), readSize);
      ASSERT_GT(n, 0) << "no data before the end";
      decoded.append(buffer.data(), n);
    }
    ASSERT_EQ(std::size_t(decoded.size()), expected.size() * sizeof(float));
    EXPECT_EQ(std::memcmp(decoded.constData(), expected.data(), std::size_t(decoded.size())), 0);
    EXPECT_EQ(device.bytesAvailable(), 0);
    EXPECT_EQ(device.read(buffer.data(), readSize), 0);
  }
}

TEST(WaveStreamDevice, DecodesToSixteenBitsWhenTheDeviceAsksForThem) {
  const std::string image = testing_support::ToneImage({ToneCoding::MuLaw, 440, 0.5, 100, 1});
  WaveStreamDevice device(Source(image), DeviceSampleFormat::Int16);
  EXPECT_EQ(device.DecodedBytesPerSecond(), 44100 * 2);
  const QByteArray all = device.readAll();
  ASSERT_EQ(all.size(), 4410 * 2);
  const auto* samples = reinterpret_cast<const std::int16_t*>(all.constData());
  // A quarter period of 440 Hz at 44.1 kHz is about sample 25: near the peak.
  EXPECT_NEAR(samples[25], 16384, 16384 * 0.05);
}

}  // namespace
}  // namespace sound
