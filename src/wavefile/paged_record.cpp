/*
 * Keeps the record's DataBuffer aimed at the page vector, moving it when a larger page replaces
 * the old and clearing it before destruction.
 */
#include "wavefile/paged_record.h"

namespace wavefile {

PagedRecord::PagedRecord(std::uint32_t pageBytes) : page_(pageBytes) {
  wave_.DataBuffer = page_.data();
  wave_.DataBufferSize = pageBytes;
}

PagedRecord::~PagedRecord() {
  wave_.DataBuffer = nullptr;
}

void PagedRecord::SetPageBytes(std::uint32_t bytes) {
  if (bytes > page_.size()) {
    page_ = std::vector<unsigned char>(bytes);
    wave_.DataBuffer = page_.data();
  }
  wave_.DataBufferSize = bytes;
}

}  // namespace wavefile
