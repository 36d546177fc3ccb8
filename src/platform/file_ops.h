// Whole-file operations on program paths: existence, delete, rename and free space.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// True when a file (not a folder) exists at the path; links are followed.
bool FileExists(const std::string& path);
// True when a folder exists at the path.
bool DirectoryExists(const std::string& path);

// Each returns 0 or the system's error number; none leaves a status pending.
int DeleteFile(const std::string& path);
// Never replaces an existing target: fails with 80 (file exists) instead.
int RenameFile(const std::string& from, const std::string& to);

// Free bytes available to the user on drive `driveNumber` (1 = A:, 3 = C:, ...),
// or -1 when that drive is not mapped or cannot be asked.
std::int64_t DiskFree(int driveNumber);
// Free bytes available to the user on the file system that holds the folder a file at
// `path` goes into (the nearest folder of the path that exists), whatever drive root lies
// above it; -1 when the path's drive is not mapped or cannot be asked.
std::int64_t FolderFreeBytes(const std::string& path);

}  // namespace platform
