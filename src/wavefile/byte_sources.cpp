/*
 * Serves reads at any offset from a buffered file, a descriptor or an image in memory, each
 * telling how many bytes it delivered. The buffered file moves its position to the offset, while
 * the descriptor leaves its own where it is. Small descriptor reads are answered from a window
 * that each miss refills, so bytes written to the file meanwhile may go unseen.
 */
#include "wavefile/byte_sources.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace wavefile {

std::size_t BinFileBytes::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
  if (f_.Position() != offset) f_.Seek(offset);
  return f_.Read(buffer, count);
}

DescriptorBytes::DescriptorBytes(int fd, std::uint64_t size, std::size_t windowBytes, Close close)
    : fd_(fd), size_(size), close_(close), window_(windowBytes) {}

DescriptorBytes::~DescriptorBytes() {
  if (close_ == Close::AtEnd) ::close(fd_);
}

std::size_t DescriptorBytes::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
  if (count > window_.size()) return ReadFile(offset, buffer, count);
  // The request must lie wholly in the window. With 16384 bytes held from offset 0, a read of 8 at
  // 16380 would end at 16388, so the window is filled anew from 16380.
  if (offset < windowAt_ || offset - windowAt_ + count > windowBytes_) {
    windowAt_ = offset;
    windowBytes_ = ReadFile(offset, window_.data(), window_.size());
  }
  const std::uint64_t skip = offset - windowAt_;
  const std::size_t got =
      skip >= windowBytes_ ? 0 : std::min<std::size_t>(count, windowBytes_ - skip);
  if (got > 0) std::memcpy(buffer, window_.data() + skip, got);
  return got;
}

std::size_t DescriptorBytes::ReadFile(std::uint64_t offset, void* buffer, std::size_t count) const {
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // End of file and errors both end the loop, and the bytes read so far still count.
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::size_t ImageBytes::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
  // Tested first because the unsigned subtraction below would wrap for an offset past the end.
  if (offset >= image_.size()) return 0;
  const std::size_t n = std::min<std::uint64_t>(count, image_.size() - offset);
  std::memcpy(buffer, image_.data() + offset, n);
  return n;
}

}  // namespace wavefile
