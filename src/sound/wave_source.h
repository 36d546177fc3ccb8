// A WAVE file or in-memory image opened for playback: its sample coding, where its
// samples lie, and reads of the sample data at any position. No Qt, so both sound back
// ends share one reading of the header, the one the wave file engine walks.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wavefile/layout_walk.h"
#include "wavefile/sample_coding.h"

namespace sound {

// The coding the samples are played as: one of the named plain codings.
using wavefile::SampleCoding;

struct WaveLayout {
  SampleCoding coding = SampleCoding::Int16;
  std::uint16_t channels = 0;
  // WAVE_FORMAT_EXTENSIBLE's speakers of the channels, bit 0 front left; 0 when the format
  // names none.
  std::uint32_t channelMask = 0;
  std::uint32_t sampleRate = 0;
  std::uint32_t bytesPerSample = 0;  // the container, e.g. 3 for 24-bit
  std::uint32_t frameBytes = 0;      // bytesPerSample * channels
  std::uint64_t dataOffset = 0;      // of the first sample in the file
  std::uint64_t dataBytes = 0;       // whole frames only, never beyond the file's end

  std::uint64_t FrameCount() const { return frameBytes == 0 ? 0 : dataBytes / frameBytes; }
  std::chrono::microseconds Duration() const;
};

// Where the bytes come from: a file read with pread, or an image in memory. The header is
// read by the wave file engine's layout walk, as the reader reads it.
using ByteSource = wavefile::LayoutBytes;

// Finds "fmt " and "data" and checks that the service can decode the samples. A "data"
// length that runs past the end of the file is cut to the file (a recording that was
// never closed still plays). Empty `errorText` on success.
WaveLayout ParseWaveLayout(ByteSource& bytes, std::string& errorText);

class WaveSource {
 public:
  // nullptr with a German `errorText` when the file cannot be opened or played.
  static std::unique_ptr<WaveSource> OpenFile(const std::string& programPath,
                                              std::string& errorText);
  static std::unique_ptr<WaveSource> FromImage(std::vector<std::uint8_t> image,
                                               std::string& errorText);

  const WaveLayout& Layout() const { return layout_; }
  // From now on the sound begins at `frame` (0 = the first): reads, the length and the
  // end all count from there. False, with a German `errorText`, when the data has no such
  // frame; the source is then unchanged.
  bool StartAtFrame(std::uint64_t frame, std::string& errorText);
  // Reads sample bytes from `dataPosition` (0 = first sample), never past the data's end.
  std::size_t ReadData(std::uint64_t dataPosition, void* buffer, std::size_t count);

 private:
  WaveSource(std::unique_ptr<ByteSource> bytes, const WaveLayout& layout)
      : bytes_(std::move(bytes)), layout_(layout) {}
  static std::unique_ptr<WaveSource> Open(std::unique_ptr<ByteSource> bytes,
                                          std::string& errorText);

  std::unique_ptr<ByteSource> bytes_;
  WaveLayout layout_;
};

}  // namespace sound
