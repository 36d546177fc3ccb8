// The edit cycle around an in-place edit: backup, empty new file with header and chain,
// and at the end either the fixed-up new file or the backup back at the file's path.
#include "wavefile/edit_cycle.h"

#include <algorithm>
#include <optional>

#include "platform/file_ops.h"
#include "platform/io_status.h"
#include "platform/message_sink.h"
#include "wavefile/complete_check.h"
#include "wavefile/file_helpers.h"
#include "wavefile/io_check.h"
#include "wavefile/wave_text.h"
#include "wavefile/writer.h"

using platform::Messages;

namespace {

// Closes a file whose failure nobody can act on any more; its status is dropped.
void CloseQuietly(platform::BinFile& f) {
  platform::IOResult();
  if (f.IsOpen()) f.Close();
  platform::IOResult();
}

std::string CouldNotRenameBackText(const std::string& from, const std::string& to) {
  return "An Error occured:\rI couldn't rename back the file  \"" + from + "\"  to  \"" + to;
}

// Puts the backup back after a failed preparation.
void UndoPreparation(RWave& W, const std::string& OldName, const std::string& NewName, int code) {
  CloseQuietly(W.f);
  W.FileName = NewName;
  RenameBack(W, OldName, NewName, code);
}

}  // namespace

std::string NotEnoughRoomText(std::int64_t needed, std::int64_t available) {
  return "Auf dem Datenträger ist nicht genug Platz frei: gebraucht werden " +
         std::to_string(needed) + " Bytes, frei sind " +
         std::to_string(std::max<std::int64_t>(available, 0)) + " Bytes.";
}

std::string BackupNameOf(const std::string& path) {
  return PathWithoutExt(path) + "_OLD.wav";
}

int CreateEmptyWaveFileSUB(RWave& W, std::string& OldName, std::string& NewName) {
  OldName.clear();
  NewName.clear();
  if (W.f.IsOpen()) return 1;
  if (!platform::FileExists(W.FileName)) return 2;
  OldName = BackupNameOf(W.FileName);
  // The backup's name is longer than the file's; the rename would fail on it with a code
  // that does not say why.
  if (const int rc = platform::CheckNameLength(OldName)) return rc;
  if (platform::FileExists(OldName)) {
    // A backup that is still there may be all that is left of the file, when an edit was
    // cut short: it goes only while the file at the path is whole.
    if (!ReadsAsCompleteWaveFile(W.FileName)) {
      Messages().ShowMessage("Die Datei  \"" + W.FileName +
                             "\"  ist nicht vollständig, und die Sicherung  \"" + OldName +
                             "\"  einer früheren Bearbeitung ist noch da.\r\r"
                             "Die Sicherung ist vielleicht die einzige vollständige Fassung: "
                             "beide Dateien bleiben, wie sie sind.\r"
                             "Bitte prüfen Sie beide, bevor Sie die Datei bearbeiten.");
      return kStaleBackupKept;
    }
    Messages().ShowMessage("An Error occured:\rThe file  \"" + OldName +
                           "\"  does still exist !\r\rI delete it for You now...");
    // It may be the user's original recording: it goes to the trash, never away for good.
    const platform::TrashResult trashed = platform::MoveToTrash(OldName);
    if (trashed.code != 0) {
      Messages().ShowMessage("Die Sicherung  \"" + OldName +
                             "\"  kann nicht in den Papierkorb verschoben werden:\r" +
                             trashed.reason + "\r\rDie Datei wird nicht bearbeitet.");
      return kStaleBackupNotTrashed;
    }
  }
  if (platform::RenameFile(W.FileName, OldName) != 0) return 5;
  // The name was just freed: a file or link that appears there meanwhile is not written
  // into. The new file is open to the same people as the one it replaces.
  int rc = CreateEmptyFile(W.FileName, false);
  if (rc == 0) platform::KeepOwnerAndMode(OldName, W.FileName);
  if (rc == 0) {
    NewName = W.FileName;
    W.FileName = OldName;
    return 0;
  }
  if (platform::RenameFile(OldName, W.FileName) == 0) return rc;
  Messages().ShowMessage(CouldNotRenameBackText(OldName, W.FileName));
  W.FileName = OldName;
  return 6;
}

