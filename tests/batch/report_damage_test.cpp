// The report of damaged and coded files, run as a user runs it: each damage is named once,
// frames are what the samples hold, and the report stays small whatever the file holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "wavefile/wave_builder.h"
#include "wavefile/wave_fixture.h"

namespace testing_support {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::string_literals;

struct DamageCase {
  std::string name;
  std::string image;
  std::optional<std::uint64_t> frames;
  std::vector<std::string> warnings;  // each the start of one warning, in order
};

std::string Mono16(std::size_t frames) {
  return Samples16(std::vector<std::int16_t>(frames, 0));
}

std::vector<std::string> Strings(const Json& list) {
  std::vector<std::string> texts;
  for (const Json& text : list) texts.push_back(text);
  return texts;
}

TEST(ReportDamageTest, EachDamageIsOneWarningAndFramesAreWhatTheSamplesHold) {
  const std::string fmt = FmtContent(1, 8000, 16);
  const std::string whole = RiffImage({{"fmt ", fmt}, {"data", Mono16(4)}});
  // IMA ADPCM as a writer that leaves out "fact" lays it out: 256-byte blocks.
  const std::string adpcm = U16(0x11) + U16(1) + U32(8000) + U32(4055) + U16(256) + U16(4);
  const std::vector<DamageCase> cases = {
      {"a whole file", whole, 4, {}},
      {"data length 0 after a killed edit",
       RiffImage({{"fmt ", fmt}, {"data", Mono16(200), 0}}),
       200,
       {"Der \"data\"-Chunk nennt keine Länge; als Samples gilt alles bis zum Dateiende: 400 "
        "Bytes."}},
      {"a second data chunk",
       RiffImage({{"fmt ", fmt}, {"data", Mono16(4)}, {"data", Mono16(2)}}),
       4,
       {"Ein zweiter \"data\"-Chunk (4 Bytes bei Byte 52) wird übergangen"}},
      {"garbage behind the RIFF length",
       whole + "\xDE\xAD\xBE\xEF" + std::string(12, 'x'),
       4,
       {"16 Bytes ab Byte 52 bilden keinen Chunk und werden nicht gelesen."}},
      {"a chunk behind the RIFF length",
       whole + "LIST" + U32(4) + "INFO",
       4,
       {"Laut RIFF-Kopf endet die Datei bei Byte 52; dahinter stehen noch 12 Bytes."}},
      {"odd data without its pad byte",
       RiffImage({{"fmt ", FmtContent(1, 8000, 8)}, {"data", "abcdefg"}, {"LIST", "INFO"}}),
       7,
       {"Dem \"data\"-Chunk ungerader Länge fehlt das Füllbyte."}},
      {"data cut short",
       RiffImage({{"fmt ", fmt}, {"data", Mono16(4), 1000}}),
       4,
       {"Der \"data\"-Chunk reicht über das Dateiende hinaus: 8 von 1000 Bytes vorhanden."}},
      {"a coding without fact",
       RiffImage({{"fmt ", adpcm}, {"data", std::string(512, '\x11')}}),
       std::nullopt,
       {"Die Samples sind mit dem Format 17 codiert, und ohne \"fact\"-Chunk ist ihre Zahl "
        "nicht bekannt."}},
      {"a coding with fact",
       RiffImage({{"fmt ", adpcm}, {"fact", U32(1010)}, {"data", std::string(512, '\x11')}}),
       1010,
       {}},
      {"fmt too short to be read",
       RiffImage({{"fmt ", fmt.substr(0, 12)}, {"data", Mono16(4)}}),
       std::nullopt,
       {"Der \"fmt \"-Chunk ist mit 12 Bytes zu kurz für ein Format (mindestens 14); die Datei "
        "wird nicht gelesen."}},
  };
  TempFolder folder;
  std::vector<std::string> arguments = {"report"};
  for (std::size_t i = 0; i < cases.size(); ++i)
    arguments.push_back(folder.Put(std::to_string(100 + i) + ".wav", cases[i].image));
  const BatchResult result = RunBatch(arguments);
  const std::vector<Json> files = result.JsonLines();
  ASSERT_EQ(files.size(), cases.size()) << result.err;

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const DamageCase& c = cases[i];
    SCOPED_TRACE(c.name);
    const Json& file = files[i];
    EXPECT_EQ(file.contains("frames"), c.frames.has_value()) << file.dump();
    if (c.frames) {
      EXPECT_EQ(file["frames"], *c.frames);
    }
    const std::vector<std::string> warnings = Strings(file["warnings"]);
    ASSERT_EQ(warnings.size(), c.warnings.size()) << file["warnings"].dump();
    for (std::size_t w = 0; w < warnings.size(); ++w)
      EXPECT_TRUE(warnings[w].starts_with(c.warnings[w])) << warnings[w];
    // A warning goes to the error stream too, with the file's name.
    for (const std::string& warning : warnings)
      EXPECT_NE(result.err.find(arguments[i + 1] + ": Warnung: " + warning), std::string::npos);
  }
  EXPECT_EQ(files.back()["read_error"], -1);
  EXPECT_EQ(result.status, 1);
}

