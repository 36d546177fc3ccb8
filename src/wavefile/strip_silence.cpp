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
#include "wavefile/changed_file.h"
#include "wavefile/cut_chain.h"
#include "wavefile/edit_cycle.h"
#include "wavefile/format_check.h"
#include "wavefile/io_check.h"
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

// A failed read or write ends the edit; the user sees which step failed.
bool Failed(const char* step) {
  return CheckIO(kWhere, step) != 0;
}

struct Scan {
  platform::BinFile& old;
  const RWave& W;
  SampleCoding coding;
  FrameLayout layout;
  std::vector<unsigned char> block;
  std::vector<double> magnitude;  // of the block's samples, on the scale of SampleMagnitudes
  EditProgressCount& progress;

  // Reads `bytes` bytes into the block and takes the magnitudes of its whole frames. False
  // on a read failure or when the edit is to stop.
  bool Read(std::uint32_t bytes) {
    old.Read(block.data(), bytes);
    if (Failed("BlockRead")) return false;
    SampleMagnitudes(coding, block.data(), bytes / layout.frameBytes * layout.samplesPerFrame,
                     magnitude.data());
    return progress.Advance(bytes);
  }
};

// The first byte to keep; false on a read failure.
bool FindStart(Scan& s, std::uint32_t threshold, std::uint64_t& start) {
  double limit = MagnitudeOf16BitSteps(10 * std::uint64_t{threshold});
  start = 0;
  const std::uint64_t size = s.W.DataBlockSize;
  for (std::uint64_t blockPos = 0; blockPos < size;) {
    const auto count =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(s.layout.blockBytes(), size - blockPos));
    if (!s.Read(count)) return false;
    const std::uint32_t samples = count / s.layout.frameBytes * s.layout.samplesPerFrame;
    const auto frameOffset = [&](std::uint32_t sample) {
      return blockPos + std::uint64_t{sample / s.layout.samplesPerFrame} * s.layout.frameBytes;
    };
    const std::vector<double>& m = s.magnitude;
    for (std::uint32_t k = 0; k < samples; ++k) {
      if (m[k] <= limit) continue;
      start = frameOffset(k);
      // Walk back to the quietest sample before the trigger, within this block.
      for (std::uint32_t j = k; j > 0 && m[j - 1] < limit; --j) {
        limit = m[j - 1];
        start = frameOffset(j - 1);
      }
      return true;
    }
    blockPos += count;
  }
  return true;
}

// One or two channels: blocks aligned to the end of the data; the first block and the
// first samples of each block are not looked at.
bool FindEndMonoStereo(Scan& s, std::uint32_t threshold, std::uint64_t& end) {
  const double limit = MagnitudeOf16BitSteps(threshold);
  const std::uint64_t size = s.W.DataBlockSize;
  const std::uint32_t blockBytes = s.layout.blockBytes();
  const std::uint32_t lastFrame = s.layout.blockFrames - 1;
  const std::vector<double>& m = s.magnitude;
  end = size;
  if (size < blockBytes) return true;
  for (std::uint64_t blockPos = size - blockBytes; blockPos >= blockBytes; blockPos -= blockBytes) {
    s.old.Seek(std::uint64_t{s.W.DataOffset} + blockPos);
    if (Failed("Seek")) return false;
    if (!s.Read(blockBytes)) return false;
    if (s.layout.samplesPerFrame == 1) {
      for (std::uint32_t i = lastFrame; i >= 1; --i) {
        if (m[i] > limit) {
          end = blockPos + s.layout.frameBytes * (i + 1);
          return true;
        }
      }
    } else {
      for (std::uint32_t frame = lastFrame; frame >= 3; --frame) {
        if (m[2 * frame + 1] > limit || m[2 * frame] > limit) {
          end = blockPos + s.layout.frameBytes * (frame + 1);
          return true;
        }
      }
    }
  }
  return true;
}

