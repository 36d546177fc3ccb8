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

constexpr std::uint32_t kIdLevl = FourCC("levl");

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
  texts.summary = "Anzahl der Chunks = \t" + std::to_string(wave.ChunkCount) + "\r\n";
  return texts;
}

std::string SummaryLine(std::size_t number, const ChunkPage& page, std::size_t size) {
  return "\r\nChunk " + std::to_string(number) + "\tChunkType = \t" + page.caption + "\t\tSize\t" +
         std::to_string(size);
}

std::string HeaderText(std::uint32_t id, std::uint32_t size) {
  const std::string length = "    Länge = " + std::to_string(size) + " Bytes";
  if (id == kIdBext) return "BWF-Chunk  (" + ChunkIdToText(id) + ")" + length;
  return ChunkIdToText(id) + "-Chunk" + length;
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
  else
    page = BuildOtherPage(content);
  page.caption = ChunkIdToText(id);
  page.header = HeaderText(id, static_cast<std::uint32_t>(content.size()));
  return page;
}

PropertiesReport BuildPropertiesReport(const RWave& wave) {
  PropertiesReport report;
  report.overview = Overview(wave);
  std::size_t index = 0;
  // ChunkCount and the chain agree after every read; should they not, the shorter wins.
  for (pChunk chunk = FirstpChunk(wave.ChunkChain); chunk && index < wave.ChunkCount;
       chunk = chunk->Next, ++index) {
    const Bytes content = chunk->Data ? Bytes(chunk->Data, chunk->Size) : Bytes();
    const bool hasLine = wave.ChunkLines && index < wave.ChunkLines->size();
    const std::string_view line = hasLine ? std::string_view((*wave.ChunkLines)[index]) : "";
    report.pages.push_back(BuildChunkPage(chunk->ID, content, line));
    if (chunk->ID == kIdCue) report.cuePointCount = CompleteCuePoints(content);
    report.overview.summary += SummaryLine(index + 1, report.pages.back(), content.size());
  }
  return report;
}

}  // namespace properties
