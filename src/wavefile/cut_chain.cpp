// Rewriting the chunks that describe the samples for a file made of part of a source.
#include "wavefile/cut_chain.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "wavefile/chunk_chain.h"
#include "wavefile/little_endian.h"
#include "wavefile/sample_chunks.h"

using namespace wavefile;

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::size_t kCuePointBytes = 24;
constexpr std::size_t kBextTimeReference = 338;
constexpr std::uint32_t kIdAdtl = FourCC("adtl");
constexpr std::uint32_t kIdLtxt = FourCC("ltxt");

struct Cut : FrameRange {
  // A frame of the source as a frame of this file; only for frames it holds, and those
  // lie within the 32 bits of the cue point they came from.
  std::uint32_t Shifted(std::uint64_t frame) const {
    return static_cast<std::uint32_t>(frame - first);
  }
};

// A 32-bit count of frames; one that needs more says so with all bits set, as "ds64"
// then holds the true count.
std::uint32_t Count32(std::uint64_t frames) {
  return GetU32(FactContent(frames).data());
}

// What becomes of the cue points: the new frame of each one kept, by identifier, and the
// identifiers of those that go.
struct CueFate {
  std::map<std::uint32_t, std::uint32_t> keptAt;
  std::set<std::uint32_t> removed;
};

std::size_t CuePoints(const RChunk& cue) {
  if (cue.Size < 4) return 0;
  return std::min<std::size_t>(GetU32(cue.Data), (cue.Size - 4) / kCuePointBytes);
}

void JudgeCuePoints(const RChunk& cue, const Cut& cut, CueFate& fate, ChainNotes& notes) {
  for (std::size_t k = 0; k < CuePoints(cue); ++k) {
    const unsigned char* point = cue.Data + 4 + k * kCuePointBytes;
    const std::uint32_t id = GetU32(point);
    const std::uint32_t frame = GetU32(point + 20);
    if (cut.Holds(frame)) {
      fate.keptAt[id] = cut.Shifted(frame);
      continue;
    }
    fate.removed.insert(id);
    ++(frame < cut.first ? notes.cuesBefore : notes.cuesAfter);
  }
}

// The points inside the file, shifted; nothing when none is left.
std::optional<Bytes> CutCue(const RChunk& cue, const Cut& cut) {
  if (cue.Size < 4) return Bytes(cue.Data, cue.Data + cue.Size);
  Bytes out(4);
  std::uint32_t kept = 0;
  for (std::size_t k = 0; k < CuePoints(cue); ++k) {
    const unsigned char* point = cue.Data + 4 + k * kCuePointBytes;
    const std::uint32_t frame = GetU32(point + 20);
    if (!cut.Holds(frame)) continue;
    Bytes entry(point, point + kCuePointBytes);
    const std::uint32_t position = GetU32(point + 4);
    // The play-order position follows the sample offset; one that pointed outside the
    // file can only mean the point's own place.
    PutU32(entry.data() + 4, cut.Holds(position) ? cut.Shifted(position) : cut.Shifted(frame));
    PutU32(entry.data() + 20, cut.Shifted(frame));
    out.insert(out.end(), entry.begin(), entry.end());
    ++kept;
  }
  if (kept == 0) return std::nullopt;
  PutU32(out.data(), kept);
  return out;
}

// The "adtl" list without the entries of removed points; a region that reaches past the
// end of the file is shortened to it. Nothing when no entry is left.
std::optional<Bytes> CutAdtl(const RChunk& list, const Cut& cut, const CueFate& fate) {
  Bytes out(list.Data, list.Data + 4);
  std::size_t pos = 4;
  bool removedAny = false;
  while (pos + 8 <= list.Size) {
    const std::uint32_t length = GetU32(list.Data + pos + 4);
    if (length > list.Size - pos - 8) break;  // a broken tail goes over as it is, below
    std::size_t end = pos + 8 + length;
    if ((length & 1) && end < list.Size) ++end;  // the pad byte belongs to the entry
    const std::optional<std::uint32_t> cueId =
        length >= 4 ? std::optional(GetU32(list.Data + pos + 8)) : std::nullopt;
    if (cueId && fate.removed.count(*cueId)) {
      removedAny = true;
    } else {
      const std::size_t at = out.size();
      out.insert(out.end(), list.Data + pos, list.Data + end);
      const auto kept = cueId ? fate.keptAt.find(*cueId) : fate.keptAt.end();
      if (GetU32(list.Data + pos) == kIdLtxt && length >= 8 && kept != fate.keptAt.end()) {
        const std::uint32_t room = Count32(cut.count - kept->second);
        PutU32(out.data() + at + 12, std::min(GetU32(out.data() + at + 12), room));
      }
    }
    pos = end;
  }
  out.insert(out.end(), list.Data + pos, list.Data + list.Size);
  if (removedAny && out.size() == 4) return std::nullopt;
  return out;
}

