// The desktop's trash, laid out as the freedesktop.org trash convention says: files go to
// $XDG_DATA_HOME/Trash/files, each with a note in Trash/info that names where it came from,
// so that the desktop's trash window can show it and put it back.
#pragma once

#include <string>

#include "platform/file_ops.h"

namespace platform {

// $XDG_DATA_HOME/Trash, or ~/.local/share/Trash where XDG_DATA_HOME is unset or not an
// absolute path; empty when no home folder is known.
std::string HomeTrashFolder();

// Moves the file at the native path into the home trash, making the trash (and the folders
// above it) when missing. A file on another file system than the trash is copied there
// and deleted only once the copy is complete. When anything fails, the file stays where it
// was and no note of it is left in the trash.
TrashResult MoveNativeFileToTrash(const std::string& nativePath);

// Moves a file that MoveNativeFileToTrash moved to `trashedAs` back to `nativePath`, never
// over a file there, and then deletes its note. 0 or errno; on failure nothing changes.
int PutNativeFileBackFromTrash(const std::string& nativePath, const std::string& trashedAs,
                               const std::string& noteAt);

// The Path= value of a trash note: the absolute path with every byte outside the unreserved
// characters and "/" written as %XX.
std::string PercentEncodePath(const std::string& path);

}  // namespace platform
