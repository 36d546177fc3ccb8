// The RIFF header with "ds64", the chunk walk and the "fmt " content, every bound checked by
// subtraction so that no length a file states can wrap an offset.
#include "wavefile/layout_walk.h"

#include <algorithm>
#include <utility>

namespace wavefile {

namespace {

// A table longer than this is no table a writer made; its entries past this are not read,
// so that a lying length cannot make the header read a whole file.
constexpr std::uint64_t kMaxDs64Entries = 4096;

bool PrintableId(const unsigned char* header) {
  return std::all_of(header, header + 4, [](unsigned char c) { return c >= 0x20 && c <= 0x7E; });
}

// A header that other writers could have put at `at`: a printable ID and a length that
// stays inside the file. "data" is plausible with any length: sample data cut off at the
// end of the file is what an interrupted recording leaves.
bool PlausibleHeader(const unsigned char* header, std::uint64_t at, std::uint64_t fileSize) {
  if (!PrintableId(header)) return false;
  if (GetU32(header) == kIdData) return true;
  return fileSize - at >= kChunkHeaderBytes && GetU32(header + 4) <= fileSize - at - 8;
}

}  // namespace

std::optional<RiffHeader> ChunkWalk::ReadRiffHeader() {
  // Read even when the file is too short, so that the source can tell why it failed.
  unsigned char raw[kRiffHeaderBytes] = {};
  if (bytes_.ReadAt(0, raw, sizeof raw) != sizeof raw) return std::nullopt;
  RiffHeader header;
  header.id = GetU32(raw);
  header.declaredEnd = std::uint64_t{GetU32(raw + 4)} + 8;
  header.form = GetU32(raw + 8);
  declaredEnd_ = header.declaredEnd;
  if (!header.Is64()) return header;

  is64_ = true;
  header.ds64 = ReadDs64(kRiffHeaderBytes);
  if (header.ds64 && header.ds64->Whole && GetU32(raw + 4) == kLengthElsewhere)
    header.declaredEnd =
        header.ds64->RiffSize + 8 < header.ds64->RiffSize ? UINT64_MAX : header.ds64->RiffSize + 8;
  // Without a whole "ds64" the file states no length that could be checked.
  declaredEnd_.reset();
  if (header.ds64 && header.ds64->Whole) declaredEnd_ = header.declaredEnd;
  ds64_ = header.ds64;
  if (ds64_) entryUsed_.assign(ds64_->Table.size(), false);
  return header;
}

// "ds64" must stand first; when it does not, the walk starts at the first chunk as in any
// RIFF file, and every length left to "ds64" is unknown.
std::optional<RDs64> ChunkWalk::ReadDs64(std::uint64_t at) {
  unsigned char head[kChunkHeaderBytes];
  if (fileSize_ - at < kChunkHeaderBytes || bytes_.ReadAt(at, head, sizeof head) != sizeof head ||
      GetU32(head) != kIdDs64) {
    notes_.push_back({LayoutNote::Kind::Ds64Missing});
    return std::nullopt;
  }
  RDs64 ds64;
  ds64.Size = GetU32(head + 4);
  const std::uint64_t contentAt = at + kChunkHeaderBytes;
  const std::uint64_t present = std::min<std::uint64_t>(ds64.Size, fileSize_ - contentAt);
  next_ = contentAt + present;
  afterOddContent_ = (present & 1) != 0;

  unsigned char fixed[kDs64FixedBytes] = {};
  const auto fixedWanted = static_cast<std::size_t>(std::min(present, kDs64FixedBytes));
  const std::size_t fixedRead = bytes_.ReadAt(contentAt, fixed, fixedWanted);
  if (fixedRead < kDs64FixedBytes) {
    notes_.push_back({LayoutNote::Kind::Ds64Cut, kIdDs64, kDs64FixedBytes, fixedRead});
    return ds64;
  }
  ds64.Whole = true;
  ds64.RiffSize = GetU64(fixed);
  ds64.DataSize = GetU64(fixed + 8);
  ds64.SampleCount = GetU64(fixed + 16);
  ds64.TableLength = GetU32(fixed + 24);

  const std::uint64_t held = std::min<std::uint64_t>(
      {ds64.TableLength, (present - kDs64FixedBytes) / kDs64EntryBytes, kMaxDs64Entries});
  std::vector<unsigned char> table(static_cast<std::size_t>(held * kDs64EntryBytes));
  const std::size_t tableRead =
      table.empty() ? 0 : bytes_.ReadAt(contentAt + kDs64FixedBytes, table.data(), table.size());
  for (std::size_t i = 0; i + kDs64EntryBytes <= tableRead; i += kDs64EntryBytes)
    ds64.Table.push_back({GetU32(table.data() + i), GetU64(table.data() + i + 4)});
  if (ds64.Table.size() < ds64.TableLength)
    notes_.push_back(
        {LayoutNote::Kind::Ds64TableCut, kIdDs64, ds64.TableLength, ds64.Table.size()});
  if (present < ds64.Size) {
    // A length past the end of the file is no length: the chunks behind the table are
    // where the walk goes on.
    notes_.push_back({LayoutNote::Kind::Ds64PastEnd, kIdDs64, ds64.Size, present});
    next_ = contentAt + kDs64FixedBytes + ds64.Table.size() * kDs64EntryBytes;
    afterOddContent_ = false;
  }
  return ds64;
}

// The length of a chunk whose header leaves it to "ds64": the data size, or the first
// table entry of its ID not yet taken (a file may hold several chunks of one ID). False when
// nothing tells where the chunk ends.
bool ChunkWalk::LengthFromDs64(ChunkPlace& chunk) {
  const std::uint64_t toEnd = fileSize_ - chunk.contentAt;
  if (chunk.id == kIdData) {
    if (!ds64_ || !ds64_->Whole) {
      // Without "ds64" the samples run to the end of the file: that note is given already.
      chunk.declared = toEnd;
      chunk.toEnd = true;
    } else if (ds64_->DataSize == 0 && SamplesFollow(chunk.contentAt)) {
      // Streaming writers leave "ds64" zero, as they leave a plain file's length unset.
      chunk.declared = toEnd;
      chunk.toEnd = true;
    } else {
      chunk.declared = ds64_->DataSize;
      if (ds64_->DataSize > toEnd)
        notes_.push_back({LayoutNote::Kind::DataPastEnd, chunk.id, ds64_->DataSize, toEnd});
    }
    return true;
  }
  if (ds64_) {
    for (std::size_t i = 0; i < ds64_->Table.size(); ++i) {
      if (entryUsed_[i] || ds64_->Table[i].ID != chunk.id) continue;
      entryUsed_[i] = true;
      chunk.declared = ds64_->Table[i].Size;
      return true;
    }
  }
  notes_.push_back({LayoutNote::Kind::LengthNotInDs64, chunk.id});
  return false;
}

// Streaming writers leave a "data" length of 0 and write the samples behind it: bytes that
// follow and do not begin with a chunk ID are samples. Any length counts with the ID, so
// that a chunk cut off at the end is still taken for the chunk it is.
bool ChunkWalk::SamplesFollow(std::uint64_t at) {
  if (fileSize_ - at < kChunkHeaderBytes) return false;
  unsigned char id[4];
  if (bytes_.ReadAt(at, id, sizeof id) != sizeof id) return false;
  return !PrintableId(id);
}

// Only the bytes in hand are looked at: telling whether gigabytes behind them are all zero
// would read them all.
void ChunkWalk::NoteTrailingBytes(std::uint64_t at, const unsigned char* first, std::size_t count) {
  const bool zeros = std::all_of(first, first + count, [](unsigned char c) { return c == 0; });
  notes_.push_back({LayoutNote::Kind::TrailingBytes, 0, zeros ? 1u : 0u, fileSize_ - at, at});
  trailingAt_ = at;
}

// Where the chunks end against where the RIFF length says the file ends. A length that
// leaves out or counts the one pad byte at the end is what writers differ in, no damage.
void ChunkWalk::End(std::uint64_t chunksEnd) {
  ended_ = true;
  if (!declaredEnd_ || lengthUnknown_) return;
  const std::uint64_t end = *declaredEnd_;
  const bool oddEnd = afterOddContent_ && chunksEnd == fileSize_ && !trailingAt_;
  if (oddEnd && (end + 1 == fileSize_ || end == fileSize_ + 1)) return;
  if (end < fileSize_ && !(trailingAt_ && *trailingAt_ <= end))
    notes_.push_back({LayoutNote::Kind::RiffEndBefore, 0, end, fileSize_ - end});
  else if (end > fileSize_)
    notes_.push_back({LayoutNote::Kind::RiffEndPast, 0, end, fileSize_});
}

std::optional<ChunkPlace> ChunkWalk::Next() {
  if (failed_ || ended_ || next_ > fileSize_) return std::nullopt;
  if (fileSize_ - next_ < kChunkHeaderBytes) {
    // Fewer bytes than a header: a pad byte, or bytes that form no chunk.
    const std::uint64_t rest = fileSize_ - next_;
    const std::uint64_t pad = afterOddContent_ && rest > 0 ? 1 : 0;
    if (afterOddContent_ && rest == 0 && !lengthUnknown_)
      notes_.push_back({LayoutNote::Kind::PadMissing, lastId_});
    unsigned char tail[kChunkHeaderBytes] = {};
    if (rest > pad) {
      const auto count = static_cast<std::size_t>(rest - pad);
      NoteTrailingBytes(next_ + pad, tail, bytes_.ReadAt(next_ + pad, tail, count));
    }
    End(next_ + pad);
    return std::nullopt;
  }
  // Most writers put a pad byte after odd content, some do not. One byte more shows both
  // places: when the header at the unpadded place makes no sense and the one a byte later
  // does, the pad byte is there.
  unsigned char raw[kChunkHeaderBytes + 1];
  const std::size_t wanted =
      afterOddContent_ && fileSize_ - next_ > kChunkHeaderBytes ? sizeof raw : kChunkHeaderBytes;
  if (bytes_.ReadAt(next_, raw, wanted) != wanted) {
    failed_ = true;
    return std::nullopt;
  }
  std::uint64_t at = next_;
  const unsigned char* header = raw;
  if (wanted == sizeof raw && !PlausibleHeader(raw, at, fileSize_) &&
      (PlausibleHeader(raw + 1, at + 1, fileSize_) ||
       (!PrintableId(raw) && PrintableId(raw + 1)))) {
    ++at;
    ++header;
  }
  if (!PrintableId(header)) {
    NoteTrailingBytes(at, header, kChunkHeaderBytes);
    End(at);
    return std::nullopt;
  }
  if (afterOddContent_ && at == next_) notes_.push_back({LayoutNote::Kind::PadMissing, lastId_});
  ChunkPlace chunk;
  chunk.id = GetU32(header);
  const std::uint32_t stated = GetU32(header + 4);
  chunk.declared = stated;
  chunk.contentAt = at + kChunkHeaderBytes;
  const std::uint64_t toEnd = fileSize_ - chunk.contentAt;
  const std::size_t notesBefore = notes_.size();
  if (is64_ && stated == kLengthElsewhere) {
    if (!LengthFromDs64(chunk)) {
      // Nothing tells where the next chunk begins: what lies before this one is all.
      next_ = fileSize_;
      ended_ = true;
      return std::nullopt;
    }
  } else if (chunk.id == kIdData &&
             (stated == kLengthElsewhere || (stated == 0 && SamplesFollow(chunk.contentAt)))) {
    // A plain RIFF file from a writer that never came back to fill in the length.
    chunk.declared = toEnd;
    chunk.toEnd = true;
  }
  chunk.present = std::min(chunk.declared, toEnd);
  // "ds64" has had its say about a length it states past the end.
  const bool noted = notes_.size() > notesBefore;
  if (chunk.toEnd)
    notes_.push_back({LayoutNote::Kind::DataLengthUnset, chunk.id, stated, chunk.present});
  else if (chunk.IsCut() && !noted)
    notes_.push_back({LayoutNote::Kind::ChunkCut, chunk.id, chunk.declared, chunk.present});
  if (chunk.id == kIdData && std::exchange(dataSeen_, true))
    notes_.push_back({LayoutNote::Kind::SecondData, chunk.id, chunk.declared, chunk.present, at});
  // Behind a chunk that leaves its end to the file, the RIFF length has nothing to add; a
  // chunk cut off behind that length is junk the length does tell about.
  lengthUnknown_ =
      lengthUnknown_ || chunk.toEnd || (chunk.IsCut() && (!declaredEnd_ || at < *declaredEnd_));
  next_ = chunk.contentAt + chunk.present;
  afterOddContent_ = (chunk.present & 1) != 0;
  lastId_ = chunk.id;
  return chunk;
}

FormatChunk ReadFormatChunk(LayoutBytes& bytes, const ChunkPlace& chunk) {
  FormatChunk format;
  unsigned char raw[kWaveFormatExBytes] = {};
  const auto head = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.declared, sizeof raw));
  const auto readable = static_cast<std::size_t>(std::min<std::uint64_t>(head, chunk.present));
  format.whole = bytes.ReadAt(chunk.contentAt, raw, readable) == head;
  format.hdr = DecodeWaveFormat(raw);
  if (chunk.declared <= sizeof raw) return format;

  format.extension.resize(std::min<std::uint64_t>(format.hdr.cbSize, chunk.declared - sizeof raw));
  const std::uint64_t room = chunk.present > sizeof raw ? chunk.present - sizeof raw : 0;
  const auto wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(format.extension.size(), room));
  const std::size_t got =
      wanted == 0 ? 0 : bytes.ReadAt(chunk.contentAt + sizeof raw, format.extension.data(), wanted);
  format.whole = format.whole && got == format.extension.size();
  return format;
}

}  // namespace wavefile
