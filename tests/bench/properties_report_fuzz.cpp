// libFuzzer target: any file image through ReadWaveFile, then the properties report of the
// record it leaves, with every cell of every grid turned into text.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/drive_map.h"
#include "platform/message_sink.h"
#include "properties/report.h"
#include "wavefile/reader.h"

namespace {

// Keeps the cell texts from being optimised away.
volatile std::size_t shownLength = 0;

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
    std::string f = "/dev/shm/sonivue-properties-fuzz-" + std::to_string(getpid());
    mkdir(f.c_str(), 0700);
    static SilentSink sink;
    platform::InstallMessageSink(&sink);
    platform::InstallTestDrives({{'C', f, platform::DriveType::Fixed, "", "", false}});
    return f;
  }();
  return folder;
}

// Reads every cell, so that a cell outside what the grid holds shows up as a fault.
std::size_t TouchCells(const properties::Grid& grid) {
  std::size_t length = 0;
  for (std::size_t row = 0; row <= grid.RowCount(); ++row)
    for (int column = -1; column <= grid.Columns(); ++column)
      length += grid.Cell(column, row).size();
  return length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string native = FuzzFolder() + "/f.wav";
  if (FILE* out = std::fopen(native.c_str(), "wb")) {
    std::fwrite(data, 1, size, out);
    std::fclose(out);
  }
  std::vector<unsigned char> buffer(4096);
  std::vector<std::string> lines;
  RWave W;
  W.DataBuffer = buffer.data();
  W.DataBufferSize = static_cast<std::uint32_t>(buffer.size());
  W.ChunkLines = &lines;
  W.FileName = "C:\\f.wav";
  ReadWaveFile(W);
  const properties::PropertiesReport report = properties::BuildPropertiesReport(W);
  std::size_t length = report.overview.summary.size();
  for (const properties::ChunkPage& page : report.pages) {
    if (page.grid) length += TouchCells(*page.grid);
    if (page.peaks) length += TouchCells(*page.peaks);
  }
  shownLength = length;
  return 0;
}
