// How the file list tells the program's own backups ("<name>_OLD.wav", left by an edit)
// from the user's files, and what it says about them.
#pragma once

#include <optional>
#include <string>

namespace mainwindow {

// The name of the file that `name` is the backup of ("take7_OLD.wav" -> "take7.wav"), or
// nothing when `name` is not such a backup. The edit writes the suffix exactly so.
std::optional<std::string> BackedUpFileName(const std::string& name);

// The list's tooltip for a backup: what the file is and of which file.
std::string BackupToolTip(const std::string& backedUpName);

}  // namespace mainwindow
