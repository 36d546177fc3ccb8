// Silence stripping: a loud trigger finds the start (then the quietest sample just before
// it), a low threshold scanned backwards from the end finds the end, and only the bytes in
// between are copied into the rewritten file.
#include "wavefile/strip_silence.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/bin_file.h"
#include "platform/io_status.h"
#include "platform/message_sink.h"
#include "wavefile/busy_file.h"
#include "wavefile/changed_file.h"
#include "wavefile/cut_chain.h"
#include "wavefile/edit_cycle.h"
#include "wavefile/format_check.h"
#include "wavefile/io_check.h"
#include "wavefile/not_taken.h"
#include "wavefile/sample_coding.h"
#include "wavefile/writer.h"

using namespace wavefile;

namespace {

constexpr std::uint32_t kBlockBytes = 4096;
// The copy goes in pieces this large, so that a cancel is heard soon.
constexpr std::uint32_t kCopyBlockBytes = 4 * 1024 * 1024;
const char* const kWhere = "function StripSilence";

// How the sample data is walked: one channel sample by sample, two channels as frames of
// two samples, more channels as whole frames of every channel. A block holds as many
// frames as 4096 bytes of 16-bit samples do, at every width, so that a file and its copy
// at another width are cut at the same frames.
struct FrameLayout {
  std::uint32_t sampleBytes;
  std::uint32_t frameBytes;
  std::uint32_t samplesPerFrame;
  std::uint32_t blockFrames;
  bool multichannel;
  std::uint32_t blockBytes() const { return blockFrames * frameBytes; }
};

FrameLayout LayoutOf(const WAVEFORMATEX& hdr, const SampleCoding& coding) {
  const std::uint32_t b = coding.bytes;
  if (hdr.nChannels == 1) return {b, b, 1, kBlockBytes / 2, false};
  if (hdr.nChannels <= 2) return {b, 2 * b, 2, kBlockBytes / 4, false};
  const std::uint32_t frames16 = kBlockBytes / (2u * hdr.nChannels);
  return {b, b * hdr.nChannels, hdr.nChannels, std::max<std::uint32_t>(1, frames16), true};
}

// The scans read this much at a time (whole blocks), so that a long quiet stretch costs
// few system calls and no magnitude is stored for it.
constexpr std::uint32_t kScanBytes = 1024 * 1024;

// A failed read or write ends the edit; the user sees which step failed.
bool Failed(const char* step) {
  return CheckIO(kWhere, step) != 0;
}

struct Scan {
  platform::BinFile& old;
  const RWave& W;
  SampleCoding coding;
  FrameLayout layout;
  std::vector<unsigned char> chunk;  // whole blocks, as the scans read them
  EditProgressCount& progress;

  // Reads `bytes` bytes into the chunk. False on a read failure or when the edit is to stop.
  bool Read(std::uint32_t bytes) {
    old.Read(chunk.data(), bytes);
    if (Failed("BlockRead")) return false;
    return progress.Advance(bytes);
  }
  // The samples of the whole frames in the first `bytes` bytes of the chunk.
  std::size_t SamplesIn(std::uint32_t bytes) const {
    return std::size_t{bytes / layout.frameBytes} * layout.samplesPerFrame;
  }
  const unsigned char* SampleAt(std::size_t sample) const {
    return chunk.data() + sample * layout.sampleBytes;
  }
};

// The first byte to keep, and whether a sample loud enough to start from was `found`;
// false on a read failure.
bool FindStart(Scan& s, std::uint32_t threshold, std::uint64_t& start, bool& found) {
  double limit = MagnitudeOf16BitSteps(10 * std::uint64_t{threshold});
  start = 0;
  found = false;
  const std::uint64_t size = s.W.DataBlockSize;
  const std::size_t blockSamples = std::size_t{s.layout.blockFrames} * s.layout.samplesPerFrame;
  for (std::uint64_t chunkPos = 0; chunkPos < size;) {
    const auto count =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(s.chunk.size(), size - chunkPos));
    if (!s.Read(count)) return false;
    const std::size_t samples = s.SamplesIn(count);
    const std::size_t k = FirstAbove(s.coding, s.chunk.data(), samples, limit);
    if (k == samples) {
      chunkPos += count;
      continue;
    }
    const auto frameOffset = [&](std::size_t sample) {
      return chunkPos + std::uint64_t{sample / s.layout.samplesPerFrame} * s.layout.frameBytes;
    };
    start = frameOffset(k);
    found = true;
    // Walk back to the quietest sample before the trigger, within its block.
    const std::size_t blockFirst = k / blockSamples * blockSamples;
    std::vector<double> m(k - blockFirst);
    SampleMagnitudes(s.coding, s.SampleAt(blockFirst), m.size(), m.data());
    for (std::size_t j = m.size(); j > 0 && m[j - 1] < limit; --j) {
      limit = m[j - 1];
      start = frameOffset(blockFirst + j - 1);
    }
    return true;
  }
  return true;
}

