// WFextractClosedMultichannelFileToMono: writes each channel of a multichannel file into
// a mono file of its own beside the source, "<name>1.wav" to "<name>N.wav", in one pass
// over the source for every few hundred channels.
#include "wavefile/extract.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "platform/io_status.h"
#include "platform/message_sink.h"
#include "wavefile/busy_file.h"
#include "wavefile/changed_file.h"
#include "wavefile/channel_deal.h"
#include "wavefile/chunk_chain.h"
#include "wavefile/cut_chain.h"
#include "wavefile/derived_file.h"
#include "wavefile/earlier_output.h"
#include "wavefile/file_helpers.h"
#include "wavefile/format_check.h"
#include "wavefile/io_check.h"
#include "wavefile/mono_format.h"
#include "wavefile/not_taken.h"
#include "wavefile/sample_coding.h"
#include "wavefile/wave_text.h"
#include "wavefile/writer.h"

using namespace wavefile;

namespace {

const char* const kWhere = "function WFextractClosedMultichannelFileToMono";
// Each read holds at least 256 KiB of every channel: mono blocks that large go past the
// files' 256 KiB buffers straight to the kernel (a smaller one would be copied once more),
// and reads of megabytes keep the disk streaming; larger ones would only fall out of the
// cache between reading and dealing. Only many channels make a read stop at 32 MiB.
constexpr std::size_t kMonoBlockBytes = 256 * 1024;
constexpr std::size_t kMaxReadBytes = 32 * 1024 * 1024;
// Mono files open at once. Each pass over the source serves this many channels, well
// within the 1,024 open files a process gets by default, with room for the program's own.
constexpr unsigned kFilesPerPass = 256;

std::string ChannelName(const RWave& W, unsigned channel) {
  return PathWithoutExt(W.FileName) + std::to_string(channel) + ".wav";
}

// The box of a file that the extraction does not take; nothing when it takes it.
std::optional<std::string> Refusal(const WAVEFORMATEX& hdr,
                                   const std::optional<SampleCoding>& coding) {
  if (!coding)
    return "WFextractMultichannelFileMono:\rW.Hdr.wBitsPerSample = \t" +
           std::to_string(hdr.wBitsPerSample) + "\r" +
           "I'm sorry but wave files <> 16 bit are not supported as BWF-files.";
  if (hdr.nChannels < 2)
    return "WFextractMultichannelFileMono:\rW.Hdr.nChannels = \t" + std::to_string(hdr.nChannels);
  // The frame arithmetic below needs frames of exactly one sample per channel.
  if (hdr.nBlockAlign != std::uint32_t{hdr.nChannels} * coding->bytes)
    return "WFextractMultichannelFileMono:\rW.Hdr.nBlockAlign = \t" +
           std::to_string(hdr.nBlockAlign);
  return std::nullopt;
}

// The mono files of channels first to first + count - 1, written side by side.
class MonoFiles {
 public:
  MonoFiles(RWave& source, const SampleCoding& coding, unsigned first, unsigned count)
      : W(source),
        coding_(coding),
        first_(first),
        count_(count),
        frames_(source.DataBlockSize / source.Hdr.nBlockAlign) {}
  MonoFiles(const MonoFiles&) = delete;
  MonoFiles& operator=(const MonoFiles&) = delete;
  // A pass that did not finish every one of its files leaves none behind: those finished
  // would be taken for a whole extraction.
  ~MonoFiles() {
    if (complete_ == files_.size() && !outOfRoom_) return;
    for (std::size_t k = 0; k < files_.size(); ++k) DiscardDerivedFile(*files_[k], true);
  }

