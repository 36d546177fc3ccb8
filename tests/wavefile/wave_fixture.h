// The fixture of the wave file tests: a private drive C:, a record set up as the main
// window sets it up (4096-byte buffer, line list), a sink that keeps every box, and a
// private trash that does not exist yet.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/recording_sink.h"
#include "support/temp_drive.h"
#include "wavefile/debug_mode.h"
#include "wavefile/rwave.h"

namespace testing_support {

// The desktop's data folder of a test, removed at the end; XDG_DATA_HOME points at it
// (and back where it pointed before) for the test's duration.
class TempDataHome {
 public:
  TempDataHome();
  ~TempDataHome();
  TempDataHome(const TempDataHome&) = delete;
  TempDataHome& operator=(const TempDataHome&) = delete;

  // The native path of a file moved to the trash under `name`.
  std::string Trashed(const std::string& name) const { return trash() + "/files/" + name; }
  std::string trash() const { return folder_ + "/data/Trash"; }

 private:
  std::string folder_;
  std::optional<std::string> old_;
};

// A record of its own for reading a file back, set up as the window sets one up.
struct ReadBackRecord {
  ReadBackRecord() {
    R.DataBuffer = buffer.data();
    R.DataBufferSize = static_cast<std::uint32_t>(buffer.size());
    R.ChunkLines = &lines;
  }
  ReadBackRecord(const ReadBackRecord&) = delete;
  ReadBackRecord& operator=(const ReadBackRecord&) = delete;

  std::vector<unsigned char> buffer = std::vector<unsigned char>(4096);
  ChunkLineList lines;
  RWave R;
};

class WaveTest : public ::testing::Test {
 public:
  WaveTest() {
    W.DataBuffer = buffer.data();
    W.DataBufferSize = static_cast<std::uint32_t>(buffer.size());
    W.ChunkLines = &lines;
  }
  ~WaveTest() override { DebugMode = false; }

  // Writes the image to C:\name and points the record at it.
  void Put(const std::string& name, const std::string& image) {
    WriteNative(drive.nativePath(name), image);
    W.FileName = drive.path(name);
  }
  std::string Get(const std::string& name) const { return ReadNative(drive.nativePath(name)); }
  bool Exists(const std::string& name) const { return NativeExists(drive.nativePath(name)); }

  TempDrive drive;
  TempDataHome dataHome;
  platform::RecordingSink sink;
  std::vector<unsigned char> buffer = std::vector<unsigned char>(4096, 0xEE);
  ChunkLineList lines;
  RWave W;
};

// Another program overwrites the file in place (same file, new bytes), as a recorder or an
// editor would; it returns once the file's modification time shows the change, which on a
// coarse file-system clock can take a few milliseconds.
void ChangeBehindTheProgramsBack(const std::string& nativePath, const std::string& bytes);

// The I/O error box as the user sees it.
std::string IoBox(const std::string& where, const std::string& step, int code);

// The names in a native folder, sorted.
std::vector<std::string> FolderContent(const std::string& native);

// Output of a shell command (stdout and stderr).
std::string RunCommand(const std::string& command);

}  // namespace testing_support