// One or two channels: blocks aligned to the end of the data; the first block and the
// first samples of each block are not looked at. `found`: a sample above the threshold was.
bool FindEndMonoStereo(Scan& s, std::uint32_t threshold, std::uint64_t& end, bool& found) {
  const double limit = MagnitudeOf16BitSteps(threshold);
  const std::uint64_t size = s.W.DataBlockSize;
  const std::uint32_t blockBytes = s.layout.blockBytes();
  const std::uint32_t lastFrame = s.layout.blockFrames - 1;
  // Mono looks at samples 1 to the last of a block, stereo at frames 3 to the last.
  const std::uint32_t firstSeen = s.layout.samplesPerFrame == 1 ? 1 : 6;
  const std::uint32_t seen = s.layout.samplesPerFrame * (lastFrame + 1) - firstSeen;
  const std::uint64_t blocksPerChunk = s.chunk.size() / blockBytes;
  end = size;
  found = false;
  // The blocks stand at size - n * blockBytes for n = 1, 2, ... as long as they start
  // behind the first block.
  if (size < 2 * std::uint64_t{blockBytes}) return true;
  const std::uint64_t lowest = size - (size / blockBytes - 1) * blockBytes;
  for (std::uint64_t top = size - blockBytes;;) {
    const std::uint64_t blocks = std::min(blocksPerChunk, (top - lowest) / blockBytes + 1);
    const std::uint64_t chunkPos = top - (blocks - 1) * blockBytes;
    s.old.Seek(std::uint64_t{s.W.DataOffset} + chunkPos);
    if (Failed("Seek")) return false;
    if (!s.Read(static_cast<std::uint32_t>(blocks * blockBytes))) return false;
    for (std::uint64_t n = blocks; n-- > 0;) {
      const std::size_t first = n * blockBytes / s.layout.sampleBytes + firstSeen;
      const std::size_t k = LastAbove(s.coding, s.SampleAt(first), seen, limit);
      if (k == seen) continue;
      const std::size_t frame = (firstSeen + k) / s.layout.samplesPerFrame;
      end = chunkPos + n * blockBytes + std::uint64_t{s.layout.frameBytes} * (frame + 1);
      found = true;
      return true;
    }
    if (chunkPos == lowest) return true;
    top = chunkPos - blockBytes;
  }
}

// More channels: whole frames, every one down to the start of the data.
bool FindEndMultichannel(Scan& s, std::uint32_t threshold, std::uint64_t& end, bool& found) {
  const double limit = MagnitudeOf16BitSteps(threshold);
  const std::uint32_t frameBytes = s.layout.frameBytes;
  const std::uint64_t framesPerChunk = s.chunk.size() / frameBytes;
  end = s.W.DataBlockSize;
  found = false;
  for (std::uint64_t endFrame = s.W.DataBlockSize / frameBytes; endFrame > 0;) {
    const std::uint64_t startFrame = endFrame > framesPerChunk ? endFrame - framesPerChunk : 0;
    const auto bytes = static_cast<std::uint32_t>((endFrame - startFrame) * frameBytes);
    s.old.Seek(std::uint64_t{s.W.DataOffset} + startFrame * frameBytes);
    if (Failed("Seek")) return false;
    if (!s.Read(bytes)) return false;
    const std::size_t samples = s.SamplesIn(bytes);
    const std::size_t k = LastAbove(s.coding, s.chunk.data(), samples, limit);
    if (k != samples) {
      end = (startFrame + k / s.layout.samplesPerFrame + 1) * frameBytes;
      found = true;
      return true;
    }
    endFrame = startFrame;
  }
  return true;
}

// The new file got the source's chain before the scan; now that the kept frames are
// known, its frame-counting chunks are written again to describe this file, behind room
// for "ds64" that puts its first sample where the source's stands within a page: the
// kernel then copies whole pages. What the new chain did not take over goes to `notTaken`.
bool RewriteChain(Scan& s, std::uint64_t start, std::uint64_t end, RWave& W,
                  std::vector<std::string>& notTaken) {
  const std::uint32_t frame = s.layout.frameBytes;
  CutChain chain(W.ChunkChain, start / frame, (end - start) / frame,
                 {W.Hdr.nChannels, std::nullopt, NeedsFactChunk(W.Hdr, W.FmtExtension)});
  notTaken = NotTakenItems(chain.Notes(), true);
  const std::uint32_t junk = WFalignedJunkBytes(W.Hdr, W.FmtExtension, chain.Chain(),
                                                std::uint64_t{W.DataOffset} + start, end - start);
  W.f.Seek(0);
  if (Failed("Seek")) return false;
  if (WFwriteHeader(W.f, W.Hdr, W.FmtExtension, junk) != 0) return false;
  if (chain.Chain() && WFwriteCHUNKchain(W.f, chain.Chain()) != 0) return false;
  if (WFwriteDataCHUNKempty(W.f) != 0) return false;
  W.f.Truncate();  // a chain that lost cue points is shorter than the one it replaces
  return !Failed("Truncate");
}

