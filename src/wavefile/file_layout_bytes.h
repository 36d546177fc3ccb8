// An open byte file as the layout walk reads it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/bin_file.h"
#include "wavefile/layout_walk.h"

// Reads an open file at given offsets for the layout walk; the file is only borrowed, must outlive
// this object, and has its position moved by each read.
class FileLayoutBytes final : public wavefile::LayoutBytes {
 public:
  explicit FileLayoutBytes(platform::BinFile& f) : f_(f), size_(f.Size()) {}
  std::uint64_t Size() const override { return size_; }
  std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override {
    f_.Seek(offset);
    return f_.Read(buffer, count);
  }

 private:
  platform::BinFile& f_;
  // Taken once at construction, so later growth goes unseen.
  std::uint64_t size_;
};
