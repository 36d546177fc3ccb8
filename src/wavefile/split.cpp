// SplitWaveFile: writes the frames before a position and the frames from it on into two
// new files beside the source, each with the source's format and chunk chain.
#include "wavefile/split.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "platform/io_status.h"
#include "platform/message_sink.h"
#include "wavefile/busy_file.h"
#include "wavefile/changed_file.h"
#include "wavefile/cut_chain.h"
#include "wavefile/derived_file.h"
#include "wavefile/earlier_output.h"
#include "wavefile/format_check.h"
#include "wavefile/io_check.h"
#include "wavefile/not_taken.h"
#include "wavefile/wave_text.h"
#include "wavefile/writer.h"

using wavefile::EditProgress;
using wavefile::EditProgressCount;

namespace {

const char* const kWhere = "function SplitWaveFile";
// The copy goes in pieces this large, so that a cancel is heard soon.
constexpr std::uint32_t kCopyBlockBytes = 4 * 1024 * 1024;

std::string PartName(const RWave& W, int number) {
  return PathWithoutExt(W.FileName) + "_" + std::to_string(number) + ".wav";
}

// Writes part `number` from the `byteCount` sample bytes at `firstByte` of the source's
// data. A part that failed anywhere is closed and deleted; the split goes on regardless.
// So is a part whose copy was stopped by `progress`. True when the part was written; then
// what its chain did not take over is in `notTaken`.
bool WritePart(RWave& W, int number, std::uint64_t firstByte, std::uint64_t byteCount,
               EditProgressCount& progress, std::vector<OutputNotTaken>& notTaken) {
  RWave P;
  P.FileName = PartName(W, number);
  P.f.Assign(P.FileName);
  CheckIO(kWhere, "AssignFile pW^.f");
  const bool emptied = StartDerivedFile(P.f, W.FileName);
  // A part that cannot be created has had its box; writing into it would only add boxes
  // about a file that was never opened.
  if (CheckIO(kWhere, "Rewrite pW^.f") != 0) {
    DiscardDerivedFile(P.f, emptied);
    return false;
  }

  const std::uint32_t blockAlign = W.Hdr.nBlockAlign;
  CutChain chain(W.ChunkChain, firstByte / blockAlign, byteCount / blockAlign,
                 {W.Hdr.nChannels, std::nullopt, NeedsFactChunk(W.Hdr, W.FmtExtension)});
  // The part's samples start where they stand within a page of the source: the kernel
  // then copies whole pages, or shares them on file systems that can.
  const std::uint32_t junk = WFalignedJunkBytes(W.Hdr, W.FmtExtension, chain.Chain(),
                                                std::uint64_t{W.DataOffset} + firstByte, byteCount);
  if (WFwriteHeader(P.f, W.Hdr, W.FmtExtension, junk) != 0) {
    platform::Messages().ShowMessage("function SplitWaveFile\rError in WFwriteHeader");
    DiscardDerivedFile(P.f, true);
    return false;
  }
  int rc = chain.Chain() ? WFwriteCHUNKchain(P.f, chain.Chain()) : 0;
  if (rc == 0) rc = WFwriteDataCHUNKempty(P.f);
  if (rc == 0) {
    if (byteCount > 0) {
      // After a failed first part the source stands wherever its copy stopped.
      W.f.Seek(std::uint64_t{W.DataOffset} + firstByte);
      // A failure stays pending; the first check of WFcloseFile reports it.
      for (std::uint64_t copied = 0; copied < byteCount && !platform::IoStatusPending();) {
        const std::uint64_t count = std::min<std::uint64_t>(kCopyBlockBytes, byteCount - copied);
        W.f.CopyTo(P.f, count);
        copied += count;
        if (!platform::IoStatusPending() && !progress.Advance(count)) {
          DiscardDerivedFile(P.f, true);
          return false;
        }
      }
    }
    rc = WFcloseFile(P.f, byteCount);
  }
  if (rc != 0) {
    DiscardDerivedFile(P.f, true);
    return false;
  }
  notTaken.push_back({P.FileName, NotTakenItems(chain.Notes(), false)});
  return true;
}

}  // namespace

