// The Broadcast Wave description: read from the chunk's content, written back in place.
#include "wavefile/bext_description.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/io_status.h"
#include "support/temp_drive.h"
#include "wavefile/wave_builder.h"

using namespace testing_support;

namespace {

TEST(BextDescriptionText, StopsAtZeroAt256BytesAndAtTheContentsEnd) {
  const std::string withZero("abc\0def", 7);
  const std::string long300(300, 'q');
  const auto bytes = [](const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
  };
  EXPECT_EQ(wavefile::BextDescriptionText(bytes(withZero), 7), "abc");
  EXPECT_EQ(wavefile::BextDescriptionText(bytes(long300), 300), std::string(256, 'q'));
  EXPECT_EQ(wavefile::BextDescriptionText(bytes(long300), 5), "qqqqq");
  EXPECT_EQ(wavefile::BextDescriptionText(nullptr, 10), "");
}

// A Broadcast Wave file: "fmt ", an odd-length chunk with its pad byte, "bext", "data".
std::string BwfImage(const std::string& description, std::size_t bextSize = 602) {
  std::string bext = description;
  bext.resize(256, '\0');
  bext += std::string("Originator");
  bext.resize(bextSize, '\x07');
  return RiffImage({{"fmt ", FmtContent(2, 44100, 16)},
                    {"note", "odd"},
                    {"bext", bext},
                    {"data", Samples16({1, -1, 2, -2})}},
                   true);
}

class WriteBextDescriptionTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteNative(drive_.nativePath("b.wav"), BwfImage("Alte Beschreibung")); }
  std::string OnDisk() { return ReadNative(drive_.nativePath("b.wav")); }
  TempDrive drive_;
};

TEST_F(WriteBextDescriptionTest, RewritesOnlyTheDescriptionFieldZeroPadded) {
  const auto outcome = wavefile::WriteBextDescription("C:\\b.wav", "Neu: Tür");
  EXPECT_EQ(outcome.result, wavefile::BextWriteResult::Written);
  EXPECT_EQ(OnDisk(), BwfImage("Neu: Tür"));
  EXPECT_EQ(wavefile::WriteBextDescription("C:\\b.wav", std::string(256, 'x')).result,
            wavefile::BextWriteResult::Written);
  EXPECT_EQ(OnDisk(), BwfImage(std::string(256, 'x')));
}

TEST_F(WriteBextDescriptionTest, RefusesWhatItCannotWriteAndLeavesTheFile) {
  const std::string before = OnDisk();
  EXPECT_EQ(wavefile::WriteBextDescription("C:\\b.wav", std::string(257, 'x')).result,
            wavefile::BextWriteResult::TooLong);
  EXPECT_EQ(OnDisk(), before);

  const auto missing = wavefile::WriteBextDescription("C:\\gone.wav", "x");
  EXPECT_EQ(missing.result, wavefile::BextWriteResult::IoError);
  EXPECT_EQ(missing.ioCode, platform::kErrFileNotFound);
  EXPECT_EQ(platform::IOResult(), 0) << "no status may stay pending";

  WriteNative(drive_.nativePath("plain.wav"), PcmFile(1, {1, 2, 3}));
  EXPECT_EQ(wavefile::WriteBextDescription("C:\\plain.wav", "x").result,
            wavefile::BextWriteResult::NoBextChunk);
  const std::string shortBext = BwfImage("kurz", 100);
  WriteNative(drive_.nativePath("short.wav"), shortBext);
  EXPECT_EQ(wavefile::WriteBextDescription("C:\\short.wav", "x").result,
            wavefile::BextWriteResult::NoBextChunk);
  EXPECT_EQ(ReadNative(drive_.nativePath("short.wav")), shortBext);
}

}  // namespace
