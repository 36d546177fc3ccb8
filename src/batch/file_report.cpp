// One file's report: the reader fills the record as the window reads it, with the places of
// its chunks (64-bit offsets) and what did not add up; the engine's decoding gives the
// contents.
#include "batch/file_report.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "batch/batch_sink.h"
#include "platform/bin_file.h"
#include "platform/drive_map.h"
#include "platform/error_text.h"
#include "wavefile/byte_sources.h"
#include "wavefile/chunk_chain.h"
#include "wavefile/complete_check.h"
#include "wavefile/frame_count.h"
#include "wavefile/layout_walk.h"
#include "wavefile/paged_record.h"
#include "wavefile/reader.h"
#include "wavefile/wave_text.h"

namespace batch {

namespace {

using wavefile::ChunkPlace;

// The first chunk `id` the walk found, also behind where a read stopped: the layout is
// reported whole.
std::optional<ChunkPlace> FirstPlace(const RWave& wave, std::uint32_t id) {
  for (const ChunkPlace& chunk : wave.ChunkPlaces)
    if (chunk.id == id) return chunk;
  return std::nullopt;
}

// What the report tells of the layout beside the record: the first "fmt " as far as the
// file holds it (also one too short to read the file by) and the first "fact" value.
struct FormatAndFact {
  std::optional<wavefile::FormatChunk> format;
  std::optional<std::uint32_t> factSamples;  // the first "fact" chunk's first value
};

// The contents at the places the reader found; the record keeps the format only when the
// file can be read by it.
FormatAndFact ReadFormatAndFact(wavefile::LayoutBytes& bytes, const RWave& wave) {
  FormatAndFact found;
  if (const std::optional<ChunkPlace> format = FirstPlace(wave, wavefile::kIdFmt))
    found.format = wavefile::ReadFormatChunk(bytes, *format);
  for (const ChunkPlace& chunk : wave.ChunkPlaces) {
    if (chunk.id != wavefile::kIdFact || chunk.present < 4) continue;
    unsigned char value[4];
    if (bytes.ReadAt(chunk.contentAt, value, sizeof value) == sizeof value)
      found.factSamples = wavefile::GetU32(value);
    break;
  }
  return found;
}

// The length of the first "fmt " too short for a format.
std::optional<std::uint64_t> ShortFormat(const RWave& wave) {
  for (const ChunkPlace& chunk : wave.ChunkPlaces)
    if (chunk.id == wavefile::kIdFmt && chunk.declared < wavefile::kMinFormatBytes)
      return chunk.declared;
  return std::nullopt;
}

Json FormatJson(const wavefile::FormatChunk& format) {
  const WAVEFORMATEX& hdr = format.hdr;
  Json json;
  json["tag"] = hdr.wFormatTag;
  json["channels"] = hdr.nChannels;
  json["rate"] = hdr.nSamplesPerSec;
  json["bytes_per_second"] = hdr.nAvgBytesPerSec;
  json["block_align"] = hdr.nBlockAlign;
  json["bits"] = hdr.wBitsPerSample;
  std::uint16_t validBits = hdr.wBitsPerSample;
  const std::vector<unsigned char>& ext = format.extension;
  if (hdr.wFormatTag == WAVE_FORMAT_EXTENSIBLE && ext.size() >= 22) {
    validBits = wavefile::GetU16(ext.data());
    json["channel_mask"] = wavefile::GetU32(ext.data() + 2);
    json["sub_format"] = wavefile::GetU16(ext.data() + 6);
  }
  json["valid_bits"] = validBits;
  return json;
}

void AddLayout(Json& file, const RWave& wave, const FormatAndFact& layout,
               std::vector<std::string>& warnings) {
  if (!wave.RiffHeaderRead) {
    warnings.push_back("Die Datei ist kürzer als ein RIFF-Kopf.");
    return;
  }
  Json chunks = Json::array();
  // The walk reads "ds64" with the RIFF header and gives the other chunks their 64-bit
  // lengths from it; in the chain it stands first, where the file holds it.
  if (wave.Ds64)
    chunks.push_back(
        {{"id", "ds64"}, {"offset", wavefile::kRiffHeaderBytes}, {"length", wave.Ds64->Size}});
  for (const ChunkPlace& chunk : wave.ChunkPlaces) {
    Json entry = {{"id", ChunkIdToText(chunk.id)},
                  {"offset", chunk.contentAt - wavefile::kChunkHeaderBytes},
                  {"length", chunk.declared}};
    if (chunk.IsCut()) entry["present"] = chunk.present;
    chunks.push_back(std::move(entry));
  }
  for (const wavefile::LayoutNote& note : wave.LayoutNotes)
    warnings.push_back(wavefile::LayoutNoteText(note));
  if (wave.ChunkHeaderUnread) warnings.push_back("Ein Chunk-Kopf kann nicht gelesen werden.");

  if (!layout.format) {
    warnings.push_back("Die Datei hat keinen \"fmt \"-Chunk.");
  } else {
    file["format"] = FormatJson(*layout.format);
    if (!layout.format->whole) warnings.push_back("Der \"fmt \"-Chunk ist unvollständig.");
  }
  const std::optional<ChunkPlace> data = FirstPlace(wave, wavefile::kIdData);
  if (!data) warnings.push_back("Die Datei hat keinen \"data\"-Chunk.");
  if (data && layout.format) {
    const std::optional<std::uint64_t> frames = wavefile::DataFrames(
        layout.format->hdr, layout.format->extension, data->present, layout.factSamples);
    if (frames) {
      file["frames"] = *frames;
      const std::uint32_t rate = layout.format->hdr.nSamplesPerSec;
      if (rate != 0) file["duration"] = static_cast<double>(*frames) / rate;
    } else if (layout.format->hdr.nBlockAlign != 0) {
      warnings.push_back("Die Samples sind mit dem Format " +
                         std::to_string(layout.format->hdr.wFormatTag) +
                         " codiert, und ohne \"fact\"-Chunk ist ihre Zahl nicht bekannt.");
    }
  }
  file["chunks"] = std::move(chunks);
}

// The reader's -1 stands for a file it cannot take apart; the layout tells why.
std::string ReadErrorText(int code, const RWave& wave) {
  if (code != -1) return "Die Datei kann nicht gelesen werden: " + platform::SysErrorSentence(code);
  if (const std::optional<std::uint64_t> shortFormat = ShortFormat(wave))
    return "Der \"fmt \"-Chunk ist mit " + std::to_string(*shortFormat) +
           " Bytes zu kurz für ein Format (mindestens " +
           std::to_string(wavefile::kMinFormatBytes) + "); die Datei wird nicht gelesen.";
  return "Die Datei kann nicht gelesen werden: ein Chunk ist beschädigt.";
}

// The chunks as the reader kept them, with the one it found cut off at the end.
void AddContents(Json& file, const RWave& wave) {
  for (pChunk chunk = FirstpChunk(wave.ChunkChain); chunk; chunk = chunk->Next)
    AddChunkContent(file, chunk->ID, ChunkBytes(chunk->Data, chunk->Size));
  if (wave.Ds64) file["ds64"] = Ds64Json(*wave.Ds64);
  if (wave.CutChunk)
    AddChunkContent(file, wave.CutChunk->ID,
                    ChunkBytes(wave.CutChunk->Present.data(), wave.CutChunk->Present.size()));
  JoinCueLabels(file);
}

// The record as the window reads it; the reader fills the window's first page of samples,
// which the report needs none of.
struct ReportRecord {
  explicit ReportRecord(const std::string& programPath) {
    wave.FileName = programPath;
    rc = ReadWaveFile(wave);
  }

