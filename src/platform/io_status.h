// The pending I/O status of the calling thread, and the Windows error numbers that the
// program's messages and result codes are written in terms of.
#pragma once

namespace platform {

// Status codes beyond the system's error numbers.
inline constexpr int kIoShortRead = 100;   // a read returned fewer bytes than asked for
inline constexpr int kIoShortWrite = 101;  // a write stored fewer bytes than asked for
inline constexpr int kIoNotOpen = 103;     // the file is not open

// System error numbers the program meets (the Windows numbering its texts use).
inline constexpr int kErrFileNotFound = 2;
inline constexpr int kErrPathNotFound = 3;
inline constexpr int kErrTooManyOpenFiles = 4;
inline constexpr int kErrAccessDenied = 5;
inline constexpr int kErrWriteProtect = 19;
inline constexpr int kErrNotReady = 21;
inline constexpr int kErrSharingViolation = 32;
inline constexpr int kErrHandleDiskFull = 39;
inline constexpr int kErrFileExists = 80;
inline constexpr int kErrInvalidParameter = 87;
inline constexpr int kErrDiskFull = 112;
inline constexpr int kErrInvalidName = 123;
inline constexpr int kErrDirNotEmpty = 145;
inline constexpr int kErrAlreadyExists = 183;
inline constexpr int kErrFilenameTooLong = 206;
inline constexpr int kErrFileTooLarge = 223;

// Reads the pending status of this thread and clears it (0 when nothing is pending).
int IOResult();
// True while a failure waits to be read; file operations then do nothing.
bool IoStatusPending();
// Leaves `code` pending unless another failure already is (the first failure wins).
void SetIoStatus(int code);

// The Windows error number for an errno value.
int ErrorFromErrno(int err);

}  // namespace platform
