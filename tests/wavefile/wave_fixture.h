// The fixture of the wave file tests: a private drive C:, a record set up as the main
// window sets it up (4096-byte buffer, line list), and a sink that keeps every box.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/recording_sink.h"
#include "support/temp_drive.h"
#include "wavefile/debug_mode.h"
#include "wavefile/rwave.h"

namespace testing_support {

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
  platform::RecordingSink sink;
  std::vector<unsigned char> buffer = std::vector<unsigned char>(4096, 0xEE);
  ChunkLineList lines;
  RWave W;
};

// The I/O error box as the user sees it.
std::string IoBox(const std::string& where, const std::string& step, int code);

// The names in a native folder, sorted.
std::vector<std::string> FolderContent(const std::string& native);

// Output of a shell command (stdout and stderr).
std::string RunCommand(const std::string& command);

}  // namespace testing_support
