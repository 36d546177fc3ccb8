// The overview's envelope: one sequential read of the samples, folded column by column,
// or the file's own peak envelope folded the same way.
#include "wavefile/envelope.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/bin_file.h"
#include "platform/drive_map.h"
#include "platform/io_status.h"
#include "wavefile/chunk_chain.h"
#include "wavefile/chunk_contents.h"
#include "wavefile/envelope_fold.h"
#include "wavefile/little_endian.h"

namespace wavefile {
namespace {

constexpr int kShortRead = 100;
// Large enough that the disk reads at its own speed and a read costs little beside its copy,
// small enough that the block is still in the processor's cache when it is folded (1 MiB
// cost a fifth more time than 512 KiB on a warm 2 GB file), and that a cancel is seen
// within milliseconds.
constexpr std::size_t kReadBlockBytes = 1 << 19;

// A file with fewer frames than columns gives each column the frame under it.
std::uint64_t EndFrame(int column, std::uint64_t frames, int columns) {
  return std::max(FirstFrameOfColumn(column, frames, columns) + 1,
                  FirstFrameOfColumn(column + 1, frames, columns));
}

// The column's range into its slots; a channel without samples draws nothing.
void Store(const FoldRange& range, Envelope& envelope, int column) {
  for (int ch = 0; ch < envelope.Channels(); ++ch) {
    EnvelopePair& slot = envelope.Slot(column, ch);
    const bool empty = range.min[ch] > range.max[ch];
    slot.min = static_cast<std::int16_t>(empty ? 0 : range.min[ch]);
    slot.max = static_cast<std::int16_t>(empty ? 0 : range.max[ch]);
  }
}

// Reads exactly `count` bytes at `offset`; 0 or the status code of the failure.
int ReadFully(int fd, std::uint64_t offset, unsigned char* buffer, std::size_t count) {
  while (count > 0) {
    const ssize_t n = pread(fd, buffer, count, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return platform::ErrorFromErrno(errno);
    }
    if (n == 0) return kShortRead;
    buffer += n;
    offset += std::uint64_t(n);
    count -= std::size_t(n);
  }
  return 0;
}

// Codings the fold's vector paths do not read (32 bits, floats, G.711): each channel
// through the engine's decoding to the same 16-bit scale, a stretch at a time.
void FoldDecoded(const SampleCoding& coding, const unsigned char* frames, std::uint64_t count,
                 int channels, FoldRange& range) {
  constexpr std::uint64_t kStretch = 1024;
  std::int16_t values[kStretch];
  const std::size_t frameBytes = std::size_t{coding.bytes} * channels;
  for (int ch = 0; ch < channels; ++ch) {
    for (std::uint64_t done = 0; done < count;) {
      const auto n = static_cast<std::size_t>(std::min(kStretch, count - done));
      Samples16(coding, frames + done * frameBytes + std::size_t(ch) * coding.bytes, n, frameBytes,
                values);
      const auto [low, high] = std::minmax_element(values, values + n);
      range.min[ch] = std::min<int>(range.min[ch], *low);
      range.max[ch] = std::max<int>(range.max[ch], *high);
      done += n;
    }
  }
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

Envelope::Envelope(int columns, int channels)
    : columns_(std::max(columns, 0)),
      channels_(std::max(channels, 0)),
      pairs_(static_cast<std::size_t>(columns_) * channels_) {}

std::uint64_t FirstFrameOfColumn(int column, std::uint64_t frames, int columns) {
  if (columns <= 0) return 0;
  return std::uint64_t(std::max(column, 0)) * frames / std::uint64_t(columns);
}

EnvelopeSource EnvelopeSourceOf(const RWave& wave) {
  EnvelopeSource source;
  source.programPath = wave.FileName;
  source.dataOffset = wave.DataOffset;
  source.dataBytes = wave.DataBlockSize;
  source.channels = wave.Hdr.nChannels;
  source.bitsPerSample = wave.Hdr.wBitsPerSample;
  source.blockAlign = wave.Hdr.nBlockAlign;
  source.formatTag = wave.Hdr.wFormatTag;
  source.formatExtension = wave.FmtExtension;
  source.readWhole = !wave.ReadAborted;
  return source;
}

std::optional<SampleCoding> EnvelopeCoding(const EnvelopeSource& source) {
  if (!source.readWhole || source.channels == 0) return std::nullopt;
  WAVEFORMATEX hdr;
  hdr.wFormatTag = source.formatTag;
  hdr.nChannels = source.channels;
  hdr.wBitsPerSample = source.bitsPerSample;
  hdr.nBlockAlign = source.blockAlign;
  const std::optional<SampleCoding> coding = AudibleCodingOf(hdr, source.formatExtension);
  if (!coding || std::uint32_t{coding->bytes} * source.channels != source.blockAlign)
    return std::nullopt;
  return coding;
}

int ColumnOfFrame(std::uint64_t frame, std::uint64_t frames, int columns) {
  if (frames == 0 || columns <= 0) return 0;
  frame = std::min(frame, frames - 1);
  // The column whose frames hold `frame`: the last column that begins at or before it.
  int column = static_cast<int>(frame * std::uint64_t(columns) / frames);
  while (column + 1 < columns && FirstFrameOfColumn(column + 1, frames, columns) <= frame) ++column;
  while (column > 0 && FirstFrameOfColumn(column, frames, columns) > frame) --column;
  return column;
}

int ComputeEnvelope(const EnvelopeSource& source, Envelope& envelope,
                    const std::function<bool()>& goOn) {
  const std::optional<SampleCoding> coding = EnvelopeCoding(source);
  if (!coding || envelope.Channels() != source.channels) return -1;
  const int columns = envelope.Columns();
  const std::uint64_t frames = source.dataBytes / source.blockAlign;
  if (frames == 0 || columns == 0) {
    envelope.SetFilled(columns);
    return 0;
  }
  const std::optional<std::string> native = platform::ToNativePath(source.programPath);
  if (!native) return platform::ErrorFromErrno(ENOENT);
  const platform::OpenedFile opened = platform::OpenRegularFile(*native, O_RDONLY);
  if (opened.fd < 0) return opened.error;
  const FileDescriptor file(opened.fd);
  posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

  const std::size_t frameBytes = source.blockAlign;
  const int sampleBytes = coding->bytes;
  // 8 bits unsigned, 16 bits, and 20 or 24 bits in three bytes go the fold's own ways.
  const bool folded = coding->kind == SampleKind::UnsignedInt ||
                      (coding->kind == SampleKind::SignedInt && sampleBytes <= 3);
  // A file with fewer frames than columns is read in one block, so that neighbouring
  // columns may share a frame.
  const std::uint64_t blockFrames = std::max<std::uint64_t>(
      {1, kReadBlockBytes / frameBytes, frames < std::uint64_t(columns) ? frames : 0});
  std::vector<unsigned char> buffer(blockFrames * frameBytes);
  const FoldPath path = BestFoldPath();
  FoldRange range(source.channels);
  int column = 0;
  std::uint64_t blockStart = 0;
  while (blockStart < frames && column < columns) {
    if (!goOn()) return -1;
    const std::uint64_t count = std::min(blockFrames, frames - blockStart);
    if (const int code = ReadFully(file.get(), source.dataOffset + blockStart * frameBytes,
                                   buffer.data(), count * frameBytes))
      return code;
    const std::uint64_t blockEnd = blockStart + count;
    while (column < columns) {
      const std::uint64_t first = std::max(FirstFrameOfColumn(column, frames, columns), blockStart);
      const std::uint64_t end = EndFrame(column, frames, columns);
      const std::uint64_t last = std::min(end, blockEnd);
      const unsigned char* run = buffer.data() + (first - blockStart) * frameBytes;
      if (first < last && folded)
        FoldFrames(path, sampleBytes, run, last - first, source.channels, range);
      else if (first < last)
        FoldDecoded(*coding, run, last - first, source.channels, range);
      if (end > blockEnd) break;  // the column goes on in the next block
      Store(range, envelope, column);
      range.Reset();
      envelope.SetFilled(++column);
    }
    blockStart = blockEnd;
  }
  return 0;
}

bool EnvelopeFromLevl(const unsigned char* content, std::uint32_t size,
                      const EnvelopeSource& source, Envelope& envelope) {
  if (!content || source.blockAlign == 0) return false;
  const std::optional<LevlPeaks> peaks = DecodeLevl(ChunkBytes(content, size)).peaks;
  const std::uint64_t frames = source.dataBytes / source.blockAlign;
  // 16-bit values only: the scale of 8-bit peak values is not agreed on among writers.
  if (!peaks || peaks->valueBytes != 2 || peaks->blockSize == 0) return false;
  if (peaks->channels != source.channels || envelope.Channels() != int(source.channels))
    return false;
  const std::uint32_t blockSize = peaks->blockSize;
  if (frames == 0 || peaks->frames != (frames + blockSize - 1) / blockSize) return false;

  const int columns = envelope.Columns();
  for (int column = 0; column < columns; ++column) {
    const std::uint64_t firstPeak = FirstFrameOfColumn(column, frames, columns) / blockSize;
    const std::uint64_t endPeak = std::min<std::uint64_t>(
        (EndFrame(column, frames, columns) + blockSize - 1) / blockSize, peaks->frames);
    for (std::uint32_t ch = 0; ch < peaks->channels; ++ch) {
      std::uint32_t positive = 0;
      std::uint32_t negative = 0;
      for (std::uint64_t k = firstPeak; k < endPeak; ++k) {
        positive = std::max(positive, peaks->At(k, ch, 0));
        negative = std::max(negative, peaks->At(k, ch, peaks->points - 1));
      }
      EnvelopePair& slot = envelope.Slot(column, int(ch));
      slot.max = static_cast<std::int16_t>(std::min<std::uint32_t>(positive, 32767));
      slot.min =
          static_cast<std::int16_t>(-static_cast<int>(std::min<std::uint32_t>(negative, 32768)));
    }
  }
  envelope.SetFilled(columns);
  return true;
}

const RChunk* FindLevlChunk(pChunk chain) {
  for (pChunk c = FirstpChunk(chain); c; c = c->Next)
    if (c->ID == kIdLevl) return c;
  return nullptr;
}

}  // namespace wavefile
