// What a playback stream is fed from: reads of any room give the decoded samples in
// order, in whole frames, across the feed's internal blocks, and end exactly at the end
// of the data.
#include "sound/decoded_feed.h"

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

TEST(DecodedFeed, ReadsOfAnySizeDecodeTheWholeFileInOrder) {
  // 24-bit stereo, 1 s: 264,600 bytes, several of the reader's blocks.
  const std::string image = testing_support::ToneImage({ToneCoding::Int24, 440, 0.7, 1000, 2});
  auto source = Source(image);
  const WaveLayout& layout = source->Layout();
  std::vector<std::uint8_t> raw(layout.dataBytes);
  source->ReadData(0, raw.data(), raw.size());
  std::vector<float> expected(layout.FrameCount() * 2);
  DecodeSamples(layout.coding, raw.data(), expected.size(), DeviceSampleFormat::Float32,
                expected.data());

  for (const std::size_t room : {std::size_t(8 + 7), std::size_t(4096 + 3), std::size_t(1 << 20)}) {
    SCOPED_TRACE(room);
    DecodedFeed feed(source, DeviceSampleFormat::Float32);
    EXPECT_EQ(feed.BytesLeft(), expected.size() * sizeof(float));
    std::vector<char> decoded;
    std::vector<char> buffer(room);
    for (int guard = 0; guard < 1000000 && !feed.AtEnd(); ++guard) {
      const std::size_t n = feed.Read(buffer.data(), room);
      ASSERT_GT(n, 0u) << "no data before the end";
      ASSERT_EQ(n % 8, 0u) << "a frame cut";
      decoded.insert(decoded.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(n));
    }
    ASSERT_EQ(decoded.size(), expected.size() * sizeof(float));
    EXPECT_EQ(std::memcmp(decoded.data(), expected.data(), decoded.size()), 0);
    EXPECT_EQ(feed.BytesLeft(), 0u);
    EXPECT_EQ(feed.Read(buffer.data(), room), 0u);
  }
}

TEST(DecodedFeed, RoomForLessThanAFrameTakesNothing) {
  const std::string image = testing_support::ToneImage({ToneCoding::Int24, 440, 0.7, 100, 2});
  DecodedFeed feed(Source(image), DeviceSampleFormat::Float32);
  char buffer[7];
  EXPECT_EQ(feed.Read(buffer, sizeof buffer), 0u);
  EXPECT_FALSE(feed.AtEnd());
  EXPECT_EQ(feed.BytesLeft(), 4410u * 8);
}

TEST(DecodedFeed, DecodesToSixteenBitsWhenTheDeviceAsksForThem) {
  const std::string image = testing_support::ToneImage({ToneCoding::MuLaw, 440, 0.5, 100, 1});
  DecodedFeed feed(Source(image), DeviceSampleFormat::Int16);
  EXPECT_EQ(feed.DecodedBytesPerSecond(), 44100u * 2);
  std::vector<std::int16_t> samples(feed.BytesLeft() / 2 + 1);
  ASSERT_EQ(feed.Read(samples.data(), samples.size() * 2), 4410u * 2);
  EXPECT_TRUE(feed.AtEnd());
  // A quarter period of 440 Hz at 44.1 kHz is about sample 25: near the peak.
  EXPECT_NEAR(samples[25], 16384, 16384 * 0.05);
}

}  // namespace
}  // namespace sound
