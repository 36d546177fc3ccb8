// BinFile: byte file over a POSIX descriptor with one buffer for read-ahead or write-behind.
#include "platform/bin_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/drive_map.h"
#include "platform/io_status.h"

namespace platform {

namespace {

constexpr std::size_t kBufferSize = 256 * 1024;
// After a seek, read ahead only a little: header walks jump around and would otherwise
// pull the whole buffer in for every 8-byte header. Sequential reads double it.
constexpr std::size_t kFirstReadAhead = 4096;
// Reads as large as the buffer bypass it; smaller ones are served from it, because a
// system call costs more here than copying a few kilobytes once more.
constexpr std::size_t kDirectRead = kBufferSize;
// Open() truncates itself, after looking at the file (O_TRUNC would always truncate).
constexpr int kTruncate = O_TRUNC;

int OpenErrorCode(int err, const std::string& native) {
  if (err == ENOENT) {
    const auto parent = std::filesystem::path(native).parent_path();
    std::error_code ec;
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) return kErrPathNotFound;
  }
  // A socket, or a device without its hardware, cannot be opened at all: say what it is
  // rather than that a drive is not ready.
  struct stat st;
  if (err == ENXIO && ::stat(native.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return kErrNotRegularFile;
  return ErrorFromErrno(err);
}

// Reads up to `count` bytes, retrying after signals; -1 with errno on failure.
ssize_t ReadSome(int fd, unsigned char* to, std::size_t count) {
  for (;;) {
    const ssize_t n = ::read(fd, to, count);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// Writes all bytes; leaves the status pending and returns false on failure.
bool WriteAll(int fd, const unsigned char* from, std::size_t count, std::uint64_t& filePos) {
  while (count > 0) {
    const ssize_t n = ::write(fd, from, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetIoStatus(ErrorFromErrno(errno));
      return false;
    }
    if (n == 0) {
      SetIoStatus(kIoShortWrite);
      return false;
    }
    from += n;
    count -= static_cast<std::size_t>(n);
    filePos += static_cast<std::uint64_t>(n);
  }
  return true;
}

}  // namespace

OpenedFile OpenRegularFile(const std::string& nativePath, int flags) {
  OpenedFile opened;
  const int fd = ::open(nativePath.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) {
    opened.error = OpenErrorCode(errno, nativePath);
    return opened;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    opened.error = ErrorFromErrno(errno);
  } else if (S_ISDIR(st.st_mode)) {
    opened.error = kErrAccessDenied;  // a folder is not a file, as the program expects
  } else if (!S_ISREG(st.st_mode)) {
    opened.error = kErrNotRegularFile;
  } else {
    const int statusFlags = ::fcntl(fd, F_GETFL);
    if (statusFlags < 0 || ::fcntl(fd, F_SETFL, statusFlags & ~O_NONBLOCK) != 0)
      opened.error = ErrorFromErrno(errno);
  }
  if (opened.error != 0) {
    ::close(fd);
    return opened;
  }
  opened.fd = fd;
  opened.size = static_cast<std::uint64_t>(st.st_size);
  return opened;
}

BinFile::BinFile() = default;

BinFile::~BinFile() {
  if (fd_ < 0) return;
  // Nobody can hear about a failure any more, but the bytes should still reach the file.
  if (writing_ && bufEnd_ > 0) {
    std::uint64_t ignored = 0;
    const bool wasPending = IoStatusPending();
    if (!WriteAll(fd_, buffer_.get(), bufEnd_, ignored) && !wasPending) IOResult();
  }
  ::close(fd_);
}

void BinFile::Assign(const std::string& path) {
  name_ = path;
}

bool BinFile::Usable() {
  if (IoStatusPending()) return false;
  if (fd_ < 0) {
    SetIoStatus(kIoNotOpen);
    return false;
  }
  return true;
}

void BinFile::Open(int flags) {
  if (IoStatusPending()) return;
  if (fd_ >= 0) Close();  // reopening starts afresh, as the program expects
  if (IoStatusPending()) return;
  if (name_.size() >= 2 && name_[1] == ':' &&
      DriveNotReady(static_cast<char>(std::toupper(static_cast<unsigned char>(name_[0]))))) {
    SetIoStatus(kErrNotReady);
    return;
  }
  const auto native = ToNativePath(name_);
  if (name_.empty() || !native) {
    SetIoStatus(name_.empty() ? kErrFileNotFound : kErrPathNotFound);
    return;
  }
  const OpenedFile opened = OpenRegularFile(*native, flags & ~kTruncate);
  if (opened.fd < 0) {
    SetIoStatus(opened.error);
    return;
  }
  // Truncating only what has content: ext4 flushes a file that was truncated to nothing
  // when it is closed, which would stall every newly written file for a while.
  if ((flags & kTruncate) && opened.size > 0 && ::ftruncate(opened.fd, 0) != 0) {
    SetIoStatus(ErrorFromErrno(errno));
    ::close(opened.fd);
    return;
  }
  fd_ = opened.fd;
  filePos_ = 0;
  bufStart_ = bufEnd_ = 0;
  writing_ = false;
  readAhead_ = kFirstReadAhead;
  // Not zeroed: a file opened only for its headers would touch every page of it.
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<unsigned char[]>(kBufferSize);
}

void BinFile::Reset() {
  Open(O_RDONLY);
}
void BinFile::ResetReadWrite() {
  Open(O_RDWR);
}
void BinFile::Rewrite() {
  Open(O_RDWR | O_CREAT | O_NOFOLLOW | kTruncate);
}
void BinFile::CreateNew() {
  Open(O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW);
}

void BinFile::Close() {
  if (!Usable()) return;
  FlushWrites();  // a failure stays pending; the descriptor goes all the same
  if (::close(fd_) != 0 && errno != EINTR) SetIoStatus(ErrorFromErrno(errno));
  fd_ = -1;
  bufStart_ = bufEnd_ = 0;
  writing_ = false;
}

bool BinFile::FlushWrites() {
  if (!writing_) return true;
  const std::size_t pending = bufEnd_;
  writing_ = false;
  bufStart_ = bufEnd_ = 0;
  return WriteAll(fd_, buffer_.get(), pending, filePos_);
}

void BinFile::DropReadAhead() {
  if (writing_ || bufStart_ == bufEnd_) {
    if (!writing_) bufStart_ = bufEnd_ = 0;
    return;
  }
  const std::uint64_t logical = filePos_ - (bufEnd_ - bufStart_);
  bufStart_ = bufEnd_ = 0;
  if (::lseek(fd_, static_cast<off_t>(logical), SEEK_SET) < 0) {
    SetIoStatus(ErrorFromErrno(errno));
    return;
  }
  filePos_ = logical;
}

std::size_t BinFile::Read(void* buffer, std::size_t count) {
  if (!Usable()) return 0;
  if (writing_ && !FlushWrites()) return 0;
  auto* to = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    if (bufStart_ < bufEnd_) {
      const std::size_t take = std::min(count - done, bufEnd_ - bufStart_);
      std::memcpy(to + done, buffer_.get() + bufStart_, take);
      bufStart_ += take;
      done += take;
      continue;
    }
    const std::size_t wanted = count - done;
    // Large reads go straight into the caller's buffer; small ones through read-ahead.
    const bool direct = wanted >= kDirectRead;
    // The buffer no longer lies just before the descriptor's position after a direct read,
    // so a seek must not take it for the bytes there.
    if (direct) bufStart_ = bufEnd_ = 0;
    const ssize_t n =
        direct ? ReadSome(fd_, to + done, wanted) : ReadSome(fd_, buffer_.get(), readAhead_);
    if (n < 0) {
      SetIoStatus(ErrorFromErrno(errno));
      return done;
    }
    if (n == 0) {
      SetIoStatus(kIoShortRead);
      return done;
    }
    filePos_ += static_cast<std::uint64_t>(n);
    if (direct) {
      done += static_cast<std::size_t>(n);
    } else {
      bufStart_ = 0;
      bufEnd_ = static_cast<std::size_t>(n);
      readAhead_ = std::min(readAhead_ * 2, kBufferSize);
    }
  }
  return done;
}

std::size_t BinFile::Write(const void* buffer, std::size_t count) {
  if (!Usable()) return 0;
  if (!writing_) {
    DropReadAhead();
    if (IoStatusPending()) return 0;
    writing_ = true;
    bufStart_ = bufEnd_ = 0;
  }
  const auto* from = static_cast<const unsigned char*>(buffer);
  if (bufEnd_ + count <= kBufferSize) {
    std::memcpy(buffer_.get() + bufEnd_, from, count);
    bufEnd_ += count;
    return count;
  }
  if (!FlushWrites()) return 0;
  if (count >= kBufferSize) {
    const std::uint64_t before = filePos_;
    WriteAll(fd_, from, count, filePos_);
    return static_cast<std::size_t>(filePos_ - before);
  }
  writing_ = true;
  std::memcpy(buffer_.get(), from, count);
  bufEnd_ = count;
  return count;
}

void BinFile::CopyTo(BinFile& target, std::uint64_t count) {
  if (!Usable() || !target.Usable()) return;
  if (writing_ && !FlushWrites()) return;
  if (!target.FlushWrites()) return;
  DropReadAhead();
  target.DropReadAhead();
  if (IoStatusPending()) return;
  if (CopyInKernel(target, count) || IoStatusPending()) return;
  // Another file system, or a kernel that cannot: through our own buffer.
  std::vector<unsigned char> block(std::min<std::uint64_t>(count, kBufferSize));
  while (count > 0 && !IoStatusPending()) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, block.size()));
    const std::size_t got = Read(block.data(), n);
    // What was read before a failure still goes over, as in the kernel's copy.
    const int readStatus = IOResult();
    target.Write(block.data(), got);
    if (readStatus != 0) SetIoStatus(readStatus);
    count -= n;
  }
}

