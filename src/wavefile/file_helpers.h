// File routines shared by the edits: creating an empty file and asking for free space.
#pragma once

#include <cstdint>
#include <string>

// -1 when `overwrite` is false and anything stands at the name (a link too, also one that
// leads nowhere): the file is then made only where nothing was. 0 when an empty file now
// stands at `name`; 2001 when it could not be created. A link is never followed.
int CreateEmptyFile(const std::string& name, bool overwrite);
// Free bytes on the file system that the file `path` is written to; 0 for an empty path,
// -1 when its drive cannot be asked.
std::int64_t DriveFreeBytes(const std::string& path);
