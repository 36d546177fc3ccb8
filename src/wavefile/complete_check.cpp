// The completeness test of a wave file on disk: header, lengths and the chunk walk, RF64
// files with their "ds64" included.
#include "wavefile/complete_check.h"

#include <cstdint>
#include <optional>

#include "platform/bin_file.h"
#include "platform/file_ops.h"
#include "platform/io_status.h"
#include "wavefile/byte_sources.h"
#include "wavefile/edit_cycle.h"
#include "wavefile/layout_walk.h"
#include "wavefile/little_endian.h"

using namespace wavefile;

namespace {

// Every length the file states is there and true: an RF64 file's in "ds64", none left unset
// for the end of the file to tell.
bool Complete(platform::BinFile& f) {
  BinFileBytes bytes(f);
  ChunkWalk walk(bytes);
  const std::optional<RiffHeader> riff = walk.ReadRiffHeader();
  if (!riff || !riff->IsWave() || riff->declaredEnd != bytes.Size()) return false;
  bool format = false;
  bool data = false;
  while (const std::optional<ChunkPlace> chunk = walk.Next()) {
    if (chunk->IsCut() || chunk->toEnd) return false;
    format = format || (chunk->id == kIdFmt && chunk->declared >= kMinFormatBytes);
    data = data || chunk->id == kIdData;
  }
  // A missing pad byte or a second "data" chunk leave every length true.
  for (const LayoutNote& note : walk.TakeNotes())
    if (note.kind != LayoutNote::Kind::PadMissing && note.kind != LayoutNote::Kind::SecondData)
      return false;
  return format && data && !walk.Failed() && !platform::IoStatusPending();
}

}  // namespace

bool ReadsAsCompleteWaveFile(const std::string& path) {
  if (platform::IoStatusPending()) return false;  // another failure waits to be shown
  platform::BinFile f;
  f.Assign(path);
  f.Reset();
  const bool complete = f.IsOpen() && Complete(f);
  platform::IOResult();
  if (f.IsOpen()) f.Close();
  platform::IOResult();
  return complete;
}

std::optional<std::string> WholeBackupOfIncompleteFile(const std::string& path) {
  const std::string backup = BackupNameOf(path);
  if (!platform::FileExists(backup) || ReadsAsCompleteWaveFile(path) ||
      !ReadsAsCompleteWaveFile(backup))
    return std::nullopt;
  return backup;
}

std::string IncompleteBesideBackupText(const std::string& backup) {
  return "unvollständig, die ganze Datei liegt in  \"" + backup + "\"";
}
