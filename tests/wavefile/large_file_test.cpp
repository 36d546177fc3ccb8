// A real output past 4 GiB: a split of an RF64 source whose first part is larger than 4 GiB
// and whose second fits, read back by the reader and the peers. It writes about 4.1 GiB
// (label "large": run it on its own with `ctest -L large`).
#include <sys/statvfs.h>

#include <filesystem>

#include "platform/bin_file.h"
#include "platform/io_status.h"
#include "wavefile/peer_check.h"
#include "wavefile/reader.h"
#include "wavefile/split.h"
#include "wavefile/wave_fixture.h"
#include "wavefile/writer.h"

using namespace testing_support;

namespace {

constexpr std::uint64_t kGiB = 1ull << 30;

// A frame's four bytes that tell where it stood in the source.
std::string Marker(std::uint64_t frame) {
  return U32(static_cast<std::uint32_t>(frame ^ 0x5A5A5A5Au));
}

class LargeFileTest : public WaveTest {
 protected:
  void SetUp() override {
    struct statvfs fs;
    ASSERT_EQ(statvfs(drive.native().c_str(), &fs), 0);
    if (std::uint64_t{fs.f_bavail} * fs.f_frsize < 5 * kGiB)
      GTEST_SKIP() << "needs 5 GiB free beside " << drive.native();
  }

  // Writes C:\big.wav, sparse but for a marker at each marked frame, reads it into the
  // record and returns where its samples start.
  std::uint64_t WriteSource(const WAVEFORMATEX& hdr, std::uint64_t frames,
                            const std::vector<std::uint64_t>& marked) {
    const std::uint64_t frameBytes = hdr.nBlockAlign;
    std::uint64_t dataAt = 0;
    {
      platform::BinFile f;
      f.Assign(drive.path("big.wav"));
      f.Rewrite();
      EXPECT_EQ(WFwriteHeader(f, hdr), 0);
      EXPECT_EQ(WFwriteDataCHUNKempty(f), 0);
      dataAt = f.Position();
      for (const std::uint64_t frame : marked) {
        f.Seek(dataAt + frame * frameBytes);
        f.Write(Marker(frame).data(), 4);
      }
      f.Seek(dataAt + frames * frameBytes);
      EXPECT_EQ(platform::IOResult(), 0);
      EXPECT_EQ(WFcloseFile(f, frames * frameBytes), 0);
    }
    W.FileName = drive.path("big.wav");
    EXPECT_EQ(ReadWaveFile(W), 0) << testing::PrintToString(sink.Texts());
    EXPECT_EQ(W.DataBlockSize, frames * frameBytes);
    return dataAt;
  }

  // Splits the source at the frame and removes it; the first part is RF64 with the
  // lengths of its ds64 true, the second plain RIFF.
  void SplitAndCheckHeads(std::uint64_t splitFrame, std::uint64_t frameBytes) {
    ASSERT_EQ(SplitWaveFile(W, splitFrame), 0);
    EXPECT_TRUE(sink.Boxes().empty()) << (sink.Texts().empty() ? "" : sink.Texts()[0]);
    std::filesystem::remove(drive.nativePath("big.wav"));

    const std::string one = drive.nativePath("big_1.wav");
    const std::string two = drive.nativePath("big_2.wav");
    const std::string head = FileBytesAt(one, 0, 48);
    EXPECT_EQ(head.substr(0, 4), "RF64");
    EXPECT_EQ(head.substr(12, 4), "ds64");
    EXPECT_EQ(U64At(head, 20), std::filesystem::file_size(one) - 8);
    EXPECT_EQ(U64At(head, 28), splitFrame * frameBytes);
    EXPECT_EQ(U64At(head, 36), splitFrame);
    EXPECT_EQ(FileBytesAt(two, 0, 4), "RIFF");
    EXPECT_EQ(FileBytesAt(two, 4, 4),
              U32(static_cast<std::uint32_t>(std::filesystem::file_size(two) - 8)));
  }

