// The edit cycle: an edited file is rewritten under its own name while its previous
// content waits beside it as "<name>_OLD.wav", and is put back when the edit fails.
#pragma once

#include <cstdint>
#include <string>

#include "platform/bin_file.h"
#include "wavefile/rwave.h"

// CreateEmptyWaveFileSUB's code when a backup of an earlier edit is still there and the
// file at the path is not complete: the backup may be the only whole copy, so both stay.
inline constexpr int kStaleBackupKept = 7;
// Its code when such a backup could not go to the trash: it stays, and so does the file.
inline constexpr int kStaleBackupNotTrashed = 4;

// The name of the backup that an edit of the file at `path` keeps: "<name>_OLD.wav".
std::string BackupNameOf(const std::string& path);

// Moves the file to its backup name, writes the new file's header and chain, and opens
// the backup at its sample data in OldF. 0 when the edit may begin.
int BeforeEditing(RWave& W, platform::BinFile& OldF, std::string& OldName, std::string& NewName);
int CreateEmptyWaveFileSUB(RWave& W, std::string& OldName, std::string& NewName);
int SaveWaveFileSUB(RWave& W, const std::string& NewName);
// The text of the free-space failure: how much the copy needs and how much is free.
std::string NotEnoughRoomText(std::int64_t needed, std::int64_t available);
// Finishes the new file (ErrorCode 0) or undoes the edit; the result of RenameBack.
int AfterEditing(RWave& W, platform::BinFile& OldF, const std::string& OldName,
                 const std::string& NewName, std::uint64_t DataBytes, int ErrorCode);
// 0: the edit stands; 3: undone; 1: the new file could not be deleted; 2: the backup
// could not be renamed back.
int RenameBack(RWave& W, const std::string& OldName, const std::string& NewName, int code);
