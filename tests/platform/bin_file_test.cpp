// Tests of BinFile: bytes in and out, and the pending status that every failure leaves
// for the calling thread until IOResult() reads it.
#include "platform/bin_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/drive_map.h"
#include "platform/error_text.h"
#include "platform/io_status.h"
#include "support/small_tmpfs.h"
#include "support/special_files.h"
#include "support/temp_drive.h"

namespace platform {
namespace {

using ::testing::HasSubstr;
using testing_support::NativeExists;
using testing_support::ReadNative;
using testing_support::TempDrive;
using testing_support::WriteNative;

std::string Bytes(std::size_t count) {
  std::string bytes(count, '\0');
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

class BinFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(IOResult(), 0) << "a status was left pending before"; }
  void TearDown() override { IOResult(); }  // never hand a status on to the next test

  TempDrive drive_;
};

TEST_F(BinFileTest, WrittenBytesReadBack) {
  // Sizes around the engine's 4096-byte blocks and well past any buffer.
  for (std::size_t size : {0u, 1u, 4095u, 4096u, 4097u, 3u * 1024 * 1024 + 5}) {
    const std::string bytes = Bytes(size);
    BinFile file;
    file.Assign(drive_.path("take.wav"));
    file.Rewrite();
    EXPECT_EQ(file.Write(bytes.data(), bytes.size()), size);
    EXPECT_EQ(file.Position(), size);
    EXPECT_EQ(file.Size(), size);
    file.Close();
    ASSERT_EQ(IOResult(), 0) << size;
    EXPECT_EQ(ReadNative(drive_.nativePath("take.wav")), bytes) << size;

    file.Reset();
    std::string back(size, '\0');
    EXPECT_EQ(file.Read(back.data(), size), size);
    EXPECT_EQ(file.Position(), size);
    file.Close();
    ASSERT_EQ(IOResult(), 0) << size;
    EXPECT_EQ(back, bytes) << size;
  }
}

TEST_F(BinFileTest, SmallReadsAndSeeksSeeTheRightBytes) {
  const std::string bytes = Bytes(100000);
  WriteNative(drive_.nativePath("a.wav"), bytes);
  BinFile file;
  file.Assign(drive_.path("a.wav"));
  file.Reset();
  for (std::uint64_t at : {0u, 8u, 99992u, 36u, 50000u, 50004u, 12u}) {
    char header[8];
    file.Seek(at);
    ASSERT_EQ(file.Read(header, 8), 8u) << at;
    EXPECT_EQ(std::string(header, 8), bytes.substr(at, 8)) << at;
    EXPECT_EQ(file.Position(), at + 8);
  }
  file.Close();
  EXPECT_EQ(IOResult(), 0);
}

// A read large enough to bypass the buffer must not leave the buffer looking current: a
// short seek back afterwards has to see the file, not the bytes read before.
TEST_F(BinFileTest, SeekBackAfterALargeReadSeesTheFile) {
  const std::string bytes = Bytes(700000);
  WriteNative(drive_.nativePath("a.wav"), bytes);
  BinFile file;
  file.Assign(drive_.path("a.wav"));
  file.Reset();
  std::string small(100, '\0');
  std::string large(300000, '\0');
  file.Read(small.data(), small.size());
  file.Read(large.data(), large.size());
  EXPECT_EQ(large, bytes.substr(100, 300000));
  for (std::uint64_t back : {1000u, 8u, 4096u}) {
    const std::uint64_t at = 300100 - back;
    file.Seek(at);
    char got[8];
    ASSERT_EQ(file.Read(got, 8), 8u) << back;
    EXPECT_EQ(std::string(got, 8), bytes.substr(at, 8)) << back;
    EXPECT_EQ(file.Position(), at + 8);
    file.Read(large.data(), large.size());  // and past the buffer once more
    EXPECT_EQ(large, bytes.substr(at + 8, 300000)) << back;
    file.Seek(300100);
  }
  file.Close();
  EXPECT_EQ(IOResult(), 0);
}

TEST_F(BinFileTest, ReadWriteChangesBytesInPlace) {
  WriteNative(drive_.nativePath("a.wav"), "RIFF----WAVEdata");
  BinFile file;
  file.Assign(drive_.path("a.wav"));
  file.ResetReadWrite();
  char riff[4];
  file.Read(riff, 4);
  file.Write("1234", 4);  // right after what was read, not after the read-ahead
  file.Seek(0);
  char all[16];
  file.Read(all, 16);
  EXPECT_EQ(std::string(all, 16), "RIFF1234WAVEdata");
  file.Seek(12);
  file.Write("DATA", 4);
  file.Close();
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(ReadNative(drive_.nativePath("a.wav")), "RIFF1234WAVEDATA");
}

TEST_F(BinFileTest, TruncateCutsAtThePositionAndReserveKeepsTheLength) {
  BinFile file;
  file.Assign(drive_.path("a.wav"));
  file.Rewrite();
  EXPECT_TRUE(file.Reserve(1 << 20)) << "ext4 and tmpfs set room aside";
  EXPECT_EQ(file.Size(), 0u);
  file.Write("0123456789", 10);
  file.Seek(4);
  file.Write("ab", 2);  // still buffered when the file is cut
  file.Truncate();
  EXPECT_EQ(file.Size(), 6u);
  EXPECT_EQ(file.Position(), 6u);
  file.Close();
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(ReadNative(drive_.nativePath("a.wav")), "0123ab");
}

TEST(BinFileReserveTest, NoRoomLeavesTheDiskFullStatus) {
  testing_support::SmallTmpfs fs(64 * 1024);
  REQUIRE_TMPFS(fs);
  BinFile file;
  file.Assign(fs.path("a.wav"));
  file.Rewrite();
  EXPECT_FALSE(file.Reserve(1 << 20));
  EXPECT_EQ(IOResult(), kErrDiskFull);
  EXPECT_TRUE(file.Reserve(16 * 1024));
  file.Close();
  EXPECT_EQ(IOResult(), 0);
}

TEST_F(BinFileTest, RewriteEmptiesAnExistingFile) {
  WriteNative(drive_.nativePath("a.wav"), "old contents");
  BinFile file;
  file.Assign(drive_.path("a.wav"));
  file.Rewrite();
  EXPECT_EQ(file.Size(), 0u);
  file.Write("new", 3);
  file.Close();
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(ReadNative(drive_.nativePath("a.wav")), "new");
}

TEST_F(BinFileTest, ShortReadLeaves100AndHandsOutWhatThereWas) {
  WriteNative(drive_.nativePath("a.wav"), "0123456789");
  BinFile file;
  file.Assign(drive_.path("a.wav"));
  file.Reset();
  char buffer[20] = {};
  EXPECT_EQ(file.Read(buffer, 20), 10u);
  EXPECT_EQ(std::string(buffer, 10), "0123456789");
  EXPECT_EQ(IOResult(), kIoShortRead);
  EXPECT_EQ(IOResult(), 0);  // reading the status clears it

  file.Seek(50);  // past the end: seeking is allowed, reading there is short
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(file.Read(buffer, 1), 0u);
  EXPECT_EQ(IOResult(), kIoShortRead);
  file.Close();
  EXPECT_EQ(IOResult(), 0);
}

TEST_F(BinFileTest, WhilePendingEveryCallDoesNothing) {
  WriteNative(drive_.nativePath("a.wav"), "0123456789");
  BinFile file;
  file.Assign(drive_.path("a.wav"));
  file.ResetReadWrite();
  char buffer[20];
  file.Read(buffer, 20);  // leaves 100 pending
  ASSERT_TRUE(IoStatusPending());

  file.Seek(0);
  char probe[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(file.Read(probe, 4), 0u);
  EXPECT_EQ(std::string(probe, 4), "xxxx");
  EXPECT_EQ(file.Write("ABCD", 4), 0u);
  file.Close();
  EXPECT_TRUE(file.IsOpen());  // Close did nothing either

  BinFile other;  // another file of the same thread is held up as well
  other.Assign(drive_.path("missing.wav"));
  other.Reset();
  EXPECT_EQ(IOResult(), kIoShortRead);  // the first failure, not the later ones

  file.Seek(0);
  EXPECT_EQ(file.Read(probe, 4), 4u);
  EXPECT_EQ(std::string(probe, 4), "0123");
  file.Close();
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(ReadNative(drive_.nativePath("a.wav")), "0123456789");
}

TEST_F(BinFileTest, CallsOnAClosedFileLeave103) {
  BinFile file;
  file.Assign(drive_.path("a.wav"));
  char buffer[4];
  file.Read(buffer, 4);
  EXPECT_EQ(IOResult(), kIoNotOpen);
  file.Write("abcd", 4);
  EXPECT_EQ(IOResult(), kIoNotOpen);
  file.Seek(0);
  EXPECT_EQ(IOResult(), kIoNotOpen);
  file.Size();
  EXPECT_EQ(IOResult(), kIoNotOpen);
  file.Close();
  EXPECT_EQ(IOResult(), kIoNotOpen);
  EXPECT_FALSE(NativeExists(drive_.nativePath("a.wav")));
}

TEST_F(BinFileTest, OpenFailuresLeaveTheSystemsNumber) {
  WriteNative(drive_.nativePath("plain.wav"), "x");
  struct Case {
    const char* path;
    void (BinFile::*open)();
    int code;
  } cases[] = {
      {"C:\\missing.wav", &BinFile::Reset, kErrFileNotFound},
      {"C:\\missing.wav", &BinFile::ResetReadWrite, kErrFileNotFound},
      {"C:\\nofolder\\a.wav", &BinFile::Reset, kErrPathNotFound},
      {"C:\\nofolder\\a.wav", &BinFile::Rewrite, kErrPathNotFound},
      {"Q:\\a.wav", &BinFile::Reset, kErrPathNotFound},
      {"Q:\\a.wav", &BinFile::Rewrite, kErrPathNotFound},
  };
  for (const Case& c : cases) {
    BinFile file;
    file.Assign(c.path);
    (file.*c.open)();
    EXPECT_FALSE(file.IsOpen()) << c.path;
    EXPECT_EQ(IOResult(), c.code) << c.path;
  }
}

// A file is written only where its name says: a link at the name, also one that leads
// nowhere, is never followed, so nothing appears or changes where it points. A new file is
// made only where nothing stands at all.
TEST_F(BinFileTest, WritingNeverFollowsALinkAndANewFileNeedsAFreeName) {
  const std::string elsewhere = drive_.nativePath("elsewhere");
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
  WriteNative(elsewhere + "/kept.wav", "kept");
  WriteNative(drive_.nativePath("plain.wav"), "plain");
  ASSERT_EQ(
      ::symlink((elsewhere + "/missing.wav").c_str(), drive_.nativePath("dangling.wav").c_str()),
      0);
  ASSERT_EQ(::symlink((elsewhere + "/kept.wav").c_str(), drive_.nativePath("link.wav").c_str()), 0);
  ASSERT_EQ(::mkdir(drive_.nativePath("folder.wav").c_str(), 0755), 0);
  const struct {
    const char* name;
    void (BinFile::*open)();
    int code;
  } cases[] = {
      {"dangling.wav", &BinFile::Rewrite, kErrAccessDenied},
      {"link.wav", &BinFile::Rewrite, kErrAccessDenied},
      {"dangling.wav", &BinFile::CreateNew, kErrFileExists},
      {"link.wav", &BinFile::CreateNew, kErrFileExists},
      {"plain.wav", &BinFile::CreateNew, kErrFileExists},
      {"folder.wav", &BinFile::CreateNew, kErrFileExists},
      {"new.wav", &BinFile::CreateNew, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.open == &BinFile::Rewrite ? " Rewrite" : " CreateNew"));
    BinFile file;
    file.Assign(drive_.path(c.name));
    (file.*c.open)();
    EXPECT_EQ(file.IsOpen(), c.code == 0);
    EXPECT_EQ(IOResult(), c.code);
    if (file.IsOpen()) {
      file.Write("new", 3);
      file.Close();
      EXPECT_EQ(IOResult(), 0);
    }
  }
  EXPECT_FALSE(NativeExists(elsewhere + "/missing.wav"));
  EXPECT_EQ(ReadNative(elsewhere + "/kept.wav"), "kept");
  EXPECT_EQ(ReadNative(drive_.nativePath("plain.wav")), "plain");
  EXPECT_EQ(ReadNative(drive_.nativePath("new.wav")), "new");
}

// A ".wav" that is a named pipe, a socket or a device: no open waits for another program,
// and each is refused with its own status, as a folder is with 5.
TEST_F(BinFileTest, SpecialFilesAreRefusedWithoutWaiting) {
  testing_support::MakeNamedPipe(drive_.nativePath("pipe.wav"));
  testing_support::MakeSocketFile(drive_.nativePath("socket.wav"));
  testing_support::MakeDeviceLink(drive_.nativePath("device.wav"));
  ASSERT_EQ(::mkdir(drive_.nativePath("folder.wav").c_str(), 0755), 0);
  // device.wav is a link to a device: a file to be written is never reached through one.
  const struct {
    const char* name;
    int code;
    int rewriteCode;
  } files[] = {{"pipe.wav", kErrNotRegularFile, kErrNotRegularFile},
               {"socket.wav", kErrNotRegularFile, kErrNotRegularFile},
               {"device.wav", kErrNotRegularFile, kErrAccessDenied},
               {"folder.wav", kErrAccessDenied, kErrAccessDenied}};
  const struct {
    const char* name;
    void (BinFile::*open)();
  } opens[] = {{"Reset", &BinFile::Reset},
               {"ResetReadWrite", &BinFile::ResetReadWrite},
               {"Rewrite", &BinFile::Rewrite}};
  for (const auto& f : files) {
    for (const auto& o : opens) {
      SCOPED_TRACE(std::string(f.name) + " " + o.name);
      bool open = true;
      int code = -1;
      const bool prompt =
          testing_support::ReturnsWithoutWaitingForAWriter(drive_.nativePath("pipe.wav"), [&] {
            BinFile file;
            file.Assign(drive_.path(f.name));
            (file.*o.open)();
            open = file.IsOpen();
            code = IOResult();  // the status belongs to this thread
          });
      EXPECT_TRUE(prompt) << "the open waited for a writer";
      EXPECT_FALSE(open);
      EXPECT_EQ(code, o.open == &BinFile::Rewrite ? f.rewriteCode : f.code);
    }
  }
  EXPECT_THAT(SysErrorMessage(kErrNotRegularFile), HasSubstr("keine gewöhnliche Datei"));
  // A regular file still opens, reads and writes as before.
  WriteNative(drive_.nativePath("plain.wav"), "abcd");
  BinFile file;
  file.Assign(drive_.path("plain.wav"));
  file.ResetReadWrite();
  char back[4];
  EXPECT_EQ(file.Read(back, 4), 4u);
  file.Write("ef", 2);
  file.Close();
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(ReadNative(drive_.nativePath("plain.wav")), "abcdef");
}

TEST_F(BinFileTest, DriveNotReadyLeaves21) {
  InstallTestDrives({{'C', drive_.native(), DriveType::Fixed, "", "ext4", false},
                     {'A', drive_.native(), DriveType::Removable, "", "", true}});
  WriteNative(drive_.nativePath("a.wav"), "x");
  BinFile file;
  file.Assign("A:\\a.wav");
  file.Reset();
  EXPECT_EQ(IOResult(), kErrNotReady);
  file.Rewrite();
  EXPECT_EQ(IOResult(), kErrNotReady);
  EXPECT_EQ(ReadNative(drive_.nativePath("a.wav")), "x");
}

TEST_F(BinFileTest, ReadOnlyFileRefusesWritingOpen) {
  if (geteuid() == 0) GTEST_SKIP() << "root opens read-only files for writing all the same";
  WriteNative(drive_.nativePath("a.wav"), "x");
  ASSERT_EQ(chmod(drive_.nativePath("a.wav").c_str(), 0444), 0);
  BinFile file;
  file.Assign(drive_.path("a.wav"));
  file.ResetReadWrite();
  EXPECT_EQ(IOResult(), kErrAccessDenied);
  file.Reset();  // reading is still allowed
  EXPECT_EQ(IOResult(), 0);
}

TEST_F(BinFileTest, WritingToAReadOnlyOpenFails) {
  WriteNative(drive_.nativePath("a.wav"), "0123");
  BinFile file;
  file.Assign(drive_.path("a.wav"));
  file.Reset();
  file.Write("abcd", 4);
  file.Close();  // buffered bytes may only be refused here
  EXPECT_NE(IOResult(), 0);
  EXPECT_EQ(ReadNative(drive_.nativePath("a.wav")), "0123");
}

TEST_F(BinFileTest, StatusBelongsToTheThreadThatFailed) {
  int otherThread = -1;
  std::thread([&] {
    BinFile file;
    file.Assign(drive_.path("missing.wav"));
    file.Reset();
    otherThread = IOResult();
  }).join();
  EXPECT_EQ(otherThread, kErrFileNotFound);
  EXPECT_FALSE(IoStatusPending());
  EXPECT_EQ(IOResult(), 0);
}

TEST_F(BinFileTest, BoundFileOpensAgainAfterClose) {
  BinFile file;
  file.Assign(drive_.path("a.wav"));
  EXPECT_EQ(file.Name(), "C:\\a.wav");
  file.Rewrite();
  file.Write("abc", 3);
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  file.Reset();
  EXPECT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Size(), 3u);
  file.Close();
  EXPECT_EQ(IOResult(), 0);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// CopyTo moves bytes between positions of two files, after whatever each has buffered,
// within one file system (in the kernel) and across two (through our buffer).
TEST(BinFileCopyTest, CopiesBetweenPositionsOnOneOrTwoFileSystems) {
  TempDrive drive;
  testing_support::SmallTmpfs tmpfs(1 << 20);
  const bool twoFileSystems = tmpfs.mounted();
  std::vector<TestDrive> drives = {{'C', drive.native(), DriveType::Fixed, "", "", false}};
  if (twoFileSystems)
    drives.push_back({'D', tmpfs.nativePath(""), DriveType::RamDisk, "", "", false});
  InstallTestDrives(drives);

  const std::string source = Bytes(300000);
  WriteNative(drive.nativePath("source.wav"), source);
  for (const std::string target : {"C:\\copy.wav", "D:\\copy.wav"}) {
    if (target[0] == 'D' && !twoFileSystems) continue;
    SCOPED_TRACE(target);
    BinFile from, to;
    from.Assign("C:\\source.wav");
    from.Reset();
    char skipped[10];
    from.Read(skipped, sizeof skipped);  // the source's read-ahead is ahead of its position
    to.Assign(target);
    to.Rewrite();
    to.Write("head", 4);  // still in the target's buffer
    from.CopyTo(to, 250000);
    EXPECT_EQ(IOResult(), 0);
    EXPECT_EQ(from.Position(), 250010u);
    EXPECT_EQ(to.Position(), 250004u);
    to.Write("tail", 4);
    from.CopyTo(to, 60000);  // only 49,990 bytes are left
    EXPECT_EQ(IOResult(), kIoShortRead);
    to.Close();
    from.Close();
    EXPECT_EQ(IOResult(), 0);
    const std::string copied =
        ReadNative(target[0] == 'C' ? drive.nativePath("copy.wav") : tmpfs.nativePath("copy.wav"));
    const std::string expected =
        "head" + source.substr(10, 250000) + "tail" + source.substr(250010);
    EXPECT_EQ(copied.size(), expected.size());
    const auto diff = std::mismatch(copied.begin(), copied.end(), expected.begin(), expected.end());
    EXPECT_TRUE(diff.first == copied.end() && diff.second == expected.end())
        << "first difference at byte " << (diff.first - copied.begin());
  }
  ClearTestDrives();
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// The end of silence is searched block by block from the end of a file backwards; the
// buffer then fills with what lies before the position.
TEST(BinFileBackwardTest, BlocksReadBackwardsMatchTheFile) {
  TempDrive drive;
  const std::string bytes = Bytes(1000 * 1000 + 123);
  WriteNative(drive.nativePath("take.wav"), bytes);
  BinFile file;
  file.Assign(drive.path("take.wav"));
  file.Reset();
  std::string block(4096, '\0');
  std::size_t blocks = 0;
  for (std::uint64_t pos = bytes.size() - 4096;; pos -= 4096) {
    file.Seek(pos);
    ASSERT_EQ(file.Read(block.data(), block.size()), block.size()) << pos;
    ASSERT_EQ(IOResult(), 0) << pos;
    EXPECT_EQ(block, bytes.substr(pos, 4096)) << pos;
    EXPECT_EQ(file.Position(), pos + 4096);
    ++blocks;
    if (pos < 4096) break;
  }
  EXPECT_EQ(blocks, bytes.size() / 4096);
  // Forward again after the backward walk.
  file.Seek(500000);
  file.Read(block.data(), block.size());
  EXPECT_EQ(block, bytes.substr(500000, 4096));
  file.Close();
  EXPECT_EQ(IOResult(), 0);
}

}  // namespace
}  // namespace platform
