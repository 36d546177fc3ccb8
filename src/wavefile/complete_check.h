// Whether a file on disk is a whole wave file, as a finished write leaves it: the test that
// decides if a backup beside it may go.
#pragma once

#include <optional>
#include <string>

// True when the file reads as "RIFF"/"WAVE" (or "RF64"/"BW64" with a true "ds64") whose
// RIFF length is the file's length, whose chunks all lie inside the file with the lengths
// they state, and which has a "fmt " and a "data" chunk. A file that an
// interrupted edit left behind fails it: its lengths are fixed only when it is closed.
// Shows nothing and leaves no status pending.
bool ReadsAsCompleteWaveFile(const std::string& path);

// After an edit of the file at `path` was cut short: its backup ("…_OLD.wav"), when the
// file is not whole and the backup is; nothing otherwise. Shows nothing, leaves no status
// pending.
std::optional<std::string> WholeBackupOfIncompleteFile(const std::string& path);
// What the user who opens such a file is told: "unvollständig, die ganze Datei liegt in
// "<backup>"".
std::string IncompleteBesideBackupText(const std::string& backup);
