// Silence stripping: a loud trigger finds the start (then the quietest sample just before
// it), a low threshold scanned backwards from the end finds the end, and only the bytes in
// between are copied into the rewritten file.
#include "wavefile/strip_silence.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/bin_file.h"
#include "platform/io_status.h"
#include "platform/message_sink.h"
#include "wavefile/changed_file.h"
#include "wavefile/cut_chain.h"
#include "wavefile/edit_cycle.h"
#include "wavefile/format_check.h"
#include "wavefile/io_check.h"
#include "wavefile/little_endian.h"
#include "wavefile/writer.h"

namespace {

constexpr std::uint32_t kBlockBytes = 4096;
const char* const kWhere = "function StripSilence";

// How the sample data is walked: one channel sample by sample, two channels as 4-byte
// frames, more channels as whole frames of every channel.
struct FrameLayout {
  std::uint32_t frameBytes;
  std::uint32_t samplesPerFrame;
  std::uint32_t blockBytes;  // a whole number of frames
  bool multichannel;
};

FrameLayout LayoutOf(const WAVEFORMATEX& hdr) {
  if (hdr.nChannels == 1) return {2, 1, kBlockBytes, false};
  if (hdr.nChannels <= 2) return {4, 2, kBlockBytes, false};
  const std::uint32_t frame = 2u * hdr.nChannels;
  return {frame, hdr.nChannels, std::max(frame, kBlockBytes / frame * frame), true};
}

int Magnitude(const unsigned char* block, std::uint32_t sampleIndex) {
  return std::abs(
      static_cast<int>(static_cast<std::int16_t>(wavefile::GetU16(block + 2 * sampleIndex))));
}

// A failed read or write ends the edit; the user sees which step failed.
bool Failed(const char* step) {
  return CheckIO(kWhere, step) != 0;
}

struct Scan {
  platform::BinFile& old;
  const RWave& W;
  FrameLayout layout;
  std::vector<unsigned char> block;
};

// The first byte to keep; false on a read failure.
bool FindStart(Scan& s, std::uint32_t threshold, std::uint32_t& start) {
  std::int64_t limit = 10 * static_cast<std::int64_t>(threshold);
  start = 0;
  const std::uint32_t size = s.W.DataBlockSize;
  for (std::uint32_t blockPos = 0; blockPos < size;) {
    const std::uint32_t count = std::min(s.layout.blockBytes, size - blockPos);
    s.old.Read(s.block.data(), count);
    if (Failed("BlockRead")) return false;
    const std::uint32_t samples = count / s.layout.frameBytes * s.layout.samplesPerFrame;
    const auto frameOffset = [&](std::uint32_t sample) {
      return blockPos + sample / s.layout.samplesPerFrame * s.layout.frameBytes;
    };
    for (std::uint32_t k = 0; k < samples; ++k) {
      if (Magnitude(s.block.data(), k) <= limit) continue;
      start = frameOffset(k);
      // Walk back to the quietest sample before the trigger, within this block.
      for (std::uint32_t j = k; j > 0 && Magnitude(s.block.data(), j - 1) < limit; --j) {
        limit = Magnitude(s.block.data(), j - 1);
        start = frameOffset(j - 1);
      }
      return true;
    }
    blockPos += count;
  }
  return true;
}

// One or two channels: blocks of 4096 bytes aligned to the end of the data; the first
// block and the first samples of each block are not looked at.
bool FindEndMonoStereo(Scan& s, std::uint32_t threshold, std::uint32_t& end) {
  const std::uint32_t size = s.W.DataBlockSize;
  end = size;
  if (size < kBlockBytes) return true;
  for (std::uint32_t blockPos = size - kBlockBytes; blockPos >= kBlockBytes;
       blockPos -= kBlockBytes) {
    s.old.Seek(static_cast<std::uint64_t>(s.W.DataOffset) + blockPos);
    if (Failed("Seek")) return false;
    s.old.Read(s.block.data(), kBlockBytes);
    if (Failed("BlockRead")) return false;
    if (s.layout.samplesPerFrame == 1) {
      for (std::uint32_t i = 2047; i >= 1; --i) {
        if (Magnitude(s.block.data(), i) > static_cast<std::int64_t>(threshold)) {
          end = blockPos + 2 * (i + 1);
          return true;
        }
      }
    } else {
      for (std::uint32_t frame = 1023; frame >= 3; --frame) {
        if (Magnitude(s.block.data(), 2 * frame + 1) > static_cast<std::int64_t>(threshold) ||
            Magnitude(s.block.data(), 2 * frame) > static_cast<std::int64_t>(threshold)) {
          end = blockPos + 4 * (frame + 1);
          return true;
        }
      }
    }
  }
  return true;
}

// More channels: whole frames, every block down to the start of the data.
bool FindEndMultichannel(Scan& s, std::uint32_t threshold, std::uint32_t& end) {
  const std::uint32_t frameBytes = s.layout.frameBytes;
  const std::uint32_t framesPerBlock = s.layout.blockBytes / frameBytes;
  end = s.W.DataBlockSize;
  for (std::uint32_t endFrame = s.W.DataBlockSize / frameBytes; endFrame > 0;) {
    const std::uint32_t startFrame = endFrame > framesPerBlock ? endFrame - framesPerBlock : 0;
    s.old.Seek(static_cast<std::uint64_t>(s.W.DataOffset) + startFrame * frameBytes);
    if (Failed("Seek")) return false;
    s.old.Read(s.block.data(), (endFrame - startFrame) * frameBytes);
    if (Failed("BlockRead")) return false;
    for (std::uint32_t frame = endFrame - startFrame; frame-- > 0;) {
      for (std::uint32_t c = s.layout.samplesPerFrame; c-- > 0;) {
        if (Magnitude(s.block.data(), frame * s.layout.samplesPerFrame + c) >
            static_cast<std::int64_t>(threshold)) {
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
// known, its frame-counting chunks are written again to describe this file.
bool RewriteChain(Scan& s, std::uint32_t start, std::uint32_t end, RWave& W) {
  const std::uint32_t frame = s.layout.frameBytes;
  CutChain chain(W.ChunkChain, start / frame, (end - start) / frame);
  W.f.Seek(WFheaderBytes(W.Hdr, W.FmtExtension));
  if (Failed("Seek")) return false;
  if (chain.Chain() && WFwriteCHUNKchain(W.f, chain.Chain()) != 0) return false;
  if (WFwriteDataCHUNKempty(W.f) != 0) return false;
  W.f.Truncate();  // a chain that lost cue points is shorter than the one it replaces
  return !Failed("Truncate");
}

bool CopyRange(Scan& s, std::uint32_t start, std::uint32_t end, RWave& W) {
  s.old.Seek(static_cast<std::uint64_t>(W.DataOffset) + start);
  if (Failed("Seek")) return false;
  s.old.CopyTo(W.f, end - start);
  return !Failed("Copy");
}

}  // namespace

int StripSilence(RWave& W, std::uint32_t Threshold) {
  if (const int rc = ReadAgainIfChanged(W)) return rc;
  if (RefuseUnknownFormat(W)) return -1;
  if (W.Hdr.wBitsPerSample != 16) {
    platform::Messages().ShowMessage(
        "This function does only work with 16-Bit-Files (at the moment).");
    return -1;
  }
  platform::BinFile old;
  std::string oldName, newName;
  if (const int rc = BeforeEditing(W, old, oldName, newName)) return rc;

  Scan scan{old, W, LayoutOf(W.Hdr), {}};
  scan.block.resize(scan.layout.blockBytes);
  int error = 0;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  const bool scanned = FindStart(scan, Threshold, start) &&
                       (scan.layout.multichannel ? FindEndMultichannel(scan, Threshold, end)
                                                 : FindEndMonoStereo(scan, Threshold, end));
  if (!scanned || start >= end || !RewriteChain(scan, start, end, W) ||
      !CopyRange(scan, start, end, W)) {
    error = -1;
  } else {
    W.DataBlockSize = end - start;
  }
  return AfterEditing(W, old, oldName, newName, W.DataBlockSize, error);
}
