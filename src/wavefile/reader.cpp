// ReadWaveFile and its chunk walk, and ReloadWaveData for paging the waveform view.
#include "wavefile/reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "platform/file_ops.h"
#include "platform/io_status.h"
#include "platform/message_sink.h"
#include "wavefile/byte_sources.h"
#include "wavefile/chunk_chain.h"
#include "wavefile/debug_mode.h"
#include "wavefile/io_check.h"
#include "wavefile/layout_walk.h"
#include "wavefile/little_endian.h"
#include "wavefile/sample_coding.h"
#include "wavefile/wave_text.h"

using namespace wavefile;
using platform::Messages;

namespace {

const char* const kReadWhere = "function ReadWaveFile";
const char* const kChunksWhere = "function ReadWaveChunks";
const char* const kReloadWhere = "function ReloadWaveData";

std::string Hex8(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

std::string UnknownChunkText(std::uint32_t id, std::uint32_t size) {
  return "unknown chunk found:\r\r" + std::to_string(size) + "\t" + "\t" + "= dTempOffset " + "\r" +
         "$" + Hex8(id) + "\t" + " = " + ChunkIdToText(id) + "\r" + "$" + Hex8(size) + "\t" +
         " = Länge des Chunks";
}

// One box for all of them: a file whose lengths lie is read as far as they are true.
// The others stay with the record for the properties window.
void ShowLayoutNotes(RWave& W, const std::vector<LayoutNote>& notes) {
  std::string text;
  for (const LayoutNote& note : notes) {
    if (ShownWhenRead(note.kind))
      text += "\r" + LayoutNoteText(note);
    else
      W.LayoutNotes.push_back(note);
  }
  if (text.empty()) return;
  Messages().ShowMessage("Die Datei \"" + W.FileName + "\" ist möglicherweise beschädigt:" + text +
                         "\rSonivue liest sie, soweit ihre Angaben stimmen.");
}

bool IsKnownChainedId(std::uint32_t id) {
  return id == kIdCue || id == kIdInfo || id == kIdList || id == kIdFact;
}

// Before every read, and after a header that cannot be read: nothing of a file read
// before may pass for this file's format, samples or chunks.
void EmptyRecord(RWave& W) {
  W.Hdr = {};
  W.FmtExtension.clear();
  W.IsPCM = false;  // only a "fmt " chunk says what the samples are
  W.DataOffset = 0;
  W.DataBlockSize = 0;
  W.FormatPlace.reset();
  W.DataPlace.reset();
  W.ChunkPlaces.clear();
  W.RiffHeaderRead = false;
  W.ChunkHeaderUnread = false;
  W.CutChunk.reset();
  W.RiffId = 0;
  W.Ds64.reset();
  W.LayoutNotes.clear();
}

// "fmt ": the first 18 bytes into Hdr, the format extension into FmtExtension.
int TakeFormatChunk(RWave& W, LayoutBytes& bytes, const ChunkPlace& chunk) {
  const auto size = static_cast<std::uint32_t>(chunk.declared);
  if (size < kMinFormatBytes) {
    if (DebugMode)
      Messages().ShowMessage("File is possibly corrupted:\rFMT-Blocksize too small = " +
                             std::to_string(size));
    return -1;
  }
  FormatChunk format = ReadFormatChunk(bytes, chunk);
  W.Hdr = format.hdr;
  W.FmtExtension = std::move(format.extension);
  W.f.Seek(chunk.contentAt + size);
  platform::IOResult();  // failures of these steps are ignored: the walk goes on

  W.IsPCM = IsPcmFormat(W.Hdr, W.FmtExtension);
  if (DebugMode) {
    if (W.Hdr.wFormatTag != 1 && W.Hdr.wFormatTag != 2)
      Messages().ShowMessage("File is possibly corrupted:\rW.Hdr.wFormatTag <> 1 or 2 = " +
                             std::to_string(W.Hdr.wFormatTag));
    if (size >= kWaveFormatExBytes && W.Hdr.cbSize + kWaveFormatExBytes != size)
      Messages().ShowMessage("File is possibly corrupted:\rTemporary Offset <> " +
                             std::to_string(size));
  }
  return 0;
}

// Only the first "data" chunk holds the samples, as sox reads it (libsndfile refuses such a
// file); one behind it is stepped over, so that an edit never keeps a stray tail and drops
// the rest.
void SkipLaterDataChunk(RWave& W, std::uint64_t pos, std::uint64_t size) {
  if (DebugMode)
    Messages().ShowMessage(
        "File is possibly corrupted:\rsecond \"data\" chunk skipped: " + std::to_string(size) +
        " Bytes at offset " + std::to_string(pos) + "\rthe samples are those of the first one (" +
        std::to_string(W.DataBlockSize) + " Bytes at offset " + std::to_string(W.DataOffset) + ")");
  W.f.Seek(pos + size);
}

int ReadDataChunk(RWave& W, std::uint64_t pos, std::uint64_t size) {
  if (!W.DataBuffer) {
    Messages().ShowMessage("Internal Error:\rPointer is NIL");
    return -1;
  }
  W.DataOffset = pos;
  W.DataBlockSize = size;
  // One page for the view: never the whole data, however large.
  W.f.Read(W.DataBuffer,
           static_cast<std::size_t>(std::min<std::uint64_t>(W.DataBufferSize, W.DataBlockSize)));
  if (const int rc = CheckIO(kChunksWhere, "BlockRead")) return rc;
  W.f.Seek(W.DataOffset + W.DataBlockSize);
  return CheckIO(kChunksWhere, "Seek");
}

void ChainChunk(RWave& W, const ChunkPlace& place) {
  const std::uint32_t id = place.id;
  const std::uint64_t pos = place.contentAt;
  const auto size = static_cast<std::uint32_t>(place.present);
  if (size == 0) return;
  try {
    AddChunk(W, id, size, pos + size);
    W.ChunkChain->ContentAt = pos;
    W.ChunkChain->Stated = place.declared;
    if (W.ChunkLines) {
      W.ChunkLines->push_back(ChunkIdToText(id) + "\t" + PrintableText(W.ChunkChain->Data, size) +
                              "\r");
    }
    if (!IsKnownChainedId(id) && DebugMode) Messages().ShowMessage(UnknownChunkText(id, size));
  } catch (const std::exception&) {
    // A chunk that cannot be kept is left out; the walk goes on behind it.
    platform::IOResult();
    W.f.Seek(pos + size);
    platform::IOResult();
  }
}

// Only the first "fmt " says what the samples are, as for "data" and as the report reads it;
// a later one is stepped over with a word, since an edit would otherwise write one format's
// header over the other's samples.
void SkipLaterFormatChunk(RWave& W, const ChunkPlace& chunk) {
  Messages().ShowMessage("Die Datei \"" + W.FileName + "\" hat einen zweiten \"fmt \"-Chunk (" +
                         std::to_string(chunk.declared) + " Bytes bei Offset " +
                         std::to_string(chunk.contentAt - kChunkHeaderBytes) +
                         "):\rSonivue liest sie mit dem ersten.");
  W.f.Seek(chunk.contentAt + chunk.present);
  platform::IOResult();  // the walk reads on from its own places
}

int WalkChunks(RWave& W, BinFileBytes& bytes, ChunkWalk& walk) {
  EmptyRecord(W);
  W.ReadAborted = false;
  W.ChunkCount = 0;
  bool dataSeen = false;
  bool formatSeen = false;
  for (;;) {
    const std::optional<ChunkPlace> chunk = walk.Next();
    if (const int rc = CheckIO(kChunksWhere, "BlockRead")) return rc;
    if (!chunk) break;
    W.ChunkPlaces.push_back(*chunk);
    // Telling a pad byte from a missing one takes a byte of the content along.
    W.f.Seek(chunk->contentAt);
    const std::uint64_t pos = chunk->contentAt;
    const std::uint32_t id = chunk->id;
    const std::uint64_t size = chunk->present;
    if (chunk->IsCut() && id != kIdData) {
      // A chunk cut off at the end, as programs leave it when they are interrupted: the
      // rest of the file is kept, the broken chunk is not, since every file written from
      // this record would carry it on with lengths that do not match its content.
      const std::uint64_t declared = chunk->declared;
      if (DebugMode)
        Messages().ShowMessage("File is possibly corrupted:\r\"" + ChunkIdToText(id) +
                               "\" runs past the end of the file: " + std::to_string(declared) +
                               " > " + std::to_string(size));
      // Only "ds64" can state a length past 4 GiB: a rest that large is not kept.
      if (size > UINT32_MAX) break;
      W.CutChunk =
          RCutChunk{id, declared, std::vector<unsigned char>(static_cast<std::size_t>(size))};
      W.f.Read(W.CutChunk->Present.data(), W.CutChunk->Present.size());
      if (platform::IOResult() != 0) W.CutChunk.reset();
      break;
    }
    // A "data" chunk cut off at the end counts up to the end of the file.
    if (id == kIdFmt && formatSeen) {
      SkipLaterFormatChunk(W, *chunk);
    } else if (id == kIdFmt) {
      formatSeen = true;
      W.FormatPlace = *chunk;
      if (const int rc = TakeFormatChunk(W, bytes, *chunk)) return rc;
    } else if (id == kIdData && dataSeen) {
      SkipLaterDataChunk(W, pos, size);
      if (const int rc = CheckIO(kChunksWhere, "Seek")) return rc;
    } else if (id == kIdData) {
      dataSeen = true;
      W.DataPlace = *chunk;
      if (const int rc = ReadDataChunk(W, pos, size)) return rc;
    } else if (size > UINT32_MAX) {
      // Only "ds64" can state such a length; a copy of it in memory helps nobody.
      W.f.Seek(pos + size);
      if (const int rc = CheckIO(kChunksWhere, "Seek")) return rc;
    } else {
      ChainChunk(W, *chunk);
    }
  }
  return 0;
}

// Behind a chunk cut off at the end, or a format the file cannot be read by, the walk goes
// on for the places and notes alone, so that the record tells of the whole layout (the
// report lists it). Those notes get no box: the read has told what stopped it.
void PlaceUnreadChunks(RWave& W, ChunkWalk& walk) {
  const bool statusBefore = platform::IoStatusPending();
  while (const std::optional<ChunkPlace> chunk = walk.Next()) W.ChunkPlaces.push_back(*chunk);
  W.ChunkHeaderUnread = walk.Failed();
  for (const LayoutNote& note : walk.TakeNotes())
    if (!ShownWhenRead(note.kind)) W.LayoutNotes.push_back(note);
  if (!statusBefore) platform::IOResult();  // a failure here is the report's, not a box
}

}  // namespace

int ReadWaveChunks(RWave& W) {
  BinFileBytes bytes(W.f, W.FileSize);
  ChunkWalk walk(bytes);
  return WalkChunks(W, bytes, walk);
}

int AddChunk(RWave& W, std::uint32_t ID, std::uint32_t Size, std::uint64_t NextPos) {
  if (Size == 0) return 0;
  auto* chunk = new RChunk;
  chunk->ID = ID;
  chunk->Size = Size;
  try {
    chunk->Data = new unsigned char[Size]();
  } catch (...) {
    delete chunk;
    throw;
  }
  W.f.Read(chunk->Data, Size);
  CheckIO("function AddChunk", "BlockRead\rSize = " + std::to_string(Size));
  W.f.Seek(NextPos);
  CheckIO("function AddChunk", "Seek\rFilePos = " + std::to_string(NextPos));

  if (!W.ChunkChain) {
    W.ChunkCount = 0;
  } else {
    pChunk last = LastpChunk(W.ChunkChain);
    last->Next = chunk;
    chunk->Prev = last;
  }
  W.ChunkChain = chunk;
  ++W.ChunkCount;
  return 0;
}

void ForgetWaveFile(RWave& W) {
  W.FileName.clear();
  W.f.Assign("");
  DestroyChunkChain(W.ChunkChain);
  W.ChunkCount = 0;
  if (W.ChunkLines) W.ChunkLines->clear();
  EmptyRecord(W);
  W.FileSize = 0;
  W.ReadStamp.reset();
}

int ReadWaveFile(RWave& W) {
  W.f.Assign(W.FileName);
  int result = CheckIO(kReadWhere, "WaveFile IOerror 100 AssignFile");
  W.f.Reset();
  result = CheckIO(kReadWhere, "WaveFile IOerror 101 Reset");
  if (result != 0 && result != platform::kIoShortRead) {
    W.ReadStamp.reset();  // the record no longer describes the file it names
    Messages().WarningBox("Error on OPEN (Code " + std::to_string(result) + ")");
    return result;
  }

  // Taken before the first byte is read: a change while reading shows as a change later.
  W.ReadStamp = platform::GetFileStamp(W.FileName);
  W.FileSize = W.f.Size();

  BinFileBytes bytes(W.f, W.FileSize);
  ChunkWalk walk(bytes);
  const std::optional<RiffHeader> riff = walk.ReadRiffHeader();
  result = CheckIO(kReadWhere, "102 BlockRead");
  if (result != 0 || !riff) {
    // Too short to be a wave file: the box has said so, and the record must not go on
    // describing the file read before.
    DestroyChunkChain(W.ChunkChain);
    W.ChunkCount = 0;
    if (W.ChunkLines) W.ChunkLines->clear();
    EmptyRecord(W);
    W.ReadAborted = false;
    W.f.Close();
    platform::IOResult();
    return result;
  }
  if (riff->id != kIdRiff && !riff->Is64())
    Messages().ShowMessage("File is possibly corrupted:\r\"RIFF\" missing");
  if (DebugMode && riff->declaredEnd != W.FileSize) {
    Messages().ShowMessage("File is possibly corrupted:\rWrong Offset to EOF: \r\r FileSize: " +
                           std::to_string(W.FileSize) + "\r" +
                           " Offset+8: " + std::to_string(riff->declaredEnd));
  }
  if (riff->form != kIdWave)
    Messages().ShowMessage("File is possibly corrupted:\r\"WAVE\" missing");

  try {
    result = DestroyChunkChain(W.ChunkChain);
  } catch (...) {
    Messages().ShowMessage("Sorry, EXCEPTION in  \"DestroyChunkChain\" !");
  }
  if (W.ChunkLines) W.ChunkLines->clear();

  std::vector<LayoutNote> notes = walk.TakeNotes();
  try {
    result = WalkChunks(W, bytes, walk);
  } catch (const std::exception&) {
    Messages().ShowMessage(
        "function ReadWaveFile\r\rSorry, an EXCEPTION occured while reading this File !\r"
        "Please choose other files for loading !");
    W.ReadAborted = true;
    result = -1;
  }
  W.RiffId = riff->id;
  W.Ds64 = riff->ds64;
  W.RiffHeaderRead = true;
  for (LayoutNote& note : walk.TakeNotes()) notes.push_back(note);
  ShowLayoutNotes(W, notes);
  PlaceUnreadChunks(W, walk);
  if (result != 0 && DebugMode) {
    Messages().ShowMessage(
        "function ReadWaveFile\r\rSorry, this File is corrupted !\r"
        "Please choose other files for loading !");
  }
  W.f.Close();
  CheckIO(kReadWhere, "CloseFile");
  return result;
}

int ReloadWaveData(RWave& W, std::int64_t ScrollPos, int ViewWidth) {
  if (W.FileName.empty()) return -1;
  W.f.Assign(W.FileName);
  W.f.Reset();
  int result = platform::IOResult();
  if (result != 0 && result != platform::kIoShortRead) {
    Messages().WarningBox("Error on RELOAD OPEN (Code " + std::to_string(result) + ")");
    return result;
  }
  if (W.f.Size() != W.FileSize) {
    Messages().WarningBox("Error on RELOAD FILESIZE:\ranother application has changed this file");
    result = -1;
  } else if (!W.DataBuffer) {
    Messages().ShowMessage("Internal Error:\rException while RELOADWAVEDATA");
  } else {
    const std::int64_t readPos = ScrollPos * ViewWidth * W.Hdr.nBlockAlign;
    W.f.Seek(W.DataOffset + static_cast<std::uint64_t>(std::max<std::int64_t>(readPos, 0)));
    CheckIO(kReloadWhere, "Seek");
    std::memset(W.DataBuffer, 0, W.DataBufferSize);
    const std::int64_t count = std::min<std::int64_t>(
        W.DataBufferSize, static_cast<std::int64_t>(W.DataBlockSize) - readPos);
    if (count > 0) W.f.Read(W.DataBuffer, static_cast<std::size_t>(count));
    CheckIO(kReloadWhere, "BlockRead");
  }
  W.f.Close();
  CheckIO(kReloadWhere, "CloseFile");
  return result;
}