  wavefile::PagedRecord paged{16};
  RWave& wave = paged.Wave();
  int rc = 0;
};

// A name the program cannot hold still has an open descriptor with a name it can: the
// layout of such a file is read through that. Its boxes would name the descriptor, not the
// file, so they are not reported.
void AddLayoutOfUnnamedFile(Json& file, const platform::OpenedFile& opened,
                            std::vector<std::string>& warnings) {
  if (opened.fd < 0) return;
  const std::optional<std::string> programPath =
      platform::ToProgramPath("/proc/self/fd/" + std::to_string(opened.fd));
  if (!programPath) return;
  FileMessages unreported;
  const ReportRecord record(*programPath);
  wavefile::DescriptorBytes bytes(opened.fd, opened.size, wavefile::kHeadWindowBytes,
                                  wavefile::DescriptorBytes::Close::Never);
  AddLayout(file, record.wave, ReadFormatAndFact(bytes, record.wave), warnings);
}

}  // namespace

Json ReportFile(const std::string& nativePath) {
  Json file;
  file["path"] = nativePath;
  std::vector<std::string> warnings;
  FileMessages messages;

  const platform::OpenedFile opened = platform::OpenRegularFile(nativePath, O_RDONLY);
  if (opened.fd >= 0) file["size"] = opened.size;
  const std::optional<std::string> programPath =
      platform::ToProgramPath(std::filesystem::absolute(nativePath).string());
  if (!programPath) {
    AddLayoutOfUnnamedFile(file, opened, warnings);
    warnings.push_back(
        "Der Name enthält einen Backslash oder ein Steuerzeichen; das Programm "
        "kann ihn nicht lesen.");
  } else {
    const ReportRecord record(*programPath);
    const RWave& wave = record.wave;
    if (opened.fd >= 0) {
      wavefile::DescriptorBytes bytes(opened.fd, opened.size, wavefile::kHeadWindowBytes,
                                      wavefile::DescriptorBytes::Close::Never);
      AddLayout(file, wave, ReadFormatAndFact(bytes, wave), warnings);
    }
    if (record.rc != 0) {
      file["read_error"] = record.rc;
      warnings.push_back(ReadErrorText(record.rc, wave));
    }
    if (const auto backup = WholeBackupOfIncompleteFile(*programPath)) {
      const std::optional<std::string> native = platform::ToNativePath(*backup);
      warnings.push_back("Die Datei ist " + IncompleteBesideBackupText(native.value_or(*backup)) +
                         ".");
    }
    AddContents(file, wave);
  }
  if (opened.fd >= 0) close(opened.fd);
  // The reader's boxes first: they say what the user of the window would have been told.
  Json list = Json::array();
  for (const FileMessage& message : messages.Messages()) list.push_back(message.text);
  for (const std::string& warning : warnings) list.push_back(warning);
  file["warnings"] = std::move(list);
  return file;
}

}  // namespace batch