  // Starts the files of the channels that fit, in channel order, each with room set aside
  // for all of it. 0, or the failing step's code with every file of this run gone again.
  int Start() {
    std::int64_t promised = 0;  // bytes of started files whose room could not be set aside
    for (unsigned channel = first_; channel < first_ + count_; ++channel) {
      const MonoFormat mono = Mono(channel);
      CutChain chain(W.ChunkChain, 0, frames_,
                     {W.Hdr.nChannels, channel - 1, NeedsFactChunk(mono.hdr, mono.extension)});
      const std::uint64_t fileBytes = WFheaderBytes(mono.hdr, mono.extension) +
                                      WFchainBytes(chain.Chain()) + 8 + frames_ * coding_.bytes;
      const std::int64_t free = DriveFreeBytes(W.FileName) - promised;
      if (free < static_cast<std::int64_t>(fileBytes)) return NotEnoughRoom(free);
      auto file = std::make_unique<platform::BinFile>();
      const std::string name = ChannelName(W, channel);
      file->Assign(name);
      int rc = CheckIO(kWhere, "WaveFile IOerror 100 AssignFile");
      const bool emptied = rc == 0 && StartDerivedFile(*file, W.FileName);
      if (rc == 0) rc = CheckIO(kWhere, "WaveFile IOerror 101 Rewrite");
      if (rc != 0) {
        DiscardDerivedFile(*file, emptied);
        return rc;
      }
      if (!file->Reserve(fileBytes)) {
        if (platform::IoStatusPending()) {  // the room went between asking and taking it
          DiscardDerivedFile(*file, true);
          return NotEnoughRoom(free);
        }
        promised += static_cast<std::int64_t>(fileBytes);
      }
      files_.push_back(std::move(file));
      platform::BinFile& f = *files_.back();
      if ((rc = WFwriteHeader(f, mono.hdr, mono.extension)) != 0) return rc;
      if (chain.Chain() && (rc = WFwriteCHUNKchain(f, chain.Chain())) != 0) return rc;
      if ((rc = WFwriteDataCHUNKempty(f)) != 0) return rc;
      notTaken_.push_back({name, NotTakenItems(chain.Notes(), false)});
    }
    return 0;
  }

  bool Empty() const { return files_.empty(); }
  // The files of this pass, by name.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& file : files_) names.push_back(file->Name());
    return names;
  }
  // What the chains of the files of this pass did not take over.
  const std::vector<OutputNotTaken>& NotTaken() const { return notTaken_; }
  // Start stopped at a channel that does not fit on the drive; its box has been shown.
  bool OutOfRoom() const { return outOfRoom_; }

  // One pass over the sample data: each block read is dealt out to every file.
  int Write(EditProgressCount& progress) {
    W.f.Seek(W.DataOffset);
    if (const int rc = CheckIO(kWhere, "WaveFile IOerror 103 seek")) return rc;
    const std::size_t channels = W.Hdr.nChannels;
    const std::size_t frameBytes = W.Hdr.nBlockAlign;
    const std::size_t sampleBytes = coding_.bytes;
    const std::size_t blockFrames = std::max<std::size_t>(
        1, std::min((kMonoBlockBytes + sampleBytes - 1) / sampleBytes, kMaxReadBytes / frameBytes));
    const std::size_t bufferFrames = std::min<std::uint64_t>(blockFrames, frames_);
    std::vector<unsigned char> in(bufferFrames * frameBytes);
    std::vector<std::vector<unsigned char>> out(
        files_.size(), std::vector<unsigned char>(bufferFrames * sampleBytes));
    for (std::uint64_t done = 0; done < frames_;) {
      const std::size_t count = std::min<std::uint64_t>(blockFrames, frames_ - done);
      const bool last = done + count == frames_;
      W.f.Read(in.data(), count * frameBytes);
      if (const int rc = CheckIO(
              kWhere, last ? "WaveFile IOerror 106 BlockRead\r" : "WaveFile IOerror 104 BlockRead"))
        return rc;
      DealChannels(in.data(), count, channels, sampleBytes, first_ - 1, out);
      for (std::size_t k = 0; k < files_.size(); ++k) {
        files_[k]->Write(out[k].data(), count * sampleBytes);
        if (const int rc = CheckIO(kWhere, last ? "WaveFile IOerror 107 BlockWrite"
                                                : "WaveFile IOerror 105 BlockWrite"))
          return rc;
      }
      done += count;
      if (!progress.Advance(count * frameBytes)) return kEditCancelled;
    }
    return 0;
  }

  // Fixes the lengths of every file and closes it; 0 or the first failure's code.
  int Finish() {
    const std::uint64_t dataBytes = frames_ * coding_.bytes;
    for (; complete_ < files_.size(); ++complete_)
      if (const int rc = WFcloseFile(*files_[complete_], dataBytes)) return rc;
    return 0;
  }

 private:
  MonoFormat Mono(unsigned channel) const {
    return MonoFormatOf(W.Hdr, W.FmtExtension, coding_, channel);
  }

