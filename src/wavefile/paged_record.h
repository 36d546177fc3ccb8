// A record together with the page of samples the reader fills from its file. The page
// outlives the record's pointer to it, so no owner sets or clears DataBuffer by hand.
#pragma once

#include <cstdint>
#include <vector>

#include "wavefile/rwave.h"

namespace wavefile {

class PagedRecord {
 public:
  // A record with a page of `pageBytes` zero bytes.
  explicit PagedRecord(std::uint32_t pageBytes);
  ~PagedRecord();
  PagedRecord(const PagedRecord&) = delete;
  PagedRecord& operator=(const PagedRecord&) = delete;

  RWave& Wave() { return wave_; }
  const RWave& Wave() const { return wave_; }

  // The page is `bytes` long from now on. A page longer than it ever was is a new one of
  // zero bytes; a shorter one keeps its room for when it grows again.
  void SetPageBytes(std::uint32_t bytes);

 private:
  std::vector<unsigned char> page_;  // the room; the record uses DataBufferSize of it
  RWave wave_;
};

}  // namespace wavefile