  // Reads a part back: it holds `count` frames, and each marked frame of the source that
  // falls in it stands where it belongs. Returns where its samples start.
  std::uint64_t ExpectPartHolds(const std::string& name, std::uint64_t first, std::uint64_t count,
                                const std::vector<std::uint64_t>& marked) {
    SCOPED_TRACE(name);
    ReadBackRecord part;
    part.R.FileName = drive.path(name);
    EXPECT_EQ(ReadWaveFile(part.R), 0);
    EXPECT_EQ(part.R.Hdr.nChannels, W.Hdr.nChannels);
    EXPECT_EQ(part.R.Hdr.wBitsPerSample, W.Hdr.wBitsPerSample);
    const std::uint64_t frameBytes = W.Hdr.nBlockAlign;
    EXPECT_EQ(part.R.DataBlockSize, count * frameBytes);
    for (const std::uint64_t frame : marked) {
      // A marker spans four bytes: a frame of one byte needs three more behind it.
      if (frame < first || (frame - first) * frameBytes + 4 > count * frameBytes) continue;
      EXPECT_EQ(
          FileBytesAt(drive.nativePath(name), part.R.DataOffset + (frame - first) * frameBytes, 4),
          Marker(frame))
          << "frame " << frame;
    }
    ExpectLargeFilePeersRead(drive.nativePath(name), first == 0, W.Hdr.nChannels, count);
    return part.R.DataOffset;
  }
};

TEST_F(LargeFileTest, ASplitPartPast4GiBIsRf64AndThePartThatFitsIsPlainWave) {
  // Stereo 16-bit, 4.1 GiB of data.
  const WAVEFORMATEX hdr{1, 2, 48000, 192000, 4, 16, 0};
  const std::uint64_t frames = (4 * kGiB + kGiB / 10) / 4;
  const std::uint64_t splitFrame = frames - 262'144;  // the second part holds 1 MiB
  const std::vector<std::uint64_t> marked = {
      0, 1, (4 * kGiB) / 4 - 30, splitFrame - 1, splitFrame, frames - 1};
  WriteSource(hdr, frames, marked);
  ASSERT_EQ(FileBytesAt(drive.nativePath("big.wav"), 0, 4), "RF64");
  ASSERT_FALSE(HasFailure());

  ASSERT_NO_FATAL_FAILURE(SplitAndCheckHeads(splitFrame, 4));
  // The reader sees both parts whole, and every marked frame stands where it belongs, past
  // 4 GiB too.
  ExpectPartHolds("big_1.wav", 0, splitFrame, marked);
  ExpectPartHolds("big_2.wav", splitFrame, frames - splitFrame, marked);
}

// A split at a frame past 2^32: an 8-bit mono RF64 source of 4 GiB and 2 MiB frames, cut
// 1 MiB and a few frames behind frame 2^32. The first part holds more than 2^32 frames
// and is RF64, the second is plain; both hold the frames that stood there in the source,
// and the large part's samples stand where the source's do within the kernel's copy runs.
TEST_F(LargeFileTest, ASplitAtAFramePast2To32) {
  const WAVEFORMATEX hdr{1, 1, 8000, 8000, 1, 8, 0};
  const std::uint64_t frames = (std::uint64_t{1} << 32) + (2u << 20);
  const std::uint64_t splitFrame = (std::uint64_t{1} << 32) + (1u << 20) + 6;
  // Each marked frame starts a run of four frames whose bytes tell where they stood.
  const std::vector<std::uint64_t> marked = {0, (std::uint64_t{1} << 32) - 2, splitFrame - 4,
                                             splitFrame, frames - 4};
  const std::uint64_t sourceData = WriteSource(hdr, frames, marked);
  ASSERT_FALSE(HasFailure());

  ASSERT_NO_FATAL_FAILURE(SplitAndCheckHeads(splitFrame, 1));
  EXPECT_EQ(ExpectPartHolds("big_1.wav", 0, splitFrame, marked) % kCopyRunBytes,
            sourceData % kCopyRunBytes);
  EXPECT_EQ(ExpectPartHolds("big_2.wav", splitFrame, frames - splitFrame, marked) % kCopyPageBytes,
            (sourceData + splitFrame) % kCopyPageBytes);
}

}  // namespace
