// The properties report: the overview of the format and one page per chained chunk.
#include "properties/report.h"

#include "properties/chunk_pages.h"
#include "wavefile/chunk_chain.h"
#include "wavefile/little_endian.h"
#include "wavefile/rwave.h"
#include "wavefile/wave_text.h"

namespace properties {

using namespace wavefile;

namespace {

// The trailing blank separates this text from the bit depth that Overview appends. A count of 0
// takes the multichannel wording.
std::string ChannelText(std::uint16_t channels) {
  if (channels == 1) return "Mono ";
  if (channels == 2) return "Stereo ";
  return std::to_string(channels) + " Kanäle  (Multichannel-File) ";
}

OverviewTexts Overview(const RWave& wave) {
  const WAVEFORMATEX& hdr = wave.Hdr;
  OverviewTexts texts;
  texts.caption = "Eigenschaften von  " + wave.FileName;
  texts.fileName = wave.FileName;
  texts.channelsAndBits = ChannelText(hdr.nChannels) + std::to_string(hdr.wBitsPerSample) + " Bit";
  texts.samplingRate = "Sampling-Frequenz  " + std::to_string(hdr.nSamplesPerSec) + " Hz";
  texts.extension =
      hdr.cbSize != 0 ? std::to_string(hdr.cbSize) + " Bit erweiterter Header" : "default";
  texts.formatTag = "wFormatTag = " + std::to_string(hdr.wFormatTag);
  return texts;
}

// The line break comes first, not last, so that the caller can still append CutHint to the same
// line.
std::string SummaryLine(std::size_t number, const ChunkPage& page, std::uint64_t size) {
  return "\r\nChunk " + std::to_string(number) + "\tChunkType = \t" + page.caption + "\t\tSize\t" +
         std::to_string(size);
}

std::string HeaderText(std::uint32_t id, std::uint64_t size) {
  const std::string length = "    Länge = " + std::to_string(size) + " Bytes";
  if (id == kIdBext) return "BWF-Chunk  (" + ChunkIdToText(id) + ")" + length;
  return ChunkIdToText(id) + "-Chunk" + length;
}

std::string CountLine(std::size_t count) {
  return "Anzahl der Chunks = \t" + std::to_string(count) + "\r\n";
}

std::string CutHint(std::size_t present, std::uint64_t announced) {
  return "  (abgeschnitten: " + std::to_string(present) + " von " + std::to_string(announced) +
         " Bytes vorhanden)";
}

// The chunk that runs past the end of the file gets a page of what is there, marked as cut.
ChunkPage CutChunkPage(const RCutChunk& cut) {
  const Bytes present(cut.Present.data(), cut.Present.size());
  const std::string line =
      ChunkIdToText(cut.ID) + "\t" + PrintableText(cut.Present.data(), cut.Present.size()) + "\r";
  ChunkPage page = BuildChunkPage(cut.ID, present, line);
  // BuildChunkPage counted only the bytes present, so its header is replaced by one with the
  // announced size: 100 of 250 bytes gives "Länge = 250 Bytes  (abgeschnitten: 100 von 250 Bytes
  // vorhanden)".
  page.header = HeaderText(cut.ID, cut.Size) + CutHint(present.size(), cut.Size);
  return page;
}

// What the reader read past in the file's layout, below the chunks; a chunk of the chain cut
// off at the end has its hint on its line already.
std::string DamageLines(const RWave& wave) {
  std::string lines;
  for (const LayoutNote& note : wave.LayoutNotes) {
    if (note.kind == LayoutNote::Kind::ChunkCut && wave.CutChunk && wave.CutChunk->ID == note.id)
      continue;
    lines += "\r\n" + LayoutNoteText(note);
  }
  return lines;
}

}  // namespace

ChunkPage BuildChunkPage(std::uint32_t id, Bytes content, std::string_view chunkLine) {
  ChunkPage page;
  // IDs compare on all four bytes: "LIST" and "list" are different chunks.
  if (id == kIdCue)
    page = BuildCuePage(content);
  else if (id == kIdList)
    page = BuildListPage(content);
  else if (id == kIdLevl)
    page = BuildLevlPage(content);
  else if (id == kIdFact)
    page = BuildFactPage(content, chunkLine);
  else if (id == kIdBext)
    page = BuildBextPage(content);
  else if (id == kIdIxml || id == kIdAxml)
    page = BuildTextPage(content);
  else
    page = BuildOtherPage(content);
  page.caption = ChunkIdToText(id);
  page.header = HeaderText(id, static_cast<std::uint32_t>(content.size()));
  return page;
}

PropertiesReport BuildPropertiesReport(const RWave& wave) {
  PropertiesReport report;
  report.overview = Overview(wave);
  std::string chunkLines;
  std::size_t number = 0;  // in the summary, "ds64" counts as the chunk it is
  if (wave.Ds64) {
    report.pages.push_back(BuildDs64Page(*wave.Ds64));
    report.pages.back().caption = ChunkIdToText(kIdDs64);
    report.pages.back().header = HeaderText(kIdDs64, wave.Ds64->Size);
    chunkLines += SummaryLine(++number, report.pages.back(), wave.Ds64->Size);
  }
  std::size_t index = 0;
  // ChunkCount and the chain agree after every read; should they not, the shorter wins.
  for (pChunk chunk = FirstpChunk(wave.ChunkChain); chunk && index < wave.ChunkCount;
       chunk = chunk->Next, ++index) {
    const Bytes content = chunk->Data ? Bytes(chunk->Data, chunk->Size) : Bytes();
    const bool hasLine = wave.ChunkLines && index < wave.ChunkLines->size();
    const std::string_view line = hasLine ? std::string_view((*wave.ChunkLines)[index]) : "";
    report.pages.push_back(BuildChunkPage(chunk->ID, content, line));
    if (chunk->ID == kIdCue) report.cuePointCount = CompleteCuePoints(content);
    chunkLines += SummaryLine(number + index + 1, report.pages.back(), content.size());
  }
  std::size_t count = number + wave.ChunkCount;
  if (wave.CutChunk) {
    report.pages.push_back(CutChunkPage(*wave.CutChunk));
    chunkLines += SummaryLine(number + index + 1, report.pages.back(), wave.CutChunk->Size) +
                  CutHint(wave.CutChunk->Present.size(), wave.CutChunk->Size);
    ++count;
  }
  // A blank line between the chunks and the damage below them.
  const std::string damage = DamageLines(wave);
  report.overview.summary =
      CountLine(count) + chunkLines + (chunkLines.empty() || damage.empty() ? "" : "\r\n") + damage;
  return report;
}

}  // namespace properties
