// A take past 4 GiB on the substitute sound card running freely: it goes on past 2 and
// 4 GiB without a lost block and is closed as RF64, which the reader and the peers read
// whole. It writes about 4.1 GiB (label "large": run it on its own with `ctest -L large`).
#include <sys/statvfs.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "recorder_fixture.h"
#include "wavefile/peer_check.h"
#include "wavefile/reader.h"
#include "wavefile/wave_fixture.h"

using namespace recorder_test;
using testing_support::FileBytesAt;
using testing_support::U64At;

namespace {

constexpr std::uint64_t kGiB = 1ull << 30;

// Which of the signal's 300 block codes the take's block `k` holds; -1 when its frames do
// not all hold the same one.
int BlockCode(const std::string& nativePath, std::uint64_t k) {
  const std::string block = FileBytesAt(nativePath, kTakeHeaderBytes + k * 7680, 7680);
  if (block.size() != 7680) return -1;
  for (int code = 0; code < 300; ++code) {
    const auto bytes = InputBlock(code);
    if (std::equal(bytes.begin(), bytes.end(), block.begin(),
                   [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }))
      return code;
  }
  return -1;
}

class LargeTakeTest : public RecorderTest {};

TEST_F(LargeTakeTest, ATakePast4GiBGoesOnAndIsClosedAsRf64) {
  struct statvfs fs;
  ASSERT_EQ(statvfs(drive.native().c_str(), &fs), 0);
  if (std::uint64_t{fs.f_bavail} * fs.f_frsize < 5 * kGiB)
    GTEST_SKIP() << "needs 5 GiB free beside " << drive.native();
  devices.SetPacing(sound::SubstituteWaveDevices::Pacing::FreeRunning);
  devices.SetKeepWrittenBlocks(false);
  ASSERT_EQ(WRopenWaveIn(), 0);
  ASSERT_EQ(WRstartRecording(), 0);
  const std::uint64_t wanted = (4 * kGiB + kGiB / 10) / 7680;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (BlocksWritten < wanted && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(WRstopRecording(), 0);
  ASSERT_EQ(WRcloseWaveIn(), 0);
  const std::uint64_t blocks = BlocksWritten;
  ASSERT_GE(blocks, wanted);
  EXPECT_EQ(recorder::BlocksNotWritten, 0u);
  EXPECT_TRUE(sink.Texts().empty());

  const std::string take = drive.nativePath("take.wav");
  const std::uint64_t size = std::filesystem::file_size(take);
  ASSERT_EQ(size, kTakeHeaderBytes + blocks * 7680);
  const std::string head = FileBytesAt(take, 0, kTakeHeaderBytes);
  EXPECT_EQ(head.substr(0, 4), "RF64");
  EXPECT_EQ(U32At(head, 4), 0xFFFFFFFFu);
  EXPECT_EQ(head.substr(12, 4), "ds64");
  EXPECT_EQ(U64At(head, 20), size - 8);
  EXPECT_EQ(U64At(head, 28), blocks * 7680);
  EXPECT_EQ(U64At(head, 36), blocks * 1920);
  EXPECT_EQ(U32At(head, kTakeDataLengthAt), 0xFFFFFFFFu);

  // Blocks follow each other at the start, across 2 and 4 GiB and at the end.
  for (const std::uint64_t k : {std::uint64_t{8}, 2 * kGiB / 7680, 4 * kGiB / 7680, blocks - 2}) {
    SCOPED_TRACE(k);
    const int code = BlockCode(take, k);
    ASSERT_GE(code, 0);
    EXPECT_EQ(BlockCode(take, k + 1), (code + 1) % 300);
  }

  testing_support::ReadBackRecord read;
  read.R.FileName = drive.path("take.wav");
  ASSERT_EQ(ReadWaveFile(read.R), 0);
  EXPECT_EQ(read.R.DataBlockSize, blocks * 7680);
  EXPECT_EQ(read.R.DataOffset, kTakeHeaderBytes);
  testing_support::ExpectLargeFilePeersRead(take, true, 2, blocks * 1920);
}

}  // namespace
