// The pages of "cue ", "LIST", "levl", "fact" and unknown chunks, from the engine's decoding
// of their contents.
#include "properties/chunk_pages.h"

#include <array>
#include <memory>

#include "wavefile/chunk_contents.h"
#include "wavefile/little_endian.h"
#include "wavefile/rwave.h"
#include "wavefile/wave_text.h"

namespace properties {

using wavefile::GetU32;

namespace {

std::string NumberText(const std::optional<std::uint32_t>& number) {
  return number ? std::to_string(*number) : std::string();
}

}  // namespace

// The rows are made from a copy of the chunk when they are shown: a cue chunk of megabytes
// holds millions of points.
ChunkPage BuildCuePage(Bytes content) {
  ChunkPage page;
  page.kind = PageKind::Cue;
  page.labels = {"Cue Point List"};
  Grid grid(7, 1);
  grid.AddRow({"CuePoint Nr.", "dw Identifier", "dw Position", "fcc Chunk", "dw ChunkStart",
               "dw BlockStart", "dw SampleOffset"});
  // Only whole points are copied; a chunk too short for its count holds none.
  const auto points = std::make_shared<const std::vector<unsigned char>>(
      content.begin(), content.begin() + wavefile::CompleteCueBytes(content));
  grid.SetMadeRows(wavefile::CompleteCuePoints(content), [points](int column, std::size_t row) {
    const wavefile::CuePoint point = wavefile::CuePointAt(*points, static_cast<std::uint32_t>(row));
    switch (column) {
      case 0:
        return std::to_string(row + 1);
      case 1:
        return std::to_string(point.identifier);
      case 2:
        return std::to_string(point.position);
      case 3:
        return point.chunk;
      case 4:
        return std::to_string(point.chunkStart);
      case 5:
        return std::to_string(point.blockStart);
      case 6:
        return std::to_string(point.sampleOffset);
      default:
        return std::string();
    }
  });
  page.grid = std::move(grid);
  return page;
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
  auto entries = std::make_shared<Entries>(Entries{
      {content.begin(), content.end()}, wavefile::ListEntryOffsets(content), type == "adtl"});
  if (entries->offsets.empty()) {
    grid.AddRow({"", "", ""});  // the row of the first sub-chunk stays, empty
  } else {
    const std::size_t count = entries->offsets.size();
    grid.SetMadeRows(count, [entries = std::shared_ptr<const Entries>(std::move(entries))](
                                int column, std::size_t row) {
      const wavefile::ListEntry entry =
          wavefile::ListEntryAt(entries->content, entries->offsets[row], entries->labelled);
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
  const std::vector<std::uint32_t> fact = wavefile::FactValues(content);
  grid.SetNumberedValues(std::vector<std::int64_t>(fact.begin(), fact.end()));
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
