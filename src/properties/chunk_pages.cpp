// The pages of "cue ", "LIST", "levl", "fact" and unknown chunks. Counts and lengths in a
// chunk may promise more than its content holds: only whole records are shown.
#include "properties/chunk_pages.h"

#include <algorithm>
#include <array>
#include <memory>

#include "wavefile/chunk_contents.h"
#include "wavefile/little_endian.h"
#include "wavefile/rwave.h"
#include "wavefile/wave_text.h"

namespace properties {

using wavefile::GetU32;

namespace {

constexpr std::size_t kCueCountBytes = 4;
constexpr std::size_t kCuePointBytes = 24;

// Reads a chunk front to back; callers check Remaining() before each Take.
class ByteCursor {
 public:
  explicit ByteCursor(Bytes bytes) : bytes_(bytes) {}
  std::size_t Remaining() const { return bytes_.size() - at_; }
  std::uint32_t PeekU32(std::size_t ahead) const { return GetU32(bytes_.data() + at_ + ahead); }
  Bytes Take(std::size_t n) {
    const Bytes taken = bytes_.subspan(at_, n);
    at_ += n;
    return taken;
  }
  std::uint32_t TakeU32() { return GetU32(Take(4).data()); }

 private:
  Bytes bytes_;
  std::size_t at_ = 0;
};

std::string NumberText(const std::optional<std::uint32_t>& number) {
  return number ? std::to_string(*number) : std::string();
}

}  // namespace

Bytes FieldBytes(Bytes content, std::size_t offset, std::size_t length) {
  if (offset >= content.size()) return {};
  return content.subspan(offset, std::min(length, content.size() - offset));
}

std::uint32_t CompleteCuePoints(Bytes content) {
  if (content.size() < kCueCountBytes) return 0;
  const std::size_t whole = (content.size() - kCueCountBytes) / kCuePointBytes;
  return static_cast<std::uint32_t>(std::min<std::size_t>(GetU32(content.data()), whole));
}

std::vector<CuePoint> ReadCuePoints(Bytes content) {
  const std::uint32_t count = CompleteCuePoints(content);
  std::vector<CuePoint> points;
  points.reserve(count);
  for (std::uint32_t r = 0; r < count; ++r) {
    const Bytes point = content.subspan(kCueCountBytes + r * kCuePointBytes, kCuePointBytes);
    points.push_back({GetU32(point.data()), GetU32(point.data() + 4), RawText(point.subspan(8, 4)),
                      GetU32(point.data() + 12), GetU32(point.data() + 16),
                      GetU32(point.data() + 20)});
  }
  return points;
}

// The rows are made from a copy of the chunk when they are shown: a cue chunk of megabytes
// holds millions of points.
ChunkPage BuildCuePage(Bytes content) {
  ChunkPage page;
  page.kind = PageKind::Cue;
  page.labels = {"Cue Point List"};
  Grid grid(7, 1);
  grid.AddRow({"CuePoint Nr.", "dw Identifier", "dw Position", "fcc Chunk", "dw ChunkStart",
               "dw BlockStart", "dw SampleOffset"});
  const std::uint32_t count = CompleteCuePoints(content);
  // Only whole points are copied; a chunk too short for its count holds none.
  const std::size_t whole = count == 0 ? 0 : kCueCountBytes + std::size_t{count} * kCuePointBytes;
  const auto points =
      std::make_shared<const std::vector<unsigned char>>(content.begin(), content.begin() + whole);
  grid.SetMadeRows(count, [points](int column, std::size_t row) {
    const unsigned char* point = points->data() + kCueCountBytes + row * kCuePointBytes;
    switch (column) {
      case 0:
        return std::to_string(row + 1);
      case 3:
        return RawText(Bytes(point + 8, 4));
      case 1:
      case 2:
      case 4:
      case 5:
      case 6: {
        static constexpr int kOffsets[] = {0, 0, 4, 8, 12, 16, 20};
        return std::to_string(GetU32(point + kOffsets[column]));
      }
      default:
        return std::string();
    }
  });
  page.grid = std::move(grid);
  return page;
}

// The list type, then its sub-chunks one after the other, each followed by a pad byte when
// its content has odd length, as RIFF lays them out. A sub-chunk that runs past the content
// ends the walk. Gives where each sub-chunk's header stands.
std::vector<std::size_t> ListEntryOffsets(Bytes content) {
  std::vector<std::size_t> offsets;
  ByteCursor cursor(content);
  if (cursor.Remaining() < 4) return offsets;
  cursor.Take(4);
  while (cursor.Remaining() >= 8 && cursor.Remaining() - 8 >= cursor.PeekU32(4)) {
    offsets.push_back(content.size() - cursor.Remaining());
    cursor.Take(4);
    const std::uint32_t length = cursor.TakeU32();
    cursor.Take(length);
    if (length % 2 == 1 && cursor.Remaining() > 0) cursor.Take(1);
  }
  return offsets;
}

// In an "adtl" list each content begins with the identifier of its cue point; the other
// lists ("INFO" above all) hold plain texts.
ListEntry ListEntryAt(Bytes content, std::size_t offset, bool labelled) {
  ListEntry entry;
  entry.id = RawText(content.subspan(offset, 4));
  entry.text = content.subspan(offset + 8, GetU32(content.data() + offset + 4));
  if (labelled && entry.text.size() >= 4) {
    entry.identifier = GetU32(entry.text.data());
    entry.text = entry.text.subspan(4);
  }
  return entry;
}

ListContent ReadListContent(Bytes content) {
  ListContent list;
  if (content.size() >= 4) list.type = RawText(content.first(4));
  const bool labelled = list.type == "adtl";
  for (const std::size_t offset : ListEntryOffsets(content))
    list.entries.push_back(ListEntryAt(content, offset, labelled));
  return list;
}

// The rows of the sub-chunks are made when they are shown, from the page's own copy of the
// chunk: a list of megabytes holds millions of them.
ChunkPage BuildListPage(Bytes content) {
  ChunkPage page;
  page.kind = PageKind::List;
  page.labels = {"List  (beta - not complete !!!)"};
  Grid grid(3);
  const std::string type = content.size() >= 4 ? RawText(content.first(4)) : std::string();
  grid.AddRow({type, "",
               "adtl = associated data list,  info = text information about copyright, "
               "authorship, etc."});
  struct Entries {
    std::vector<unsigned char> content;
    std::vector<std::size_t> offsets;
    bool labelled;
  };
  auto entries = std::make_shared<Entries>(
      Entries{{content.begin(), content.end()}, ListEntryOffsets(content), type == "adtl"});
  if (entries->offsets.empty()) {
    grid.AddRow({"", "", ""});  // the row of the first sub-chunk stays, empty
  } else {
    const std::size_t count = entries->offsets.size();
    grid.SetMadeRows(count, [entries = std::shared_ptr<const Entries>(std::move(entries))](
                                int column, std::size_t row) {
      const ListEntry entry =
          ListEntryAt(entries->content, entries->offsets[row], entries->labelled);
      if (column == 0) return row == 0 ? entry.id + "  (sub-chunk ID)" : entry.id;
      if (column == 1) return entry.identifier ? std::to_string(*entry.identifier) : std::string();
      if (column == 2) return TextWithoutControls(entry.text);
      return std::string();
    });
  }
  page.grid = std::move(grid);
  page.memo = ChunkHexDump(content);
  return page;
}

// The page lists the 32-bit words from byte 120 that the header's offset counts.
ChunkPage BuildLevlPage(Bytes content) {
  static constexpr std::array<const char*, 8> kNames = {
      "dwVersion",      "dwFormat",        "dwPointsPerValue", "dwBlockSize",
      "dwPeakChannels", "dwNumPeakFrames", "dwPosPeakOfPeaks", "dwOffsetToPeaks"};
  const wavefile::LevlContent levl = wavefile::DecodeLevl(content);
  const std::array<std::optional<std::uint32_t>, 8> values = {
      levl.version,      levl.format,     levl.pointsPerValue, levl.blockSize,
      levl.peakChannels, levl.peakFrames, levl.posPeakOfPeaks, levl.offsetToPeaks};
  ChunkPage page;
  page.kind = PageKind::Levl;
  page.labels = {"levl"};
  Grid header(2);
  for (std::size_t i = 0; i < kNames.size(); ++i) header.AddRow({kNames[i], NumberText(values[i])});
  if (levl.words) {
    std::vector<std::int64_t> words(levl.words->size() / 4);
    for (std::size_t i = 0; i < words.size(); ++i)
      words[i] = static_cast<std::int32_t>(GetU32(levl.words->data() + 4 * i));
    Grid peaks(2);
    peaks.AddRow({"Value Nr", "Data"});
    peaks.SetNumberedValues(std::move(words));
    page.peaks = std::move(peaks);
  }
  header.AddRow({"", levl.stamp ? TextUpToNul(*levl.stamp) : std::string()});
  page.grid = std::move(header);
  return page;
}

ChunkPage BuildFactPage(Bytes content, std::string_view chunkLine) {
  ChunkPage page;
  page.kind = PageKind::Fact;
  page.labels = {"fact"};
  Grid grid(2);
  grid.AddRow({"Nr", "data"});
  std::vector<std::int64_t> values(content.size() / 4);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = GetU32(content.data() + 4 * i);
  grid.SetNumberedValues(std::move(values));
  page.grid = std::move(grid);
  page.memo = ShownText(std::string(chunkLine));
  return page;
}

ChunkPage BuildDs64Page(const RDs64& ds64) {
  ChunkPage page;
  page.kind = PageKind::Ds64;
  page.labels = {"ds64"};
  Grid grid(2);
  // A "ds64" cut before its table states no size at all: the rows stay, their values empty.
  const auto value = [&ds64](std::uint64_t v) { return ds64.Whole ? std::to_string(v) : ""; };
  grid.AddRow({"riffSize", value(ds64.RiffSize)});
  grid.AddRow({"dataSize", value(ds64.DataSize)});
  grid.AddRow({"sampleCount", value(ds64.SampleCount)});
  grid.AddRow({"tableLength", value(ds64.TableLength)});
  for (const RDs64Entry& entry : ds64.Table)
    grid.AddRow({"chunkSize " + ChunkIdToText(entry.ID), std::to_string(entry.Size)});
  page.grid = std::move(grid);
  return page;
}

ChunkPage BuildTextPage(Bytes content) {
  ChunkPage page;
  page.kind = PageKind::Other;
  page.labels = {"Text Chunk"};
  page.memo = ChunkText(content);
  return page;
}

ChunkPage BuildOtherPage(Bytes content) {
  ChunkPage page;
  page.kind = PageKind::Other;
  page.labels = {"Unknown Chunk"};
  page.memo = ChunkHexDump(content);
  return page;
}

}  // namespace properties
