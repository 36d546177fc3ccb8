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

class LargeFileTest : public WaveTest {};

TEST_F(LargeFileTest, ASplitPartPast4GiBIsRf64AndThePartThatFitsIsPlainWave) {
  struct statvfs fs;
  ASSERT_EQ(statvfs(drive.native().c_str(), &fs), 0);
  const std::uint64_t free = std::uint64_t{fs.f_bavail} * fs.f_frsize;
  if (free < 5 * kGiB) GTEST_SKIP() << "needs 5 GiB free beside " << drive.native();

  // Stereo 16-bit, 4.1 GiB of data: sparse but for the frames the test marks.
  const WAVEFORMATEX hdr{1, 2, 48000, 192000, 4, 16, 0};
  const std::uint64_t frames = (4 * kGiB + kGiB / 10) / 4;
  const std::uint64_t splitFrame = frames - 262'144;  // the second part holds 1 MiB
  const std::vector<std::uint64_t> marked = {
      0, 1, (4 * kGiB) / 4 - 30, splitFrame - 1, splitFrame, frames - 1};
  {
    platform::BinFile f;
    f.Assign(drive.path("big.wav"));
    f.Rewrite();
    ASSERT_EQ(WFwriteHeader(f, hdr), 0);
    ASSERT_EQ(WFwriteDataCHUNKempty(f), 0);
    const std::uint64_t dataAt = f.Position();
    for (const std::uint64_t frame : marked) {
      f.Seek(dataAt + frame * 4);
      f.Write(Marker(frame).data(), 4);
    }
    f.Seek(dataAt + frames * 4);
    ASSERT_EQ(platform::IOResult(), 0);
    ASSERT_EQ(WFcloseFile(f, frames * 4), 0);
  }
  ASSERT_EQ(FileBytesAt(drive.nativePath("big.wav"), 0, 4), "RF64");
  W.FileName = drive.path("big.wav");
  ASSERT_EQ(ReadWaveFile(W), 0) << testing::PrintToString(sink.Texts());
  ASSERT_EQ(W.DataBlockSize, frames * 4);

  ASSERT_EQ(SplitWaveFile(W, static_cast<std::uint32_t>(splitFrame)), 0);
  EXPECT_TRUE(sink.Boxes().empty()) << (sink.Texts().empty() ? "" : sink.Texts()[0]);
  std::filesystem::remove(drive.nativePath("big.wav"));

  const std::string one = drive.nativePath("big_1.wav");
  const std::string two = drive.nativePath("big_2.wav");
  const std::string head = FileBytesAt(one, 0, 48);
  EXPECT_EQ(head.substr(0, 4), "RF64");
  EXPECT_EQ(head.substr(12, 4), "ds64");
  EXPECT_EQ(U64At(head, 20), std::filesystem::file_size(one) - 8);
  EXPECT_EQ(U64At(head, 28), splitFrame * 4);
  EXPECT_EQ(U64At(head, 36), splitFrame);
  EXPECT_EQ(FileBytesAt(two, 0, 4), "RIFF");

  // Read back: the reader sees both parts whole, and every marked frame stands where it
  // belongs, past 4 GiB too.
  for (const auto& [name, first, count] :
       {std::tuple{std::string("big_1.wav"), std::uint64_t{0}, splitFrame},
        std::tuple{std::string("big_2.wav"), splitFrame, frames - splitFrame}}) {
    SCOPED_TRACE(name);
    RWave R;
    std::vector<unsigned char> buffer(4096);
    ChunkLineList lines;
    R.DataBuffer = buffer.data();
    R.DataBufferSize = static_cast<std::uint32_t>(buffer.size());
    R.ChunkLines = &lines;
    R.FileName = drive.path(name);
    ASSERT_EQ(ReadWaveFile(R), 0);
    EXPECT_EQ(R.DataBlockSize, count * 4);
    EXPECT_EQ(R.Hdr.nChannels, 2);
    for (const std::uint64_t frame : marked) {
      if (frame < first || frame >= first + count) continue;
      EXPECT_EQ(FileBytesAt(drive.nativePath(name), R.DataOffset + (frame - first) * 4, 4),
                Marker(frame))
          << "frame " << frame;
    }
    ExpectLargeFilePeersRead(drive.nativePath(name), first == 0, 2, count);
  }
}