// More channels: whole frames, every block down to the start of the data.
bool FindEndMultichannel(Scan& s, std::uint32_t threshold, std::uint64_t& end) {
  const double limit = MagnitudeOf16BitSteps(threshold);
  const std::uint32_t frameBytes = s.layout.frameBytes;
  const std::uint32_t framesPerBlock = s.layout.blockFrames;
  end = s.W.DataBlockSize;
  for (std::uint64_t endFrame = s.W.DataBlockSize / frameBytes; endFrame > 0;) {
    const std::uint64_t startFrame = endFrame > framesPerBlock ? endFrame - framesPerBlock : 0;
    const auto frames = static_cast<std::uint32_t>(endFrame - startFrame);
    s.old.Seek(std::uint64_t{s.W.DataOffset} + startFrame * frameBytes);
    if (Failed("Seek")) return false;
    if (!s.Read(frames * frameBytes)) return false;
    for (std::uint32_t frame = frames; frame-- > 0;) {
      for (std::uint32_t c = s.layout.samplesPerFrame; c-- > 0;) {
        if (s.magnitude[frame * s.layout.samplesPerFrame + c] > limit) {
          end = (startFrame + frame + 1) * frameBytes;
          return true;
        }
      }
    }
    endFrame = startFrame;
  }
  return true;
}

// The new file got the source's chain before the scan; now that the kept frames are
// known, its frame-counting chunks are written again to describe this file, behind room
// for "ds64" that puts its first sample where the source's stands within a page: the
// kernel then copies whole pages.
bool RewriteChain(Scan& s, std::uint64_t start, std::uint64_t end, RWave& W) {
  const std::uint32_t frame = s.layout.frameBytes;
  CutChain chain(W.ChunkChain, start / frame, (end - start) / frame);
  const std::uint32_t junk =
      WFalignedJunkBytes(W.Hdr, W.FmtExtension, chain.Chain(), std::uint64_t{W.DataOffset} + start);
  W.f.Seek(0);
  if (Failed("Seek")) return false;
  if (WFwriteHeader(W.f, W.Hdr, W.FmtExtension, junk) != 0) return false;
  if (chain.Chain() && WFwriteCHUNKchain(W.f, chain.Chain()) != 0) return false;
  if (WFwriteDataCHUNKempty(W.f) != 0) return false;
  W.f.Truncate();  // a chain that lost cue points is shorter than the one it replaces
  return !Failed("Truncate");
}

bool CopyRange(Scan& s, std::uint64_t start, std::uint64_t end, RWave& W) {
  s.old.Seek(std::uint64_t{W.DataOffset} + start);
  if (Failed("Seek")) return false;
  for (std::uint64_t pos = start; pos < end;) {
    const std::uint64_t count = std::min<std::uint64_t>(kCopyBlockBytes, end - pos);
    s.old.CopyTo(W.f, count);
    if (Failed("Copy") || !s.progress.Advance(count)) return false;
    pos += count;
  }
  return true;
}

}  // namespace

int StripSilence(RWave& W, std::uint32_t Threshold, const EditProgress& progress) {
  if (const int rc = ReadAgainIfChanged(W)) return rc;
  if (RefuseUnknownFormat(W)) return -1;
  const std::optional<SampleCoding> coding = SampleCodingOf(W.Hdr, W.FmtExtension);
  if (!coding) {
    platform::Messages().ShowMessage(
        "This function does only work with 16-Bit-Files (at the moment).");
    return -1;
  }
  platform::BinFile old;
  std::string oldName, newName;
  if (const int rc = BeforeEditing(W, old, oldName, newName)) return rc;

  // Each byte of the samples is either looked at by the scans or copied: together they
  // make the data's size, give or take the blocks where they meet.
  EditProgressCount count(progress, W.DataBlockSize);
  Scan scan{old, W, *coding, LayoutOf(W.Hdr, *coding), {}, {}, count};
  scan.block.resize(scan.layout.blockBytes());
  scan.magnitude.resize(scan.layout.blockFrames * scan.layout.samplesPerFrame);
  int error = 0;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  const bool scanned = FindStart(scan, Threshold, start) &&
                       (scan.layout.multichannel ? FindEndMultichannel(scan, Threshold, end)
                                                 : FindEndMonoStereo(scan, Threshold, end));
  if (!scanned || start >= end || !RewriteChain(scan, start, end, W) ||
      !CopyRange(scan, start, end, W) || !count.Complete()) {
    error = count.Stopped() ? kEditCancelled : -1;
  } else {
    W.DataBlockSize = end - start;
  }
  const int rc = AfterEditing(W, old, oldName, newName, W.DataBlockSize, error);
  // Undone as asked: the file is back as it was. A failing undo has had its box.
  return error == kEditCancelled && rc == 3 ? kEditCancelled : rc;
}
