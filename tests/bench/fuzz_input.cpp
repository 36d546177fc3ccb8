// The fuzz targets' private drive under /dev/shm and their reading of one image.
#include "fuzz_input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/drive_map.h"
#include "platform/message_sink.h"
#include "wavefile/reader.h"

namespace {

// Drops every message and answers each question with no, so a run never waits for a user.
class SilentSink : public platform::MessageSink {
 public:
  void ShowMessage(const std::string&) override {}
  void WarningBox(const std::string&) override {}
  void ErrorBox(const std::string&, const std::string&) override {}
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  void InformationBox(const std::string&, const std::string&) override {}
};

const std::string& FuzzFolder() {
  // The static initializer runs once, on the first call, and sets up folder, sink and drive
  // together. The process id keeps fuzzers running in parallel out of each other's files.
  static const std::string folder = [] {
    std::string f = "/dev/shm/sonivue-fuzz-" + std::to_string(getpid());
    mkdir(f.c_str(), 0700);
    // Static because its address is handed out and used after this lambda returns.
    static SilentSink sink;
    platform::InstallMessageSink(&sink);
    platform::InstallTestDrives({{'C', f, platform::DriveType::Fixed, "", "", false}});
    return f;
  }();
  return folder;
}

}  // namespace

FuzzRecord::FuzzRecord() : buffer(4096) {
  // W points into this record's own members, so it is usable only while the record lives and
  // `buffer` is not resized.
  W.DataBuffer = buffer.data();
  W.DataBufferSize = static_cast<std::uint32_t>(buffer.size());
  W.ChunkLines = &lines;
  W.FileName = "C:\\f.wav";
}

std::string FuzzNativePath() {
  return FuzzFolder() + "/f.wav";
}

void ReadFuzzImage(const std::uint8_t* data, std::size_t size, FuzzRecord& record) {
  // Has to come before the read: the first call also maps drive C:, which W.FileName relies on.
  const std::string native = FuzzNativePath();
  if (FILE* out = std::fopen(native.c_str(), "wb")) {
    std::fwrite(data, 1, size, out);
    std::fclose(out);
  }
  ReadWaveFile(record.W);
}