// A recorder that lays out its file for hours and is cut off after seconds leaves zeros
// behind the data: 4 GiB of them are one region, not half a billion empty chunks.
TEST(ReportDamageTest, GibibytesOfZerosBehindTheDataAreOneWarnedRegion) {
  TempFolder folder;
  const std::string head = RiffImage({{"fmt ", FmtContent(2, 48000, 24)}, {"data", "abcdef"}});
  const std::string path = folder.Put("prealloc.wav", head);
  const std::uint64_t size = 4ULL << 30;
  std::filesystem::resize_file(path, size);  // sparse: no disk space taken

  const BatchResult result = RunBatch({"report", path});
  const std::vector<Json> files = result.JsonLines();
  ASSERT_EQ(files.size(), 1u) << result.err;
  EXPECT_LT(result.out.size(), 1000u);
  const Json& file = files[0];
  EXPECT_EQ(file["size"], size);
  EXPECT_EQ(file["frames"], 1);
  ASSERT_EQ(file["chunks"].size(), 2u) << file["chunks"].dump();
  EXPECT_EQ(
      Strings(file["warnings"]),
      std::vector<std::string>{
          std::to_string(size - head.size()) + " Bytes ab Byte " + std::to_string(head.size()) +
          " bilden keinen Chunk (sie beginnen mit Nullen, wie hinter einer abgebrochenen "
          "Aufnahme in einer vorab angelegten Datei) und werden nicht gelesen."});
}

// The layout of a file whose name the program cannot hold is reported all the same: size,
// format, frames, chunks and the layout's warnings are those of the same bytes under a
// plain name.
TEST(ReportDamageTest, AFileTheProgramCannotNameHasItsLayoutReportedAllTheSame) {
  const std::string samples = Mono16(4);
  const std::string image = Rf64Image({{"ds64", Ds64Content(0, samples.size(), 4, {})},
                                       {"fmt ", FmtContent(1, 8000, 16)},
                                       {"data", samples},
                                       {"LIST", "INFO", 100}});
  TempFolder folder;
  const Json plain = RunBatch({"report", folder.Put("plain.wav", image)}).JsonLines().at(0);
  const Json named = RunBatch({"report", folder.Put("a\\b.wav", image)}).JsonLines().at(0);
  ASSERT_EQ(plain["chunks"].size(), 4u) << plain.dump();
  for (const char* key : {"size", "format", "frames", "chunks"})
    EXPECT_EQ(named[key], plain[key]) << key;
  std::vector<std::string> warnings = Strings(plain["warnings"]);
  ASSERT_FALSE(warnings.empty()) << "the cut LIST";
  warnings.push_back(
      "Der Name enthält einen Backslash oder ein Steuerzeichen; das Programm kann ihn nicht "
      "lesen.");
  EXPECT_EQ(Strings(named["warnings"]), warnings);
}

// EBU Tech 3285: a text field ends at its first NUL; a recorder may leave an older text
// behind it.
TEST(ReportDamageTest, BextTextsEndAtTheirFirstNulInJsonAndCsv) {
  std::string bext = BextWithTimeReference("Metacorder Demo #\0\xE0\xFE\xBF"s, 48000);
  bext.replace(256, 15, "Metacorder\0old!"s);
  bext.replace(320, 10, "2026-01-02");
  bext.replace(330, 8, "12:00\0\x01\x02"s);
  bext += "A=PCM,F=48000\r\n\0T=old history"s;
  TempFolder folder;
  const std::string path = folder.Put(
      "meta.wav", RiffImage({{"fmt ", FmtContent(1, 48000, 16)}, {"bext", bext}, {"data", ""}}));

  const Json file = RunBatch({"report", path}).JsonLines().at(0);
  EXPECT_EQ(file["bext"]["description"], "Metacorder Demo #");
  EXPECT_EQ(file["bext"]["originator"], "Metacorder");
  EXPECT_EQ(file["bext"]["origination_date"], "2026-01-02");
  EXPECT_EQ(file["bext"]["origination_time"], "12:00");
  EXPECT_EQ(file["bext"]["coding_history"], "A=PCM,F=48000");

  const std::vector<std::string> rows = RunBatch({"report", "--csv", path}).OutLines();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[1].find(",Metacorder Demo #,Metacorder,2026-01-02,12:00,48000,"),
            std::string::npos)
      << rows[1];
}

// Labels join their cue points by identifier, however many of both a file holds.
TEST(ReportDamageTest, TensOfThousandsOfCuePointsGetTheirLabels) {
  constexpr std::uint32_t kPoints = 20000;
  std::vector<std::string> points;
  std::vector<Chunk> labels;
  for (std::uint32_t id = 1; id <= kPoints; ++id) {
    points.push_back(CueRecord(id, id * 10));
    labels.push_back({"labl", U32(id) + "L" + std::to_string(id) + "\0"s});
    labels.push_back({"note", U32(id) + "N" + std::to_string(id) + "\0"s});
    labels.push_back({"labl", U32(id) + "second label\0"s});
  }
  labels.push_back({"labl", U32(kPoints + 1) + "no point\0"s});
  TempFolder folder;
  const std::string path =
      folder.Put("cues.wav", RiffImage({{"fmt ", FmtContent(1, 8000, 16)},
                                        {"cue ", CueChunkContent(points)},
                                        {"LIST", AdtlListContent(labels)},
                                        {"data", Samples16(std::vector<std::int16_t>(8))}}));
  const Json file = RunBatch({"report", path}).JsonLines().at(0);
  ASSERT_EQ(file["cue_points"].size(), kPoints);
  for (const std::uint32_t id : {1u, 777u, kPoints}) {
    const Json& point = file["cue_points"][id - 1];
    EXPECT_EQ(point["id"], id);
    EXPECT_EQ(point["label"], "L" + std::to_string(id)) << "the first label counts";
    EXPECT_EQ(point["note"], "N" + std::to_string(id));
  }
  ASSERT_EQ(file["labels"].size(), 1u);
  EXPECT_EQ(file["labels"][0]["text"], "no point");
}

}  // namespace
}  // namespace testing_support