bool IsAdtl(const RChunk& chunk) {
  return chunk.ID == kIdList && chunk.Size >= 4 && GetU32(chunk.Data) == kIdAdtl;
}

}  // namespace

CutChain::CutChain(pChunk source, std::uint64_t firstFrame, std::uint64_t frameCount,
                   const ChainOutput& output) {
  Cut cut;
  cut.first = firstFrame;
  cut.count = frameCount;
  CueFate fate;
  for (pChunk c = FirstpChunk(source); c; c = c->Next)
    if (c->ID == kIdCue) JudgeCuePoints(*c, cut, fate, notes_);

  std::vector<std::uint32_t> ids;
  bool factSeen = false;
  for (pChunk c = FirstpChunk(source); c; c = c->Next) {
    std::optional<Bytes> content = Bytes(c->Data, c->Data + c->Size);
    factSeen = factSeen || c->ID == kIdFact;
    if (c->ID == kIdFact && c->Size >= 4) {
      PutU32(content->data(), Count32(frameCount));
    } else if (c->ID == kIdBext && c->Size >= kBextTimeReference + 8) {
      unsigned char* field = content->data() + kBextTimeReference;
      const std::uint64_t reference = GetU32(field) | std::uint64_t{GetU32(field + 4)} << 32;
      const std::uint64_t moved = reference + firstFrame;
      PutU32(field, static_cast<std::uint32_t>(moved));
      PutU32(field + 4, static_cast<std::uint32_t>(moved >> 32));
    } else if (c->ID == kIdCue) {
      content = CutCue(*c, cut);
    } else if (IsAdtl(*c)) {
      content = CutAdtl(*c, cut, fate);
    } else if (c->ID == kIdPeak) {
      content = PeakFor(*c, output.sourceChannels, cut, output.channel);
      if (!content) notes_.leftOut.push_back("PEAK (Spitzenwerte dieser Datei unbekannt)");
    } else if (c->ID == kIdSmpl) {
      LoopFate loops;
      content = SmplFor(*c, cut, loops);
      notes_.loopsOutside += loops.outside;
      notes_.loopsClipped += loops.clipped;
    } else if (c->ID == kIdMd5) {
      content.reset();
      notes_.leftOut.push_back("MD5 (Prüfsumme passt nicht mehr)");
    } else if (c->ID == kIdLevl) {
      content.reset();
      notes_.leftOut.push_back("levl (Hüllkurve der Quelldatei)");
    }
    if (!content) continue;
    ids.push_back(c->ID);
    contents_.push_back(std::move(*content));
  }
  // Readers look for the frame count of a coded file next to its format.
  if (output.needsFact && !factSeen) {
    ids.insert(ids.begin(), kIdFact);
    contents_.insert(contents_.begin(), FactContent(frameCount));
  }
  // Linked only now, when no content moves any more.
  chunks_.resize(ids.size());
  for (std::size_t k = 0; k < chunks_.size(); ++k) {
    RChunk& chunk = chunks_[k];
    chunk.ID = ids[k];
    chunk.Data = contents_[k].data();
    chunk.Size = static_cast<std::uint32_t>(contents_[k].size());
    chunk.Prev = k > 0 ? &chunks_[k - 1] : nullptr;
    chunk.Next = k + 1 < chunks_.size() ? &chunks_[k + 1] : nullptr;
  }
}
