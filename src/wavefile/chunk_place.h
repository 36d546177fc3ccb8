// Where one chunk stands in a file, as the layout walk found it. The record keeps these, so
// that what writes into a file in place needs no walk of its own.
#pragma once

#include <cstdint>

namespace wavefile {

// Offsets and lengths are 64-bit, whatever the header field's width.
struct ChunkPlace {
  std::uint32_t id = 0;
  std::uint64_t contentAt = 0;  // file offset of the first content byte
  std::uint64_t declared = 0;   // the length its header (or "ds64") states
  std::uint64_t present = 0;    // of that, the bytes before the end of the file
  bool toEnd = false;           // no length stated anywhere: taken to the end of the file
  bool IsCut() const { return present < declared; }
};

}  // namespace wavefile