int SplitWaveFile(RWave& W, std::uint64_t SplitPos, const EditProgress& progress) {
  if (RefuseFileBeingWritten(W)) return -1;
  // The position was chosen in the waveform of the file as it was read; in a file that has
  // changed since, it may mean anything. Read it again, so that the view shows it as it is,
  // and let the user choose again.
  if (ChangedSinceRead(W)) {
    if (ReadAgainIfChanged(W) == 0)
      platform::Messages().ShowMessage(
          "Die Datei  \"" + W.FileName +
          "\"  wurde seit dem Lesen von einem anderen Programm geändert und ist neu gelesen "
          "worden:\rsie wird nicht geteilt. Bitte wählen Sie die Stelle noch einmal.");
    return -1;
  }
  if (RefuseUnknownFormat(W)) return -1;
  const std::uint32_t blockAlign = W.Hdr.nBlockAlign;
  // Without a frame size there are no frames, so every position is refused.
  const std::uint64_t frames = blockAlign == 0 ? 0 : std::uint64_t{W.DataBlockSize} / blockAlign;
  // At frame 0 the first part would hold nothing, as the second would at the end.
  if (SplitPos == 0 && frames > 0) {
    platform::Messages().ShowMessage("Die Datei  \"" + W.FileName +
                                     "\"  wird nicht geteilt: an ihrem Anfang (Stelle 0) "
                                     "bliebe der erste Teil leer.");
    return -1;
  }
  if (SplitPos >= frames) {
    platform::Messages().ShowMessage("SplitPos > W.DataBlockSize\r\t" + std::to_string(frames) +
                                     "\r" + "SplitPos" + "\t" + std::to_string(SplitPos));
    return -1;
  }
  if (!NoOtherFileInTheWay(W.FileName, {{PartName(W, 1), {DerivedOutput::Kind::FirstPart}},
                                        {PartName(W, 2), {DerivedOutput::Kind::SecondPart}}}))
    return -1;
  // The files replaced here come back when the split fails; a cancel leaves that to the
  // caller, as the caller's scope holds them then.
  ReplacedFiles replaced;
  if (!MayReplaceExistingFiles({PartName(W, 1), PartName(W, 2)})) return -1;
  // SplitPos < frames, so this stays within DataBlockSize.
  const std::uint64_t firstBytes = SplitPos * blockAlign;

  W.f.Assign(W.FileName);
  W.f.Reset();
  CheckIO(kWhere, "Reset W.f");
  W.f.Seek(W.DataOffset);
  CheckIO(kWhere, "Seek W.f");

  EditProgressCount count(progress, W.DataBlockSize);
  std::vector<std::string> written;
  std::vector<OutputNotTaken> notTaken;
  if (WritePart(W, 1, 0, firstBytes, count, notTaken)) written.push_back(PartName(W, 1));
  if (!count.Stopped() &&
      WritePart(W, 2, firstBytes, W.DataBlockSize - firstBytes, count, notTaken))
    written.push_back(PartName(W, 2));
  if (!count.Stopped()) count.Complete();

  // A source that never opened has had its box already.
  if (W.f.IsOpen()) {
    W.f.Close();
    CheckIO(kWhere, "CloseFile W.f");
  }
  // Parts of a file that a writer went on with while they were copied are a snapshot.
  if (!count.Stopped() && written.size() == 2 && !RefuseFileThatChanged(W)) {
    replaced.HandOn();
    ShowNotTaken(notTaken);
    return 0;
  }
  // Stopped, or a part failed (its box has been shown): the parts written go again, so that
  // no half of a split stays behind to be taken for a whole one. They were made by this run
  // (any file of their names was replaced only after the user said so).
  for (const std::string& name : written) platform::DeleteFile(name);
  if (count.Stopped()) {
    replaced.HandOn();
    return wavefile::kEditCancelled;
  }
  replaced.PutBack();
  return -1;
}
