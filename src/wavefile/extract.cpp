// WFextractClosedMultichannelFileToMono: writes each channel of a 16-bit multichannel
// file into a mono file of its own beside the source, "<name>1.wav" to "<name>N.wav".
#include "wavefile/extract.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/io_status.h"
#include "platform/message_sink.h"
#include "wavefile/derived_file.h"
#include "wavefile/file_helpers.h"
#include "wavefile/format_check.h"
#include "wavefile/io_check.h"
#include "wavefile/little_endian.h"
#include "wavefile/wave_text.h"
#include "wavefile/writer.h"

using namespace wavefile;

namespace {

const char* const kWhere = "function WFextractClosedMultichannelFileToMono";
constexpr std::uint32_t kOutBlock = 4096;  // 2048 mono samples

// The source's extension with the channel mask narrowed to channel `channel`'s speaker:
// the channel-th lowest bit set in the source's mask, none when the mask names fewer.
std::vector<unsigned char> MonoExtension(const RWave& W, unsigned channel) {
  std::vector<unsigned char> extension = W.FmtExtension;
  if (W.Hdr.wFormatTag != WAVE_FORMAT_EXTENSIBLE || extension.size() < 6) return extension;
  const std::uint32_t mask = GetU32(extension.data() + 2);
  std::uint32_t speaker = 0;
  unsigned seen = 0;
  for (unsigned bit = 0; bit < 32 && speaker == 0; ++bit) {
    if ((mask >> bit) & 1u && ++seen == channel) speaker = 1u << bit;
  }
  PutU32(extension.data() + 2, speaker);
  return extension;
}

// Takes the 16-bit sample at `offset` of each of `frames` frames of `stride` bytes.
void PickChannel(const unsigned char* in, std::size_t frames, std::size_t stride,
                 std::size_t offset, unsigned char* out) {
  const unsigned char* sample = in + offset;
  for (std::size_t i = 0; i < frames; ++i, sample += stride) {
    out[2 * i] = sample[0];
    out[2 * i + 1] = sample[1];
  }
}

// One pass over the source per channel, through buffers kept for all of them.
struct Extraction {
  Extraction(RWave& source, const WAVEFORMATEX& monoHdr)
      : W(source),
        mono(monoHdr),
        monoBytes(source.DataBlockSize / source.Hdr.nBlockAlign * 2),
        // Never more than the sample data needs: a header may claim thousands of channels.
        in(std::min<std::size_t>(std::size_t{source.Hdr.nChannels} * kOutBlock,
                                 source.DataBlockSize)),
        out(kOutBlock) {}

  RWave& W;
  const WAVEFORMATEX mono;
  const std::uint32_t monoBytes;  // one sample of every whole frame
  std::vector<unsigned char> in;
  std::vector<unsigned char> out;
  bool outOfSpace = false;

