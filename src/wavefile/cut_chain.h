// The chunk chain of a file made of part of a source (a split part, a stripped file, one
// channel of an extraction): the chunks that describe the samples are made true for the
// samples the file holds, or left out where they cannot be.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wavefile/rwave.h"

// Which samples of the source the file holds besides its frames.
struct ChainOutput {
  unsigned sourceChannels = 0;
  std::optional<unsigned> channel;  // a mono file of this channel (from 0); all when empty
  bool needsFact = false;           // the file's coding is not integer PCM: it counts its frames
};

// What the chain of a file did not take over from the source, for the user.
struct ChainNotes {
  std::vector<std::string> leftOut;  // chunks, each with the reason
  unsigned cuesBefore = 0;           // cue points before the file's first frame
  unsigned cuesAfter = 0;            // and behind its last
  unsigned loopsOutside = 0;         // "smpl" loops with no frame in the file
  unsigned loopsClipped = 0;         // and loops shortened to it
};

// "fact" counts the file's own frames (all bits set past 32 bits, where "ds64" counts them), and
// is added where a file needs one; the "bext" time reference moves on by the frames cut off
// before the first one; cue points are shifted by those frames, points outside the file go, and
// with them their labels, notes and texts in "LIST"/"adtl". A cue point stands where its sample
// offset says. "smpl" loops move with the frames, "PEAK" keeps the peaks of the file's channels
// where they lie in it; "MD5 " and "levl" describe every sample of the source and are left out.
// Every other chunk is copied as it is.
class CutChain {
 public:
  // For a file of `frameCount` frames that starts at frame `firstFrame` of the source.
  CutChain(pChunk source, std::uint64_t firstFrame, std::uint64_t frameCount,
           const ChainOutput& output = {});
  CutChain(const CutChain&) = delete;
  CutChain& operator=(const CutChain&) = delete;

  // The last element, as RWave keeps its chain; nullptr when no chunk is left.
  pChunk Chain() { return chunks_.empty() ? nullptr : &chunks_.back(); }
  const ChainNotes& Notes() const { return notes_; }

 private:
  ChainNotes notes_;
  std::vector<std::vector<unsigned char>> contents_;
  std::vector<RChunk> chunks_;
};
