// libFuzzer target: any file image through ReadWaveFile and ReloadWaveData, the chain it
// reads through the rewriting of a cut-out file's chunks, and the completeness test.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/drive_map.h"
#include "platform/message_sink.h"
#include "wavefile/complete_check.h"
#include "wavefile/cut_chain.h"
#include "wavefile/debug_mode.h"
#include "wavefile/reader.h"

namespace {

class SilentSink : public platform::MessageSink {
 public:
  void ShowMessage(const std::string&) override {}
  void WarningBox(const std::string&) override {}
  void ErrorBox(const std::string&, const std::string&) override {}
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  void InformationBox(const std::string&, const std::string&) override {}
};

const std::string& FuzzFolder() {
  static const std::string folder = [] {
    std::string f = "/dev/shm/sonivue-fuzz-" + std::to_string(getpid());
    mkdir(f.c_str(), 0700);
    static SilentSink sink;
    platform::InstallMessageSink(&sink);
    platform::InstallTestDrives({{'C', f, platform::DriveType::Fixed, "", "", false}});
    return f;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string native = FuzzFolder() + "/f.wav";
  if (FILE* out = std::fopen(native.c_str(), "wb")) {
    std::fwrite(data, 1, size, out);
    std::fclose(out);
  }
  DebugMode = size > 0 && (data[0] & 1);
  std::vector<unsigned char> buffer(4096);
  std::vector<std::string> lines;
  RWave W;
  W.DataBuffer = buffer.data();
  W.DataBufferSize = static_cast<std::uint32_t>(buffer.size());
  W.ChunkLines = &lines;
  W.FileName = "C:\\f.wav";
  ReadWaveFile(W);
  const int viewWidth = 600;
  const int pages =
      W.Hdr.nBlockAlign ? static_cast<int>(W.DataBlockSize / W.Hdr.nBlockAlign / viewWidth) : 0;
  ReloadWaveData(W, pages, viewWidth);

  // Cut points taken from the file itself, so that they meet its cue points.
  const std::uint32_t frames = W.Hdr.nBlockAlign ? W.DataBlockSize / W.Hdr.nBlockAlign : 0;
  const std::uint32_t first = size > 1 ? data[size - 1] * 97u % (frames + 1) : 0;
  CutChain cut(W.ChunkChain, first, frames - first);
  for (pChunk c = cut.Chain(); c; c = c->Prev) {
    volatile unsigned char sink = 0;
    for (std::uint32_t k = 0; k < c->Size; ++k) sink = sink + c->Data[k];
  }
  ReadsAsCompleteWaveFile(W.FileName);
  return 0;
}