  // 0 when the channel's file is complete; otherwise the code of the step that failed, with
  // nothing of ours left under its name. A stop for lack of space gives 0 and sets outOfSpace.
  int Channel(unsigned channel) {
    platform::BinFile file;
    const std::string name = PathWithoutExt(W.FileName) + std::to_string(channel) + ".wav";
    // A file that cannot be emptied cannot be created either: the Rewrite check below
    // then names the system's reason.
    const bool emptied = StartDerivedFile(name, W.FileName);
    file.Assign(name);
    if (const int rc = CheckIO(kWhere, "WaveFile IOerror 100 AssignFile"))
      return Fail(file, emptied, rc);
    file.Rewrite();
    if (const int rc = CheckIO(kWhere, "WaveFile IOerror 101 Rewrite"))
      return Fail(file, emptied, rc);

    if (const int rc = WFwriteHeader(file, mono, MonoExtension(W, channel)))
      return Fail(file, true, rc);
    if (W.ChunkChain) {
      if (const int rc = WFwriteCHUNKchain(file, W.ChunkChain)) return Fail(file, true, rc);
    }
    if (const int rc = WFwriteDataCHUNKempty(file)) return Fail(file, true, rc);

    const std::int64_t freeBytes = DriveFreeBytes(W.FileName);
    if (freeBytes < std::int64_t{monoBytes}) {
      platform::Messages().ShowMessage(
          "Warning:\rThere's not enough FreeBytes on the actual drive!\rFree Bytes = " +
          std::to_string(freeBytes));
      outOfSpace = true;
      return Fail(file, true, 0);
    }

    W.f.Seek(W.DataOffset);
    if (const int rc = CheckIO(kWhere, "WaveFile IOerror 103 seek")) return Fail(file, true, rc);
    const std::size_t stride = W.Hdr.nBlockAlign;
    const std::size_t offset = 2 * (channel - 1);
    const std::size_t inBlock = std::size_t{W.Hdr.nChannels} * kOutBlock;
    std::size_t remaining = W.DataBlockSize;
    while (remaining > inBlock) {
      W.f.Read(in.data(), inBlock);
      if (const int rc = CheckIO(kWhere, "WaveFile IOerror 104 BlockRead"))
        return Fail(file, true, rc);
      PickChannel(in.data(), kOutBlock / 2, stride, offset, out.data());
      file.Write(out.data(), kOutBlock);
      if (const int rc = CheckIO(kWhere, "WaveFile IOerror 105 BlockWrite"))
        return Fail(file, true, rc);
      remaining -= inBlock;
    }
    if (remaining > 0) {
      W.f.Read(in.data(), remaining);
      if (const int rc = CheckIO(kWhere, "WaveFile IOerror 106 BlockRead\r"))
        return Fail(file, true, rc);
      // A partial frame at the end has no whole sample of every channel: it is left out.
      const std::size_t frames = remaining / stride;
      PickChannel(in.data(), frames, stride, offset, out.data());
      file.Write(out.data(), 2 * frames);
      if (const int rc = CheckIO(kWhere, "WaveFile IOerror 107 BlockWrite"))
        return Fail(file, true, rc);
    }
    if (const int rc = WFcloseFile(file, monoBytes)) return Fail(file, true, rc);
    return 0;
  }

  static int Fail(platform::BinFile& file, bool ours, int rc) {
    DiscardDerivedFile(file, ours);
    return rc;
  }
};

}  // namespace

int WFextractClosedMultichannelFileToMono(RWave& W) {
  if (RefuseUnknownFormat(W)) return -1;
  const WAVEFORMATEX& hdr = W.Hdr;
  if (hdr.wBitsPerSample != 16) {
    platform::Messages().ShowMessage(
        "WFextractMultichannelFileMono:\rW.Hdr.wBitsPerSample = \t" +
        std::to_string(hdr.wBitsPerSample) + "\r" +
        "I'm sorry but wave files <> 16 bit are not supported as BWF-files.");
    return -1;
  }
  if (hdr.nChannels < 2) {
    platform::Messages().ShowMessage("WFextractMultichannelFileMono:\rW.Hdr.nChannels = \t" +
                                     std::to_string(hdr.nChannels));
    return -1;
  }
  // The frame arithmetic below needs frames of exactly one 16-bit sample per channel.
  if (hdr.nBlockAlign != 2 * hdr.nChannels) {
    platform::Messages().ShowMessage("WFextractMultichannelFileMono:\rW.Hdr.nBlockAlign = \t" +
                                     std::to_string(hdr.nBlockAlign));
    return -1;
  }

  WAVEFORMATEX mono = hdr;
  mono.nChannels = 1;
  mono.nBlockAlign = static_cast<std::uint16_t>(hdr.nBlockAlign / hdr.nChannels);

  W.f.Assign(W.FileName);
  W.f.Reset();
  const std::uint64_t fileSize = W.f.Size();
  if (const int rc = CheckIO(kWhere, "WaveFile IOerror 101 Reset")) return rc;
  W.FileSize = static_cast<std::uint32_t>(fileSize);

  Extraction extraction(W, mono);

  int result = 0;
  for (unsigned channel = 1; channel <= hdr.nChannels; ++channel) {
    result = extraction.Channel(channel);
    if (result != 0 || extraction.outOfSpace) break;
  }
  W.f.Close();
  platform::IOResult();  // closing a file that was only read has nothing to report
  return result;
}
