// WFextractClosedMultichannelFileToMono: writes each channel of a 16-bit multichannel
// file into a mono file of its own beside the source, "<name>1.wav" to "<name>N.wav", all
// of them in one pass over the source.
#include "wavefile/extract.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/io_status.h"
#include "platform/message_sink.h"
#include "wavefile/changed_file.h"
#include "wavefile/channel_deal.h"
#include "wavefile/chunk_chain.h"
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
// Reads this large keep the disk streaming; the mono blocks cut from them are large
// enough to go past the files' buffers straight to the kernel.
constexpr std::size_t kReadBytes = 2 * 1024 * 1024;

std::string ChannelName(const RWave& W, unsigned channel) {
  return PathWithoutExt(W.FileName) + std::to_string(channel) + ".wav";
}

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

// The bytes the writer puts into a file for the chain.
std::uint64_t ChainBytes(pChunk chain) {
  std::uint64_t bytes = 0;
  for (pChunk c = FirstpChunk(chain); c; c = c->Next) bytes += 8 + c->Size + (c->Size & 1);
  return bytes;
}

// The mono files of one extraction, written side by side.
class MonoFiles {
 public:
  MonoFiles(RWave& source, const WAVEFORMATEX& mono)
      : W(source),
        mono_(mono),
        frames_(source.DataBlockSize / source.Hdr.nBlockAlign),
        fileBytes_(WFheaderBytes(mono, MonoExtension(source, 1)) + ChainBytes(source.ChunkChain) +
                   8 + std::uint64_t{frames_} * 2) {}
  MonoFiles(const MonoFiles&) = delete;
  MonoFiles& operator=(const MonoFiles&) = delete;
  // Whatever is not complete when the extraction ends is not left behind.
  ~MonoFiles() {
    for (std::size_t k = complete_; k < files_.size(); ++k) DiscardDerivedFile(*files_[k], true);
  }

  // Starts the files of the channels that fit, in channel order, each with room set aside
  // for all of it. 0, or the failing step's code with every file of this run gone again.
  int Start() {
    std::int64_t promised = 0;  // bytes of started files whose room could not be set aside
    for (unsigned channel = 1; channel <= W.Hdr.nChannels; ++channel) {
      const std::int64_t free = DriveFreeBytes(W.FileName) - promised;
      if (free < static_cast<std::int64_t>(fileBytes_)) return NotEnoughRoom(free);
      auto file = std::make_unique<platform::BinFile>();
      const std::string name = ChannelName(W, channel);
      const bool emptied = StartDerivedFile(name, W.FileName);
      file->Assign(name);
      int rc = CheckIO(kWhere, "WaveFile IOerror 100 AssignFile");
      if (rc == 0) file->Rewrite();
      if (rc == 0) rc = CheckIO(kWhere, "WaveFile IOerror 101 Rewrite");
      if (rc != 0) {
        DiscardDerivedFile(*file, emptied);
        return rc;
      }
      if (!file->Reserve(fileBytes_)) {
        if (platform::IoStatusPending()) {  // the room went between asking and taking it
          DiscardDerivedFile(*file, true);
          return NotEnoughRoom(free);
        }
        promised += static_cast<std::int64_t>(fileBytes_);
      }
      files_.push_back(std::move(file));
      platform::BinFile& f = *files_.back();
      if ((rc = WFwriteHeader(f, mono_, MonoExtension(W, channel))) != 0) return rc;
      if (W.ChunkChain && (rc = WFwriteCHUNKchain(f, W.ChunkChain)) != 0) return rc;
      if ((rc = WFwriteDataCHUNKempty(f)) != 0) return rc;
    }
    return 0;
  }

  bool Empty() const { return files_.empty(); }

  // One pass over the sample data: each block read is dealt out to every file.
  int Write() {
    W.f.Seek(W.DataOffset);
    if (const int rc = CheckIO(kWhere, "WaveFile IOerror 103 seek")) return rc;
    const std::size_t channels = W.Hdr.nChannels;
    const std::size_t frameBytes = W.Hdr.nBlockAlign;
    const std::size_t blockFrames = std::max<std::size_t>(1, kReadBytes / frameBytes);
    std::vector<std::int16_t> in(std::min<std::size_t>(blockFrames, frames_) * channels);
    std::vector<std::vector<std::int16_t>> out(files_.size(),
                                               std::vector<std::int16_t>(in.size() / channels));
    for (std::size_t done = 0; done < frames_;) {
      const std::size_t count = std::min<std::size_t>(blockFrames, frames_ - done);
      const bool last = done + count == frames_;
      W.f.Read(in.data(), count * frameBytes);
      if (const int rc = CheckIO(
              kWhere, last ? "WaveFile IOerror 106 BlockRead\r" : "WaveFile IOerror 104 BlockRead"))
        return rc;
      DealChannels(in.data(), count, channels, out);
      for (std::size_t k = 0; k < files_.size(); ++k) {
        files_[k]->Write(out[k].data(), 2 * count);
        if (const int rc = CheckIO(kWhere, last ? "WaveFile IOerror 107 BlockWrite"
                                                : "WaveFile IOerror 105 BlockWrite"))
          return rc;
      }
      done += count;
    }
    return 0;
  }

  // Fixes the lengths of every file and closes it; 0 or the first failure's code.
  int Finish() {
    for (; complete_ < files_.size(); ++complete_)
      if (const int rc = WFcloseFile(*files_[complete_], 2 * frames_)) return rc;
    return 0;
  }

 private:
  int NotEnoughRoom(std::int64_t free) {
    platform::Messages().ShowMessage(
        "Warning:\rThere's not enough FreeBytes on the actual drive!\rFree Bytes = " +
        std::to_string(free));
    return 0;
  }

  RWave& W;
  const WAVEFORMATEX mono_;
  const std::uint32_t
      frames_;  // whole frames: a partial one at the end has no sample of every channel
  const std::uint64_t fileBytes_;
  std::vector<std::unique_ptr<platform::BinFile>> files_;
  std::size_t complete_ = 0;
};

}  // namespace

bool ExtractionTakes(const RWave& W) {
  const WAVEFORMATEX& hdr = W.Hdr;
  return hdr.wFormatTag != 0 && hdr.wBitsPerSample == 16 && hdr.nChannels >= 2 &&
         hdr.nBlockAlign == 2 * hdr.nChannels;
}

int WFextractClosedMultichannelFileToMono(RWave& W) {
  if (const int rc = ReadAgainIfChanged(W)) return rc;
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
  std::vector<std::string> names;
  for (unsigned channel = 1; channel <= hdr.nChannels; ++channel)
    names.push_back(ChannelName(W, channel));
  if (!MayReplaceExistingFiles(names)) return -1;

  WAVEFORMATEX mono = hdr;
  mono.nChannels = 1;
  mono.nBlockAlign = 2;

  W.f.Assign(W.FileName);
  W.f.Reset();
  const std::uint64_t fileSize = W.f.Size();
  if (const int rc = CheckIO(kWhere, "WaveFile IOerror 101 Reset")) return rc;
  W.FileSize = static_cast<std::uint32_t>(fileSize);

  int result = 0;
  {
    MonoFiles files(W, mono);
    result = files.Start();
    if (result == 0 && !files.Empty()) result = files.Write();
    if (result == 0) result = files.Finish();
  }
  W.f.Close();
  platform::IOResult();  // closing a file that was only read has nothing to report
  return result;
}
