// The pending I/O status of each thread, and the errno to Windows error number table.
#include "platform/io_status.h"

#include <cerrno>

namespace platform {

namespace {
thread_local int pendingStatus = 0;
}

int IOResult() {
  const int code = pendingStatus;
  pendingStatus = 0;
  return code;
}

bool IoStatusPending() {
  return pendingStatus != 0;
}

void SetIoStatus(int code) {
  if (pendingStatus == 0) pendingStatus = code;
}

int ErrorFromErrno(int err) {
  switch (err) {
    case 0:
      return 0;
    case ENOENT:
      return kErrFileNotFound;
    case ENOTDIR:
      return kErrPathNotFound;
    case EMFILE:
    case ENFILE:
      return kErrTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EBADF:  // writing through a read-only handle
    case EISDIR:
    case ELOOP:  // a link where a file is written: never followed
      return kErrAccessDenied;
    case EROFS:
      return kErrWriteProtect;
    case ENOMEDIUM:
    case ENXIO:
      return kErrNotReady;
    case EBUSY:
    case ETXTBSY:
      return kErrSharingViolation;
    case ENOSPC:
    case EDQUOT:
      return kErrDiskFull;
    case EEXIST:
      return kErrFileExists;
    case EINVAL:
      return kErrInvalidParameter;
    case ENOTEMPTY:
      return kErrDirNotEmpty;
    case ENAMETOOLONG:
      return kErrFilenameTooLong;
    case EFBIG:
    case EOVERFLOW:
      return kErrFileTooLarge;
    case EIO:
      return 1117;  // the system's "device I/O error"
    default:
      return 31;  // "a device attached to the system is not functioning"
  }
}

}  // namespace platform
