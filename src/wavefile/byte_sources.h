// The places the layout walk and the player read a file's bytes from: the record's open
// file, a descriptor (with a window for many small reads), an image in memory. Every reader
// of the layout takes one of these, so a read at the end of a file or after a failed read
// ends alike wherever it happens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/bin_file.h"
#include "wavefile/layout_walk.h"

namespace wavefile {

// An open buffered file. A read at the place where the file stands needs no seek, so a walk
// reads the file in the order the chunks lie.
class BinFileBytes final : public LayoutBytes {
 public:
  BinFileBytes(platform::BinFile& f, std::uint64_t size) : f_(f), size_(size) {}
  explicit BinFileBytes(platform::BinFile& f) : BinFileBytes(f, f.Size()) {}
  std::uint64_t Size() const override { return size_; }
  std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override;

 private:
  platform::BinFile& f_;
  std::uint64_t size_;
};

// Reads through the reader's descriptor are served from a window of this size: the chunks a
// report looks at mostly lie in a file's first kilobytes.
inline constexpr std::size_t kHeadWindowBytes = 16384;

// An open descriptor, read with pread so that it never moves another reader's position.
class DescriptorBytes final : public LayoutBytes {
 public:
  enum class Close { Never, AtEnd };
  // A read of up to `windowBytes` bytes is served from a window read at once; 0 reads every
  // call from the file.
  DescriptorBytes(int fd, std::uint64_t size, std::size_t windowBytes, Close close);
  ~DescriptorBytes() override;
  DescriptorBytes(const DescriptorBytes&) = delete;
  DescriptorBytes& operator=(const DescriptorBytes&) = delete;
  std::uint64_t Size() const override { return size_; }
  std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override;

 private:
  std::size_t ReadFile(std::uint64_t offset, void* buffer, std::size_t count) const;

  int fd_;
  std::uint64_t size_;
  Close close_;
  std::vector<unsigned char> window_;
  std::uint64_t windowAt_ = 0;
  std::size_t windowBytes_ = 0;  // of window_, what the last fill read
};

// A whole file held in memory.
class ImageBytes final : public LayoutBytes {
 public:
  explicit ImageBytes(std::vector<std::uint8_t> image) : image_(std::move(image)) {}
  std::uint64_t Size() const override { return image_.size(); }
  std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override;

 private:
  std::vector<std::uint8_t> image_;
};

}  // namespace wavefile
