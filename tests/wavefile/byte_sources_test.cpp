// The byte sources the layout walk, the report and the player read from.
#include "wavefile/byte_sources.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using wavefile::DescriptorBytes;
using wavefile::ImageBytes;
using wavefile::LayoutBytes;

// Checks that sources in memory and behind a descriptor give the same bytes for the same reads,
// and that a descriptor is closed only when handed over. One list of reads runs against each
// source and, for the descriptor, each window size.
std::vector<std::uint8_t> Pattern() {
  std::vector<std::uint8_t> bytes(100);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return bytes;
}

// The caller closes the descriptor. Writing leaves its file position at the end, so a source has
// to read by offset.
int FileHolding(const std::vector<std::uint8_t>& bytes) {
  const int fd = memfd_create("bytes", MFD_CLOEXEC);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  return fd;
}

// In this order, so that the window is left behind, straddled, read backwards and past.
struct Read {
  std::uint64_t offset;
  std::size_t count;
};
// Of the 100 bytes, {95, 10} can get only 5, and {100, 4} and {120, 1} get none.
const Read kReads[] = {{0, 4},   {4, 8},  {10, 10}, {2, 3},   {30, 40},
                       {95, 10}, {90, 4}, {100, 4}, {120, 1}, {60, 0}};

void ExpectReadsOf(LayoutBytes& bytes, const std::vector<std::uint8_t>& image) {
  EXPECT_EQ(bytes.Size(), image.size());
  for (const Read& read : kReads) {
    // The extra byte catches writing too far; 0xEE does not occur in the pattern.
    std::vector<std::uint8_t> got(read.count + 1, 0xEE);
    const std::size_t n = bytes.ReadAt(read.offset, got.data(), read.count);
    // Checked before subtracting, since 100 - 120 would wrap to a huge unsigned number.
    const std::size_t held = read.offset >= image.size()
                                 ? 0
                                 : std::min<std::size_t>(read.count, image.size() - read.offset);
    ASSERT_EQ(n, held) << "at " << read.offset << " for " << read.count;
    for (std::size_t i = 0; i < n; ++i)
      EXPECT_EQ(got[i], image[read.offset + i]) << "byte " << read.offset + i;
    EXPECT_EQ(got[n], 0xEE) << "wrote past what it read at " << read.offset;
  }
}

TEST(ByteSources, EverySourceReadsWhatTheFileHolds) {
  const std::vector<std::uint8_t> image = Pattern();
  ImageBytes memory(image);
  ExpectReadsOf(memory, image);
  for (const std::size_t window : {std::size_t{0}, std::size_t{16}, wavefile::kHeadWindowBytes}) {
    SCOPED_TRACE(window);
    const int fd = FileHolding(image);
    DescriptorBytes file(fd, image.size(), window, DescriptorBytes::Close::Never);
    ExpectReadsOf(file, image);
    close(fd);
  }
}

TEST(ByteSources, DescriptorIsClosedOnlyWhenHandedOver) {
  const std::vector<std::uint8_t> image = Pattern();
  const int kept = FileHolding(image);
  { DescriptorBytes bytes(kept, image.size(), 0, DescriptorBytes::Close::Never); }
  EXPECT_NE(fcntl(kept, F_GETFD), -1);
  close(kept);

  const int handed = FileHolding(image);
  { DescriptorBytes bytes(handed, image.size(), 0, DescriptorBytes::Close::AtEnd); }
  // Checked at once, before a newly opened file could take the same number.
  EXPECT_EQ(fcntl(handed, F_GETFD), -1);
}

}  // namespace