// Copies the kept bytes out of `from`, the backup.
bool CopyRange(Scan& s, platform::BinFile& from, std::uint64_t start, std::uint64_t end, RWave& W) {
  from.Seek(std::uint64_t{W.DataOffset} + start);
  if (Failed("Seek")) return false;
  for (std::uint64_t pos = start; pos < end;) {
    const std::uint64_t count = std::min<std::uint64_t>(kCopyBlockBytes, end - pos);
    from.CopyTo(W.f, count);
    if (Failed("Copy") || !s.progress.Advance(count)) return false;
    pos += count;
  }
  return true;
}

// Where the kept range lies, found in the file before anything of it changes.
enum class Range { Cut, NothingToCut, OnlySilence, Failed, Stopped };

Range FindRange(Scan& scan, std::uint32_t threshold, std::uint64_t& start, std::uint64_t& end) {
  bool loudStart = false;
  bool loudEnd = false;
  const bool scanned =
      FindStart(scan, threshold, start, loudStart) &&
      (scan.layout.multichannel ? FindEndMultichannel(scan, threshold, end, loudEnd)
                                : FindEndMonoStereo(scan, threshold, end, loudEnd));
  if (!scanned) return scan.progress.Stopped() ? Range::Stopped : Range::Failed;
  if (scan.W.DataBlockSize == 0) return Range::NothingToCut;
  if ((!loudStart && !loudEnd) || start >= end) return Range::OnlySilence;
  if (start == 0 && end == scan.W.DataBlockSize) return Range::NothingToCut;
  return Range::Cut;
}

void TellUnchanged(const RWave& W, Range range) {
  platform::Messages().ShowMessage(
      "Die Datei  \"" + W.FileName + "\"  bleibt, wie sie ist: " +
      (range == Range::OnlySilence ? "nur Stille, nach dem Abschneiden bliebe nichts übrig."
                                   : "nichts abzuschneiden, sie beginnt und endet ohne Stille."));
}

}  // namespace

int StripSilence(RWave& W, std::uint32_t Threshold, const EditProgress& progress) {
  if (RefuseFileBeingWritten(W)) return -1;
  if (const int rc = ReadAgainIfChanged(W)) return rc;
  if (RefuseUnknownFormat(W)) return -1;
  const std::optional<SampleCoding> coding = SampleCodingOf(W.Hdr, W.FmtExtension);
  if (!coding) {
    platform::Messages().ShowMessage(
        "This function does only work with 16-Bit-Files (at the moment).");
    return -1;
  }
  // Each byte of the samples is either looked at by the scans or copied: together they
  // make the data's size, give or take the blocks where they meet.
  EditProgressCount count(progress, W.DataBlockSize);
  // The scans read the file where it stands: a file with nothing to cut, or nothing to
  // keep, is never renamed, rewritten or backed up.
  platform::BinFile source;
  source.Assign(W.FileName);
  source.Reset();
  if (Failed("Reset")) return -1;
  source.Seek(W.DataOffset);
  if (Failed("Seek")) return -1;
  Scan scan{source, W, *coding, LayoutOf(W.Hdr, *coding), {}, count};
  const std::uint32_t blockBytes = scan.layout.blockBytes();
  scan.chunk.resize(std::max<std::uint32_t>(1, kScanBytes / blockBytes) * blockBytes);
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  const Range range = FindRange(scan, Threshold, start, end);
  source.Close();
  platform::IOResult();  // closing a file that was only read has nothing to report
  switch (range) {
    case Range::Cut:
      break;
    case Range::NothingToCut:
    case Range::OnlySilence:
      TellUnchanged(W, range);
      return range == Range::OnlySilence ? kStripOnlySilence : kStripNothingToCut;
    case Range::Stopped:
      return kEditCancelled;
    case Range::Failed:
      return -1;
  }

  // A writer that went on while the scans read would go on into the backup once the file is
  // renamed: the edit would keep a snapshot of a file that is not finished.
  if (RefuseFileThatChanged(W)) return -1;
  platform::BinFile old;
  std::string oldName, newName;
  if (const int rc = BeforeEditing(W, old, oldName, newName)) return rc;
  int error = 0;
  std::vector<std::string> notTaken;
  if (!RewriteChain(scan, start, end, W, notTaken) || !CopyRange(scan, old, start, end, W) ||
      !count.Complete()) {
    error = count.Stopped() ? kEditCancelled : -1;
  } else {
    W.DataBlockSize = end - start;
  }
  const int rc = AfterEditing(W, old, oldName, newName, W.DataBlockSize, error);
  if (rc == 0 && error == 0) ShowNotTaken({{W.FileName, notTaken}});
  // Undone as asked: the file is back as it was. A failing undo has had its box.
  return error == kEditCancelled && rc == 3 ? kEditCancelled : rc;
}
