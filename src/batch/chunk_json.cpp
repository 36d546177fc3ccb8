// Chunk contents as JSON, from the engine's decoding: Broadcast Wave, cue points and their
// labels, LIST/INFO, fact, the peak envelope's header and peaks, and the RF64 sizes.
#include "batch/chunk_json.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "wavefile/bext_description.h"
#include "wavefile/bext_fields.h"
#include "wavefile/chunk_contents.h"
#include "wavefile/wave_text.h"

namespace batch {

namespace {

// Two lowercase digits per byte, high nibble first, so 0x0f becomes "0f" and the text is twice as
// long as the bytes; no bytes give an empty text.
std::string Hex(ChunkBytes bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const unsigned char b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

// Json is an ordered type, so the keys appear in the output in the order they are assigned here;
// moving a line moves its field in the report.
Json BextJson(ChunkBytes content) {
  const wavefile::BextChunkFields fields = wavefile::DecodeBextFields(content);
  Json bext;
  bext["description"] = wavefile::BextTextAsUtf8(fields.descriptionBytes);
  bext["originator"] = fields.originator;
  bext["originator_reference"] = fields.originatorReference;
  bext["origination_date"] = fields.originationDate;
  bext["origination_time"] = fields.originationTime;
  // Both halves are needed for a reference. The high half is widened to 64 bits before the shift,
  // as a 32-bit value can't be shifted by 32: low 5 and high 1 give 4294967301.
  if (fields.timeReferenceLow && fields.timeReferenceHigh)
    bext["time_reference"] =
        *fields.timeReferenceLow | (std::uint64_t{*fields.timeReferenceHigh} << 32);
  if (fields.version) bext["version"] = *fields.version;
  bext["umid"] = Hex(fields.umid);
  // The whole history, not only as much as the window has room for.
  bext["coding_history"] = wavefile::BextTextAsUtf8(TrimControl(fields.codingHistoryBytes));
  return bext;
}

// A chunk without points still leaves an empty array. The "id" of each point is what JoinCueLabels
// later matches the labels against.
void AddCuePoints(Json& file, ChunkBytes content) {
  Json points = Json::array();
  for (const wavefile::CuePoint& point : wavefile::ReadCuePoints(content)) {
    points.push_back({{"id", point.identifier},
                      {"position", point.position},
                      {"chunk", point.chunk},
                      {"chunk_start", point.chunkStart},
                      {"block_start", point.blockStart},
                      {"sample_offset", point.sampleOffset}});
  }
  file["cue_points"] = std::move(points);  // the last "cue " counts, as in the window
}

// Several lists of one type add up: INFO entries go into one object, where a repeated id keeps its
// last text, and adtl entries are appended to one array.
void AddList(Json& file, ChunkBytes content) {
  const wavefile::ListContent list = wavefile::ReadListContent(content);
  if (list.type == "INFO") {
    Json& info = file["info"];
    // operator[] has just created a null for a missing key; giving it its type here makes a list
    // without entries show as an empty object.
    if (info.is_null()) info = Json::object();
    for (const wavefile::ListEntry& entry : list.entries)
      info[wavefile::BextTextAsUtf8(entry.id)] = FileText(entry.text);
  } else if (list.type == "adtl") {
    Json& labels = file["labels"];
    if (labels.is_null()) labels = Json::array();
    for (const wavefile::ListEntry& entry : list.entries) {
      // Without an identifier JoinCueLabels would have no cue point to look for.
      if (!entry.identifier) continue;
      // For a readable "ltxt" this is narrowed below to the text behind the region's fields;
      // otherwise the entry's whole content counts as its text.
      ChunkBytes text = entry.text;
      Json label = {{"id", *entry.identifier}, {"kind", entry.id}};
      // A text with its region: sample length, purpose, country, language, dialect, code page.
      if (entry.id == "ltxt")
        if (const auto region = wavefile::ReadLabelledText(text)) {
          label["sample_length"] = region->sampleLength;
          label["purpose"] = region->purpose;
          text = region->text;
        }
      label["text"] = FileText(text);
      labels.push_back(std::move(label));
    }
  }
}

// The greatest positive and negative peak of each channel; one point per value stands for
// both signs.
Json ChannelPeaks(const wavefile::LevlPeaks& peaks) {
  // Point 0 of a value carries the positive peak and its last point the negative one. Both are
  // unsigned sizes, so the greater number is the greater peak for either sign. Without frames a
  // channel reports 0 for both; points - 1 needs at least one point per value.
  Json channels = Json::array();
  for (std::uint32_t ch = 0; ch < peaks.channels; ++ch) {
    std::uint32_t positive = 0;
    std::uint32_t negative = 0;
    for (std::uint64_t k = 0; k < peaks.frames; ++k) {
      positive = std::max(positive, peaks.At(k, ch, 0));
      negative = std::max(negative, peaks.At(k, ch, peaks.points - 1));
    }
    channels.push_back({{"positive", positive}, {"negative", negative}});
  }
  return channels;
}

Json LevlJson(ChunkBytes content) {
  const wavefile::LevlContent decoded = wavefile::DecodeLevl(content);
  // The names and their order in the output; a field that could not be decoded is left out instead
  // of being shown as 0.
  const std::pair<const char*, std::optional<std::uint32_t>> fields[] = {
      {"version", decoded.version},
      {"format", decoded.format},
      {"points_per_value", decoded.pointsPerValue},
      {"block_size", decoded.blockSize},
      {"peak_channels", decoded.peakChannels},
      {"peak_frames", decoded.peakFrames},
      {"pos_peak_of_peaks", decoded.posPeakOfPeaks},
      {"offset_to_peaks", decoded.offsetToPeaks}};
  Json levl;
  for (const auto& [name, value] : fields)
    if (value) levl[name] = *value;
  // A missing stamp and one that starts with NUL both end up empty here, and then the key is left
  // out.
  const std::string stamp = decoded.stamp ? TextUpToNul(*decoded.stamp) : std::string();
  if (!stamp.empty()) levl["timestamp"] = wavefile::BextTextAsUtf8(stamp);
  // The 32-bit words the properties window lists.
  levl["peaks"] = decoded.words ? decoded.words->size() / 4 : 0;
  if (decoded.peaks) levl["channel_peaks"] = ChannelPeaks(*decoded.peaks);
  return levl;
}

// sample_length is the first value, repeated under a name of its own. It has to be read before the
// values are moved into the result; a chunk without values has no sample_length.
Json FactJson(ChunkBytes content) {
  const Json values = wavefile::FactValues(content);
  Json fact;
  if (!values.empty()) fact["sample_length"] = values.front();
  fact["values"] = std::move(values);
  return fact;
}

}  // namespace

// An incomplete chunk yields only the "incomplete" mark, none of its numbers. table_length is the
// count the chunk states, and the table itself appears only when it has entries.
Json Ds64Json(const RDs64& ds64) {
  Json json;
  if (!ds64.Whole) {
    json["incomplete"] = true;
    return json;
  }
  json["riff_size"] = ds64.RiffSize;
  json["data_size"] = ds64.DataSize;
  json["sample_count"] = ds64.SampleCount;
  json["table_length"] = ds64.TableLength;
  if (!ds64.Table.empty()) {
    Json table = Json::array();
    for (const RDs64Entry& entry : ds64.Table)
      table.push_back({{"id", ChunkIdToText(entry.ID)}, {"size", entry.Size}});
    json["table"] = std::move(table);
  }
  return json;
}

// The cut at the first NUL comes first, so whatever follows it in a fixed-size field never reaches
// the trimming or the conversion.
std::string FileText(ChunkBytes bytes) {
  return wavefile::BextTextAsUtf8(TrimControl(TextUpToNul(bytes)));
}

// Called per chunk, with repeats handled by kind: the first bext stays, later cue, fact and levl
// chunks replace earlier ones, and lists accumulate. JoinCueLabels must run after the last chunk,
// since labels may come before their cue points.
void AddChunkContent(Json& file, std::uint32_t id, ChunkBytes content) {
  if (id == wavefile::kIdBext && !file.contains("bext"))
    file["bext"] = BextJson(content);
  else if (id == wavefile::kIdCue)
    AddCuePoints(file, content);
  else if (id == wavefile::kIdList)
    AddList(file, content);
  else if (id == wavefile::kIdFact)
    file["fact"] = FactJson(content);
  else if (id == wavefile::kIdLevl)
    file["levl"] = LevlJson(content);
}

void JoinCueLabels(Json& file) {
  if (!file.contains("labels")) return;
  // The points of each identifier, looked up once per label: files hold tens of thousands
  // of both.
  std::unordered_map<std::uint32_t, std::vector<Json*>> points;
  // The check keeps operator[] from adding a null "cue_points" to a file that has none. The
  // pointers stay valid because no point is added to or removed from the array while they are in
  // use.
  if (file.contains("cue_points"))
    for (Json& point : file["cue_points"])
      points[point["id"].get<std::uint32_t>()].push_back(&point);
  Json unmatched = Json::array();
  for (const Json& label : file["labels"]) {
    const auto found = points.find(label["id"].get<std::uint32_t>());
    // Labels of a cue point that is not there are still worth seeing.
    if (found == points.end()) {
      unmatched.push_back(label);
      continue;
    }
    const std::string kind = label["kind"];
    // "labl" and "note" have fields of their own and every other kind shares "text". All points
    // with the identifier get the text, and a field that is already filled keeps its first one.
    const char* field = kind == "labl" ? "label" : kind == "note" ? "note" : "text";
    for (Json* point : found->second)
      if (!point->contains(field)) (*point)[field] = label["text"];
  }
  // Only labels without a cue point remain under "labels"; when each found its point, the key goes
  // away.
  if (unmatched.empty())
    file.erase("labels");
  else
    file["labels"] = std::move(unmatched);
}

}  // namespace batch