// A split at a frame past 2^32: an 8-bit mono RF64 source of 4 GiB and 2 MiB frames, cut
// 1 MiB and a few frames behind frame 2^32. The first part holds more than 2^32 frames
// and is RF64, the second is plain; both hold the frames that stood there in the source,
// and the large part's samples stand where the source's do within the kernel's copy runs.
TEST_F(LargeFileTest, ASplitAtAFramePast2To32) {
  struct statvfs fs;
  ASSERT_EQ(statvfs(drive.native().c_str(), &fs), 0);
  const std::uint64_t free = std::uint64_t{fs.f_bavail} * fs.f_frsize;
  if (free < 5 * kGiB) GTEST_SKIP() << "needs 5 GiB free beside " << drive.native();

  const WAVEFORMATEX hdr{1, 1, 8000, 8000, 1, 8, 0};
  const std::uint64_t frames = (std::uint64_t{1} << 32) + (2u << 20);
  const std::uint64_t splitFrame = (std::uint64_t{1} << 32) + (1u << 20) + 6;
  // Each marked frame starts a run of four frames whose bytes tell where they stood.
  const std::vector<std::uint64_t> marked = {0, (std::uint64_t{1} << 32) - 2, splitFrame - 4,
                                             splitFrame, frames - 4};
  std::uint64_t sourceData = 0;
  {
    platform::BinFile f;
    f.Assign(drive.path("big.wav"));
    f.Rewrite();
    ASSERT_EQ(WFwriteHeader(f, hdr), 0);
    ASSERT_EQ(WFwriteDataCHUNKempty(f), 0);
    sourceData = f.Position();
    for (const std::uint64_t frame : marked) {
      f.Seek(sourceData + frame);
      f.Write(Marker(frame).data(), 4);
    }
    f.Seek(sourceData + frames);
    ASSERT_EQ(platform::IOResult(), 0);
    ASSERT_EQ(WFcloseFile(f, frames), 0);
  }
  W.FileName = drive.path("big.wav");
  ASSERT_EQ(ReadWaveFile(W), 0) << testing::PrintToString(sink.Texts());
  ASSERT_EQ(W.DataBlockSize, frames);

  ASSERT_EQ(SplitWaveFile(W, splitFrame), 0);
  EXPECT_TRUE(sink.Boxes().empty()) << (sink.Texts().empty() ? "" : sink.Texts()[0]);
  std::filesystem::remove(drive.nativePath("big.wav"));

  const std::string one = drive.nativePath("big_1.wav");
  const std::string two = drive.nativePath("big_2.wav");
  const std::string head = FileBytesAt(one, 0, 48);
  EXPECT_EQ(head.substr(0, 4), "RF64");
  EXPECT_EQ(head.substr(12, 4), "ds64");
  EXPECT_EQ(U64At(head, 20), std::filesystem::file_size(one) - 8);
  EXPECT_EQ(U64At(head, 28), splitFrame);
  EXPECT_EQ(U64At(head, 36), splitFrame);
  EXPECT_EQ(FileBytesAt(two, 0, 4), "RIFF");
  EXPECT_EQ(FileBytesAt(two, 4, 4),
            U32(static_cast<std::uint32_t>(std::filesystem::file_size(two) - 8)));

  for (const auto& [name, first, count, run] :
       {std::tuple{std::string("big_1.wav"), std::uint64_t{0}, splitFrame, kCopyRunBytes},
        std::tuple{std::string("big_2.wav"), splitFrame, frames - splitFrame, kCopyPageBytes}}) {
    SCOPED_TRACE(name);
    RWave R;
    std::vector<unsigned char> buffer(4096);
    ChunkLineList lines;
    R.DataBuffer = buffer.data();
    R.DataBufferSize = static_cast<std::uint32_t>(buffer.size());
    R.ChunkLines = &lines;
    R.FileName = drive.path(name);
    ASSERT_EQ(ReadWaveFile(R), 0);
    EXPECT_EQ(R.DataBlockSize, count);
    EXPECT_EQ(R.Hdr.nChannels, 1);
    EXPECT_EQ(R.Hdr.wBitsPerSample, 8);
    EXPECT_EQ(R.DataOffset % run, (sourceData + first) % run);
    for (const std::uint64_t frame : marked) {
      if (frame < first || frame + 4 > first + count) continue;
      EXPECT_EQ(FileBytesAt(drive.nativePath(name), R.DataOffset + (frame - first), 4),
                Marker(frame))
          << "frame " << frame;
    }
    ExpectLargeFilePeersRead(drive.nativePath(name), first == 0, 1, count);
  }
}

}  // namespace
