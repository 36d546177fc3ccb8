// The chunk chain of a file cut out of a source (a split part, a stripped file): the
// chunks that count frames are made true for the frames the file holds.
#pragma once

#include <cstdint>
#include <vector>

#include "wavefile/rwave.h"

// "fact" counts the file's own frames (all bits set past 32 bits, where "ds64" counts them); the
// "bext" time reference moves on by the frames cut off before the first one; cue points are shifted
// by those frames, points outside the file go, and with them their labels, notes and texts in
// "LIST"/"adtl". A cue point stands where its sample offset says. Every other chunk is copied as it
// is.
class CutChain {
 public:
  // For a file of `frameCount` frames that starts at frame `firstFrame` of the source.
  CutChain(pChunk source, std::uint64_t firstFrame, std::uint64_t frameCount);
  CutChain(const CutChain&) = delete;
  CutChain& operator=(const CutChain&) = delete;

  // The last element, as RWave keeps its chain; nullptr when no chunk is left.
  pChunk Chain() { return chunks_.empty() ? nullptr : &chunks_.back(); }

 private:
  std::vector<std::vector<unsigned char>> contents_;
  std::vector<RChunk> chunks_;
};