// False when copy_file_range cannot serve these two files; `count` is what is left then.
bool BinFile::CopyInKernel(BinFile& target, std::uint64_t& count) {
  while (count > 0) {
    const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(count, 1u << 30));
    const ssize_t n = ::copy_file_range(fd_, nullptr, target.fd_, nullptr, chunk, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) return false;
      SetIoStatus(ErrorFromErrno(errno));
      return true;
    }
    if (n == 0) {
      SetIoStatus(kIoShortRead);
      return true;
    }
    filePos_ += static_cast<std::uint64_t>(n);
    target.filePos_ += static_cast<std::uint64_t>(n);
    count -= static_cast<std::uint64_t>(n);
  }
  return true;
}

void BinFile::Seek(std::uint64_t position) {
  if (!Usable()) return;
  if (writing_ && !FlushWrites()) return;
  // A target inside the read-ahead needs no system call.
  const std::uint64_t bufferBase = filePos_ - bufEnd_;
  if (bufEnd_ > 0 && position >= bufferBase && position <= filePos_) {
    bufStart_ = static_cast<std::size_t>(position - bufferBase);
    return;
  }
  const std::uint64_t here = filePos_ - (bufEnd_ - bufStart_);
  bufStart_ = bufEnd_ = 0;
  readAhead_ = kFirstReadAhead;
  // A step back over the block just read is a backward scan (the end of silence is
  // searched that way): fill the buffer with what lies before, not after.
  const bool backward = position < here && here - position <= 2 * kFirstReadAhead;
  const std::uint64_t end = position + kFirstReadAhead;
  const std::uint64_t start = backward && end > kBufferSize ? end - kBufferSize : 0;
  if (::lseek(fd_, static_cast<off_t>(backward ? start : position), SEEK_SET) < 0) {
    SetIoStatus(ErrorFromErrno(errno));
    return;
  }
  filePos_ = backward ? start : position;
  if (backward) {
    while (bufEnd_ < end - start) {
      const ssize_t n = ReadSome(fd_, buffer_.get() + bufEnd_, end - start - bufEnd_);
      if (n <= 0) break;  // the reads that follow will meet the end or the error again
      bufEnd_ += static_cast<std::size_t>(n);
      filePos_ += static_cast<std::uint64_t>(n);
    }
    if (position <= filePos_) {
      bufStart_ = static_cast<std::size_t>(position - start);
      return;
    }
    bufEnd_ = 0;
    if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) {
      SetIoStatus(ErrorFromErrno(errno));
      return;
    }
    filePos_ = position;
  }
}

void BinFile::Truncate() {
  if (!Usable()) return;
  if (writing_ && !FlushWrites()) return;
  DropReadAhead();
  if (IoStatusPending()) return;
  if (::ftruncate(fd_, static_cast<off_t>(filePos_)) != 0) SetIoStatus(ErrorFromErrno(errno));
}

bool BinFile::Reserve(std::uint64_t bytes) {
  if (!Usable()) return false;
  if (bytes == 0) return true;
  for (;;) {
    if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes)) == 0) return true;
    if (errno == EINTR) continue;
    if (errno == EOPNOTSUPP || errno == ENOSYS) return false;
    SetIoStatus(ErrorFromErrno(errno));
    return false;
  }
}

std::uint64_t BinFile::Position() {
  if (!Usable()) return 0;
  return writing_ ? filePos_ + bufEnd_ : filePos_ - (bufEnd_ - bufStart_);
}

std::uint64_t BinFile::Size() {
  if (!Usable()) return 0;
  if (writing_ && !FlushWrites()) return 0;
  struct stat st;
  if (::fstat(fd_, &st) != 0) {
    SetIoStatus(ErrorFromErrno(errno));
    return 0;
  }
  return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace platform