int SaveWaveFileSUB(RWave& W, const std::string& NewName) {
  const char* const where = "function SaveWaveFileSUB";
  const std::string saved = W.FileName;
  W.FileName = NewName;
  CloseQuietly(W.f);
  W.f.Assign(W.FileName);
  if (const int rc = platform::IOResult()) {
    ShowIOError(where, "AssignFile", rc);
    W.FileName = saved;
    return 2;
  }
  W.f.Rewrite();
  if (const int rc = platform::IOResult()) {
    ShowIOError(where, "Reset", rc);
    W.FileName = saved;
    W.f.Assign(saved);
    return 3;
  }
  const auto giveUp = [&](const std::string& step, int rc) {
    Messages().ShowMessage("function SaveWaveFileSUB\t- " + step + " failed with " +
                           std::to_string(rc));
    W.FileName = saved;
    CloseQuietly(W.f);
    W.f.Assign(saved);
    return 4;
  };
  if (const int rc = WFwriteHeader(W.f, W.Hdr, W.FmtExtension)) return giveUp("WFwriteHeader", rc);
  if (W.ChunkChain) {
    if (const int rc = WFwriteCHUNKchain(W.f, W.ChunkChain)) return giveUp("WFwriteCHUNKchain", rc);
  }
  return 0;
}

int BeforeEditing(RWave& W, platform::BinFile& OldF, std::string& OldName, std::string& NewName) {
  const char* const where = "function BeforeEditing";
  OldName.clear();
  NewName.clear();
  // Room for a whole second copy: the backup keeps its bytes while the new file grows. It
  // is asked before the file moves, so that while the box is open, and after a process
  // killed then, the file is whole under its own name.
  const std::int64_t available = DriveFreeBytes(W.FileName);
  if (available < static_cast<std::int64_t>(W.FileSize)) {
    ShowIOErrorText(where, "FreeBytes < W.FileSize", -1, NotEnoughRoomText(W.FileSize, available));
    return -1;
  }
  int rc = CreateEmptyWaveFileSUB(W, OldName, NewName);
  if (rc != 0) {
    // A backup kept or not trashed has had its own message, which says all there is to say.
    if (rc != kStaleBackupKept && rc != kStaleBackupNotTrashed)
      ShowIOError(where, "CreateEmptyWaveFileSUB", rc);
    return rc;
  }
  rc = SaveWaveFileSUB(W, NewName);
  if (rc != 0) {
    ShowIOError(where, "SaveWaveFileSUB", rc);
    UndoPreparation(W, OldName, NewName, rc);
    return rc;
  }
  if (WFwriteDataCHUNKempty(W.f) != 0) {
    UndoPreparation(W, OldName, NewName, 2);
    return 2;
  }
  OldF.Assign(OldName);
  CheckIO(where, "AssignFile OldF");
  OldF.Reset();
  CheckIO(where, "Reset OldF");
  OldF.Seek(W.DataOffset);
  CheckIO(where, "Seek OldF");
  return 0;
}

int AfterEditing(RWave& W, platform::BinFile& OldF, const std::string& OldName,
                 const std::string& NewName, std::uint64_t DataBytes, int ErrorCode) {
  // What was written, to tell afterwards that the file at the path is still the one written.
  const std::uint64_t written = ErrorCode == 0 ? W.f.Size() : 0;
  const int rc = ErrorCode == 0 ? WFcloseFile(W.f, DataBytes) : ErrorCode;
  if (rc != 0) CloseQuietly(W.f);
  platform::IOResult();  // a failure of the edit on the backup is already accounted for
  OldF.Close();
  CheckIO("function AfterEditing", "CloseFile OldF");
  if (rc == 0) {
    const std::optional<platform::FileStamp> now = platform::GetFileStamp(NewName);
    if (!now) {
      // Another program deleted the new file while it was written: the edit did not happen,
      // and the backup, the file as it was, goes back under its name.
      const bool back = platform::RenameFile(OldName, W.FileName) == 0;
      Messages().ShowMessage(
          "Die neue Datei  \"" + NewName +
          "\"  ist während der Bearbeitung von einem anderen Programm gelöscht worden.\r\r" +
          (back ? "Die Bearbeitung ist zurückgenommen: die Datei liegt wieder unverändert unter "
                  "ihrem Namen."
                : "Die Datei liegt unverändert in  \"" + OldName + "\"."));
      return back ? 3 : 2;
    }
    if (now->size < written) {
      Messages().ShowMessage("Die neue Datei  \"" + NewName +
                             "\"  ist während der Bearbeitung von einem anderen Programm "
                             "ersetzt worden; die Datei liegt unverändert in  \"" +
                             OldName + "\".");
      return 2;
    }
  }
  return RenameBack(W, OldName, NewName, rc);
}

int RenameBack(RWave& W, const std::string& OldName, const std::string& NewName, int code) {
  if (code == 0) return 0;
  if (platform::DeleteFile(NewName) != 0) {
    Messages().ShowMessage("An Error occured:\rDeleteFile  \"NewFileName\"  failed");
    return 1;
  }
  if (platform::RenameFile(OldName, W.FileName) == 0) return 3;
  Messages().ShowMessage(CouldNotRenameBackText(OldName, W.FileName) + "\"");
  return 2;
}
