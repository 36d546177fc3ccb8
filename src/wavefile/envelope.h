// The whole file's envelope for the overview: for each pixel column and channel the least
// and the greatest sample of the column's frames. Filled column by column, by one
// sequential read of the samples or at once from the file's own peak envelope ("levl").
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "wavefile/rwave.h"
#include "wavefile/sample_coding.h"

namespace wavefile {

// Samples on one scale for every coding: 16 bits, as the page view draws them.
struct EnvelopePair {
  std::int16_t min = 0;
  std::int16_t max = 0;
};

// One pair per column and channel, whatever the file's length. One thread writes, columns
// in order; any other thread may read the columns below Filled() meanwhile.
class Envelope {
 public:
  Envelope(int columns, int channels);
  Envelope(const Envelope&) = delete;
  Envelope& operator=(const Envelope&) = delete;

  int Columns() const { return columns_; }
  int Channels() const { return channels_; }
  int Filled() const { return filled_.load(std::memory_order_acquire); }
  EnvelopePair At(int column, int channel) const {
    return pairs_[static_cast<std::size_t>(column) * channels_ + channel];
  }

  // --- The writer's side.
  EnvelopePair& Slot(int column, int channel) {
    return pairs_[static_cast<std::size_t>(column) * channels_ + channel];
  }
  // Columns below `columns` are final from now on.
  void SetFilled(int columns) { filled_.store(columns, std::memory_order_release); }

 private:
  int columns_;
  int channels_;
  std::vector<EnvelopePair> pairs_;
  std::atomic<int> filled_{0};
};

// Where a file's samples lie and how they are coded, as the reader found them.
struct EnvelopeSource {
  std::string programPath;
  std::uint64_t dataOffset = 0;
  std::uint64_t dataBytes = 0;
  std::uint16_t channels = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t formatTag = WAVE_FORMAT_PCM;
  std::vector<unsigned char> formatExtension;  // the "fmt " bytes after the first 18
  bool readWhole = true;                       // false: the reader gave up on the file
};

EnvelopeSource EnvelopeSourceOf(const RWave& wave);

// The coding of the samples when the page view draws them (every coding that plays, in
// containers that fill the frame); nothing otherwise.
std::optional<SampleCoding> EnvelopeCoding(const EnvelopeSource& source);
inline bool EnvelopeCodingSupported(const EnvelopeSource& source) {
  return EnvelopeCoding(source).has_value();
}

// Columns share the frames evenly: the first frame that column `column` shows.
std::uint64_t FirstFrameOfColumn(int column, std::uint64_t frames, int columns);
// The column that shows frame `frame` among `frames` spread over `columns`.
int ColumnOfFrame(std::uint64_t frame, std::uint64_t frames, int columns);

// Reads the samples once from start to end and fills `envelope` column by column. Asks
// `goOn` before each block and stops when it answers false. Returns 0 when complete, -1 when
// cancelled or the coding is not supported, otherwise the I/O status code of the failed step (the
// columns read so far stay filled).
int ComputeEnvelope(const EnvelopeSource& source, Envelope& envelope,
                    const std::function<bool()>& goOn);

// The file's "levl" chunk, or nullptr.
const RChunk* FindLevlChunk(pChunk chain);

// Fills `envelope` from a "levl" chunk's content when it describes these samples: 16-bit
// peak values of the file's channel count, covering every frame. False, and `envelope`
// untouched, when it does not fit.
bool EnvelopeFromLevl(const unsigned char* content, std::uint32_t size,
                      const EnvelopeSource& source, Envelope& envelope);

}  // namespace wavefile