  int NotEnoughRoom(std::int64_t free) {
    outOfRoom_ = true;
    platform::Messages().ShowMessage(
        "Warning:\rThere's not enough FreeBytes on the actual drive!\rFree Bytes = " +
        std::to_string(free));
    return 0;
  }

  RWave& W;
  const SampleCoding coding_;
  const unsigned first_;
  const unsigned count_;
  // Whole frames: a partial one at the end has no sample of every channel.
  const std::uint64_t frames_;
  std::vector<std::unique_ptr<platform::BinFile>> files_;
  std::vector<OutputNotTaken> notTaken_;
  std::size_t complete_ = 0;
  bool outOfRoom_ = false;
};

}  // namespace

bool ExtractionTakes(const RWave& W) {
  return W.Hdr.wFormatTag != 0 && !FormatFault(W) &&
         !Refusal(W.Hdr, SampleCodingOf(W.Hdr, W.FmtExtension)).has_value();
}

int WFextractClosedMultichannelFileToMono(RWave& W, const EditProgress& progress) {
  if (RefuseFileBeingWritten(W)) return -1;
  if (const int rc = ReadAgainIfChanged(W)) return rc;
  if (RefuseUnknownFormat(W)) return -1;
  const WAVEFORMATEX& hdr = W.Hdr;
  const std::optional<SampleCoding> coding = SampleCodingOf(hdr, W.FmtExtension);
  if (const auto refusal = Refusal(hdr, coding)) {
    platform::Messages().ShowMessage(*refusal);
    return -1;
  }
  std::vector<std::string> names;
  std::vector<NamedOutput> outputs;
  for (unsigned channel = 1; channel <= hdr.nChannels; ++channel) {
    names.push_back(ChannelName(W, channel));
    outputs.push_back({names.back(), {DerivedOutput::Kind::Channel, channel}});
  }
  if (!NoOtherFileInTheWay(W.FileName, outputs)) return -1;
  // The files replaced here come back when the extraction fails; a cancel leaves that to
  // the caller, as the caller's scope holds them then.
  ReplacedFiles replaced;
  if (!MayReplaceExistingFiles(names)) return -1;

  W.f.Assign(W.FileName);
  W.f.Reset();
  const std::uint64_t fileSize = W.f.Size();
  if (const int rc = CheckIO(kWhere, "WaveFile IOerror 101 Reset")) return rc;
  W.FileSize = fileSize;

  // Every pass reads the whole sample data once.
  const std::uint64_t passes = (hdr.nChannels + kFilesPerPass - 1) / kFilesPerPass;
  EditProgressCount count(progress, passes * (W.DataBlockSize / hdr.nBlockAlign) * hdr.nBlockAlign);
  std::vector<std::string> written;
  std::vector<OutputNotTaken> notTaken;
  int result = 0;
  bool outOfRoom = false;
  for (unsigned first = 1; first <= hdr.nChannels && result == 0 && !outOfRoom;
       first += kFilesPerPass) {
    MonoFiles files(W, *coding, first,
                    std::min<unsigned>(kFilesPerPass, hdr.nChannels - first + 1));
    result = files.Start();
    outOfRoom = files.OutOfRoom();
    if (outOfRoom) break;  // the pass leaves nothing behind, nor do those before it
    if (result == 0 && !files.Empty()) result = files.Write(count);
    if (result == 0) result = files.Finish();
    if (result == 0) {
      const std::vector<std::string> names = files.Names();
      written.insert(written.end(), names.begin(), names.end());
      notTaken.insert(notTaken.end(), files.NotTaken().begin(), files.NotTaken().end());
    }
  }
  if (result == 0 && !outOfRoom && !count.Complete()) result = kEditCancelled;
  W.f.Close();
  platform::IOResult();  // closing a file that was only read has nothing to report
  // Channels of a file that a writer went on with while they were read are a snapshot.
  if (result == 0 && !outOfRoom && RefuseFileThatChanged(W)) result = -1;
  if (result == 0 && !outOfRoom) {
    replaced.HandOn();
    ShowNotTaken(notTaken);
    return 0;
  }
  // Stopped or failed: the files of earlier passes go too (the current pass's went with
  // it); they were made by this run (any file of their names was replaced only after the
  // user said so).
  for (const std::string& name : written) platform::DeleteFile(name);
  if (result == kEditCancelled) {
    replaced.HandOn();
    return result;
  }
  replaced.PutBack();
  return outOfRoom ? -1 : result;
}
