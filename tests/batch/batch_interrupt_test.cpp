// Ctrl+C or SIGTERM in the middle of a strip over large files: the file in hand is finished
// or put back by the edit cycle, no other file is begun, nothing is left half-written; the
// program then ends by the signal, which a shell shows as 130 or 143.
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_files.h"
#include "batch/batch_run.h"
#include "support/temp_drive.h"
#include "wavefile/little_endian.h"

namespace testing_support {
namespace {

// Whether `piece` stands somewhere in `whole`. A search for the whole piece at once compares
// megabytes at every place its first byte matches, which takes minutes under the address
// sanitizer; a short head finds the candidates, and each is compared once.
bool StandsIn(const std::string& whole, const std::string& piece) {
  const std::string head = piece.substr(0, 64);
  for (std::size_t at = whole.find(head); at != std::string::npos; at = whole.find(head, at + 1))
    if (whole.compare(at, piece.size(), piece) == 0) return true;
  return false;
}

// Large enough that a strip takes a good part of a second, small enough for a test folder.
constexpr std::size_t kFrames = 6'000'000;  // 24 MB of 16-bit stereo

std::uint32_t GetU32At(const std::string& image, std::size_t at) {
  return wavefile::GetU32(reinterpret_cast<const unsigned char*>(image.data() + at));
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(BatchInterruptTest, TheFileInHandIsFinishedOrPutBackAndNoOtherIsBegun) {
  const std::string original = QuietEndsFile(2, kFrames);
  const std::string originalData = DataChunkOf(original);
  const std::string loud = originalData.substr(kFrames / 3 * 4, (kFrames / 3) * 4);
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    TempFolder folder;
    const std::vector<std::string> names = {"a", "b", "c"};
    for (const std::string& name : names) folder.Put(name + ".wav", original);

    bool signalled = false;
    // The program cannot write its line for the first file until the signal has come, so
    // it cannot begin another one before, however fast this machine is.
    const BatchResult result =
        RunBatchBlocked({"strip", "--jobs", "1", folder.path()}, [&](pid_t pid) {
          // The edit of the first file has begun once its backup is there.
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
          while (!NativeExists(folder / "a_OLD.wav") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
          signalled = kill(pid, signal) == 0;
        });
    ASSERT_TRUE(signalled);
    EXPECT_EQ(result.signal, signal) << result.status;
    EXPECT_TRUE(result.OutLines().back().starts_with("Abgebrochen: ")) << result.out;
    EXPECT_TRUE(Contains(result.err, "sonivue-batch: unterbrochen")) << result.err;

    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      const std::string image = ReadNative(folder / (name + ".wav"));
      if (!NativeExists(folder / (name + "_OLD.wav"))) {
        EXPECT_TRUE(SameBytes(image, original));
        continue;
      }
      // Finished: a whole file whose lengths match, holding a piece of the original that
      // keeps all of its sound; the original waits beside it.
      EXPECT_TRUE(SameBytes(ReadNative(folder / (name + "_OLD.wav")), original));
      ASSERT_GE(image.size(), 44u);
      EXPECT_EQ(GetU32At(image, 4), image.size() - 8);
      const std::string data = DataChunkOf(image);
      EXPECT_LT(data.size(), originalData.size());
      EXPECT_TRUE(StandsIn(originalData, data));
      EXPECT_TRUE(StandsIn(data, loud));
    }
    // The file in hand when the signal came is either done or undone by the engine.
    EXPECT_TRUE(Contains(result.out, "fertig: " + folder / "a.wav") ||
                Contains(result.out, "zurückgesetzt: " + folder / "a.wav"))
        << result.out;
    // The signal came while the first file was in hand: the others were never begun.
    for (const std::string name : {"b", "c"}) {
      EXPECT_FALSE(NativeExists(folder / (name + "_OLD.wav"))) << name;
      EXPECT_EQ(ReadNative(folder / (name + ".wav")), original) << name;
    }
    std::vector<std::string> expected = {"a.wav", "b.wav", "c.wav"};
    for (const std::string& name : names)
      if (NativeExists(folder / (name + "_OLD.wav"))) expected.push_back(name + "_OLD.wav");
    std::vector<std::string> present = NamesIn(folder.path());
    std::sort(present.begin(), present.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(present, expected);
  }
}

// More files than a report reads before it writes its first lines.
std::vector<std::string> ManySmallFiles(const TempFolder& folder) {
  std::vector<std::string> paths;
  for (int i = 0; i < 1100; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%04d.wav", i);
    paths.push_back(folder.Put(name, DistinctFile(1, 4)));
  }
  return paths;
}

// Sends SIGINT once the report's first lines stand in the pipe: nothing reads them, so the
// report waits in the middle of writing when the signal comes.
bool SignalOnceWriting(pid_t pid, int out) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (int waiting = 0; ioctl(out, FIONREAD, &waiting) == 0 && waiting == 0 &&
                        std::chrono::steady_clock::now() < deadline;)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return kill(pid, SIGINT) == 0;
}

std::vector<std::string> ReportedPaths(const BatchResult& result) {
  std::vector<std::string> reported;
  for (const auto& file : result.JsonLines()) reported.push_back(file["path"]);
  return reported;
}

TEST(BatchInterruptTest, AReportReadsNoNewFileAfterCtrlCAndEndsWithWholeLines) {
  TempFolder folder;
  const std::vector<std::string> paths = ManySmallFiles(folder);
  bool signalled = false;
  const BatchResult result = RunBatchHeld({"report", folder.path()}, [&](pid_t pid, int out) {
    signalled = SignalOnceWriting(pid, out);
  });
  ASSERT_TRUE(signalled);
  EXPECT_EQ(result.signal, SIGINT) << result.status;
  EXPECT_TRUE(Contains(result.err, "sonivue-batch: unterbrochen")) << result.err;
  // Whole lines of the first files, in their order, and not all of them.
  const std::vector<std::string> reported = ReportedPaths(result);
  ASSERT_FALSE(reported.empty());
  EXPECT_LT(reported.size(), paths.size());
  EXPECT_TRUE(std::equal(reported.begin(), reported.end(), paths.begin()));
  EXPECT_TRUE(result.out.ends_with("\n"));
}

// A script's background job, or nohup, starts the program with the signal ignored: Ctrl+C
// at the terminal is not meant for it.
TEST(BatchInterruptTest, ASignalIgnoredByWhoStartedTheRunStaysIgnored) {
  TempFolder folder;
  const std::vector<std::string> paths = ManySmallFiles(folder);
  bool signalled = false;
  // The program inherits the ignored signal; the test takes its own handling back at once.
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &before);
  const BatchResult result = RunBatchHeld({"report", folder.path()}, [&](pid_t pid, int out) {
    sigaction(SIGINT, &before, nullptr);
    signalled = SignalOnceWriting(pid, out);
  });
  ASSERT_TRUE(signalled);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReportedPaths(result), paths);
}

}  // namespace
}  // namespace testing_support
