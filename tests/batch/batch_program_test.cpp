// sonivue-batch over a folder tree, as a user runs it: what it prints, what it leaves on
// disk and its exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "batch/batch_files.h"
#include "batch/batch_run.h"
#include "support/small_tmpfs.h"
#include "support/temp_drive.h"
#include "wavefile/wave_fixture.h"

namespace testing_support {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::string_literals;

// Every test gets its own trash, so that replaced files can be found there.
class BatchTest : public ::testing::Test {
 protected:
  // Programs started after this inherit the variable, so it has to be set before a test calls
  // RunBatch. dataHome_ is a member and therefore exists by the time this body runs.
  BatchTest() {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied at once: the setenv below may make the pointer from getenv invalid.
    if (old) oldDataHome_ = old;
    setenv("XDG_DATA_HOME", (dataHome_.path() + "/data").c_str(), 1);
  }
  // The environment belongs to the whole test process, so the value found at the start is put back
  // for the tests that follow.
  ~BatchTest() override {
    if (oldDataHome_)
      setenv("XDG_DATA_HOME", oldDataHome_->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }
  // Below the data home, the desktop trash keeps the replaced files themselves in Trash/files. The
  // name is the plain file name, which holds as long as the test's trash has no other file of that
  // name.
  std::string Trashed(const std::string& name) const {
    return dataHome_.path() + "/data/Trash/files/" + name;
  }

  TempFolder folder;

 private:
  TempFolder dataHome_;
  // Empty if the variable was not set at all, which the destructor must tell apart from a variable
  // set to an empty text.
  std::optional<std::string> oldDataHome_;
};

// Only lines that begin with the path and a colon count. A path quoted further on in another
// file's message is not taken for a message about that file.
std::vector<std::string> LinesNaming(const BatchResult& result, const std::string& path) {
  std::vector<std::string> lines;
  for (const std::string& line : result.ErrLines())
    if (line.starts_with(path + ": ")) lines.push_back(line);
  return lines;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A Broadcast Wave file with two cue points, their label and note, and a title.
struct BroadcastFixture {
  // Must stay above `image`, which is built from it: members are initialised in the order of their
  // declaration. The s suffix on the texts keeps their closing zero byte, which a plain literal
  // would lose when it becomes a string.
  std::vector<Chunk> chunks = {
      {"fmt ", FmtContent(2, 48000, 16)},
      {"bext", BextWithTimeReference("Take 7, Studio B", 96000)},
      {"cue ", CueChunkContent({CueRecord(1, 100), CueRecord(2, 300)})},
      {"LIST", AdtlListContent({{"labl", U32(1) + "Intro\0"s}, {"note", U32(2) + "Ende\0"s}})},
      {"LIST", "INFO" + "INAM"s + U32(6) + "Titel\0"s},
      {"data", Samples16(DistinctSamples(2 * 1000))},
  };
  std::string image = RiffImage(chunks, true);

  // Where each chunk's header starts, as RiffImage lays them out.
  std::vector<std::uint64_t> Offsets() const {
    std::vector<std::uint64_t> offsets;
    // The first chunk follows "RIFF", the length and "WAVE", 12 bytes in all. A "fmt " content of
    // 16 bytes then puts the next header at 12 + 8 + 16 = 36.
    std::uint64_t at = 12;
    for (const Chunk& chunk : chunks) {
      offsets.push_back(at);
      // An odd content is followed by a fill byte that its length does not count, hence the
      // remainder.
      at += 8 + chunk.content.size() + chunk.content.size() % 2;
    }
    return offsets;
  }
};

TEST_F(BatchTest, ReportGivesTheFormatTheChunkChainAndTheDecodedChunks) {
  const BroadcastFixture fixture;
  const std::string path = folder.Put("take7.wav", fixture.image);

  const BatchResult result = RunBatch({"report", path});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::vector<Json> files = result.JsonLines();
  ASSERT_EQ(files.size(), 1u);
  const Json& file = files[0];
  EXPECT_EQ(file["path"], path);
  EXPECT_EQ(file["size"], fixture.image.size());
  EXPECT_EQ(file["format"],
            Json::parse(R"({"tag":1,"channels":2,"rate":48000,"bytes_per_second":192000,
                            "block_align":4,"bits":16,"valid_bits":16})"));
  // 2 * 1000 samples in two channels are 1000 frames; at 4 bytes a frame, 48000 of them make the
  // 192000 bytes per second above.
  EXPECT_EQ(file["frames"], 1000);
  EXPECT_DOUBLE_EQ(file["duration"].get<double>(), 1000.0 / 48000);

  // Has to be an ASSERT: the loop below indexes the reported chunks by the fixture's count.
  ASSERT_EQ(file["chunks"].size(), fixture.chunks.size());
  for (std::size_t i = 0; i < fixture.chunks.size(); ++i) {
    SCOPED_TRACE(fixture.chunks[i].id);
    EXPECT_EQ(file["chunks"][i]["id"], fixture.chunks[i].id);
    EXPECT_EQ(file["chunks"][i]["offset"], fixture.Offsets()[i]);
    EXPECT_EQ(file["chunks"][i]["length"], fixture.chunks[i].content.size());
  }

  EXPECT_EQ(file["bext"]["description"], "Take 7, Studio B");
  EXPECT_EQ(file["bext"]["time_reference"], 96000);
  EXPECT_EQ(file["bext"]["version"], 1);
  ASSERT_EQ(file["cue_points"].size(), 2u);
  EXPECT_EQ(file["cue_points"][0]["id"], 1);
  EXPECT_EQ(file["cue_points"][0]["sample_offset"], 100);
  EXPECT_EQ(file["cue_points"][0]["label"], "Intro");
  EXPECT_EQ(file["cue_points"][1]["sample_offset"], 300);
  EXPECT_EQ(file["cue_points"][1]["note"], "Ende");
  // Cue point 2 has only a note in the LIST chunk. A label that is missing must be left out of the
  // object, not given as an empty text.
  EXPECT_FALSE(file["cue_points"][1].contains("label"));
  EXPECT_EQ(file["info"]["INAM"], "Titel");
  EXPECT_EQ(file["warnings"], Json::array());
}

TEST_F(BatchTest, ReportWalksFoldersInFileOrderAndGivesCsvRows) {
  // Put in before a.wav, so that the expected order can't come from the order in which the files
  // were made.
  folder.Put("b.wav", DistinctFile(1, 10));
  folder.Put("a.wav", RiffImage({{"fmt ", FmtContent(2, 44100, 16)},
                                 {"bext", BextWithTimeReference("Chor, \"live\"", 0)},
                                 {"data", Samples16(DistinctSamples(8))}}));
  // The extension in capitals still counts as a wave file, while the hidden file, the _OLD backup
  // and the text file below must appear in neither report.
  folder.Put("sub/c.WAV", DistinctFile(2, 5));
  folder.Put("sub/.hidden.wav", DistinctFile(2, 5));
  folder.Put("sub/c_OLD.wav", DistinctFile(2, 5));
  folder.Put("notes.txt", "no wave");

  const BatchResult flat = RunBatch({"report", folder.path()});
  std::vector<std::string> paths;
  for (const Json& file : flat.JsonLines()) paths.push_back(file["path"]);
  // Without -r the folder "sub" is not entered, so c.WAV is missing here and turns up only in the
  // second run.
  EXPECT_EQ(paths, (std::vector<std::string>{folder / "a.wav", folder / "b.wav"}));

  const BatchResult deep = RunBatch({"report", "-r", "--csv", folder.path()});
  EXPECT_EQ(deep.status, 0) << deep.err;
  const std::vector<std::string> rows = deep.OutLines();
  // The heading and one row each for a.wav, b.wav and sub/c.WAV.
  ASSERT_EQ(rows.size(), 4u) << deep.out;
  EXPECT_TRUE(
      rows[0].starts_with("path,size,format_tag,channels,rate,bits,valid_bits,"
                          "block_align,frames,duration,chunks,bext_description,"))
      << rows[0];
  // The size is 44 bytes of headers and format, 8 + 602 for bext and 16 for eight samples: 670.
  // Four frames at 44100 Hz last 0.0000907 s, rounded to 0.000091. The id "fmt " ends in a blank,
  // so two blanks stand before "bext", and quotes inside a CSV field are doubled.
  EXPECT_TRUE(rows[1].starts_with(folder / "a.wav," + std::to_string(44 + 8 + 602 + 16) +
                                  ",1,2,44100,16,16,4,4,0.000091,fmt  bext data,"
                                  "\"Chor, \"\"live\"\"\","))
      << rows[1];
  EXPECT_TRUE(rows[2].starts_with(folder / "b.wav,")) << rows[2];
  EXPECT_TRUE(rows[3].starts_with(folder / "sub/c.WAV,")) << rows[3];
}

// Texts from files that a spreadsheet would run as a formula, and the cell that shows each
// as text; numbers of the report stay numbers in either style.
TEST_F(BatchTest, CsvCellsThatLookLikeFormulasAreTextInBothStyles) {
  struct Cell {
    std::string description;
    std::string plain;   // the cell with --csv
    std::string german;  // with --csv-de
  };
  const std::vector<Cell> cells = {
      {"=cmd|' /C calc'!A0", "\"'=cmd|' /C calc'!A0\"", "\"'=cmd|' /C calc'!A0\""},
      {"+49 30 1234", "\"'+49 30 1234\"", "\"'+49 30 1234\""},
      {"-3 dB", "\"'-3 dB\"", "\"'-3 dB\""},
      {"@SUM(A1:A9)", "\"'@SUM(A1:A9)\"", "\"'@SUM(A1:A9)\""},
      {"\t=1+1", "\"'\t=1+1\"", "\"'\t=1+1\""},
      {"\r=1+1", "\"'\r=1+1\"", "\"'\r=1+1\""},
      {"Take 1 = gut", "Take 1 = gut", "Take 1 = gut"},
      {"Chor; live, 2", "\"Chor; live, 2\"", "\"Chor; live, 2\""},
      {"Chor, live", "\"Chor, live\"", "Chor, live"},
  };
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < cells.size(); ++i)
    paths.push_back(folder.Put("t" + std::to_string(i) + ".wav",
                               RiffImage({{"fmt ", FmtContent(2, 44100, 16)},
                                          {"bext", BextWithTimeReference(cells[i].description, 7)},
                                          {"data", Samples16(DistinctSamples(8))}})));
  struct Style {
    std::string option;
    std::string bom;
    std::string separator;
    std::string duration;
  };
  for (const Style& style :
       {Style{"--csv", "", ",", "0.000091"}, Style{"--csv-de", "\xEF\xBB\xBF", ";", "0,000091"}}) {
    SCOPED_TRACE(style.option);
    const BatchResult result = RunBatch({"report", style.option, folder.path()});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string& sep = style.separator;
    EXPECT_TRUE(
        result.out.starts_with(style.bom + "path" + sep + "size" + sep + "format_tag" + sep))
        << result.out;
    EXPECT_TRUE(result.out.find("\xEF\xBB\xBF", style.bom.size()) == std::string::npos);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      SCOPED_TRACE(cells[i].description);
      const std::string cell = style.option == "--csv" ? cells[i].plain : cells[i].german;
      const std::string size = std::to_string(44 + 8 + 602 + 16);
      const std::string row = "\r\n" + paths[i] + sep + size + sep + "1" + sep + "2" + sep +
                              "44100" + sep + "16" + sep + "16" + sep + "4" + sep + "4" + sep +
                              style.duration + sep + "fmt  bext data" + sep + cell + sep;
      EXPECT_TRUE(Contains(result.out, row)) << result.out;
      // The time reference, a number, is written as one.
      EXPECT_TRUE(Contains(result.out.substr(result.out.find(row)), sep + "7" + sep));
    }
  }
}

TEST_F(BatchTest, ReportOfAFolderOfManyFilesKeepsFileOrderInBothStreams) {
  // More files than are read at one time, every hundredth one damaged.
  std::vector<std::string> paths;
  std::vector<std::string> damaged;
  for (int i = 0; i < 1100; ++i) {
    char name[16];
    // Four digits with leading zeros make the order of the names the order of the numbers, so
    // `paths` is already sorted as the report should be.
    std::snprintf(name, sizeof name, "f%04d.wav", i);
    const bool bad = i % 100 == 7;
    // The frame count repeats 4, 5, 6, 7, 8 with the file's number, so that a result given under a
    // neighbour's name is noticed.
    paths.push_back(folder.Put(name, bad ? DamagedFile() : DistinctFile(1, 4 + i % 5)));
    if (bad) damaged.push_back(paths.back());
  }

  const BatchResult result = RunBatch({"report", folder.path()});
  EXPECT_EQ(result.status, 1);
  std::vector<std::string> reported;
  for (const Json& file : result.JsonLines()) {
    reported.push_back(file["path"]);
    if (file.contains("frames")) {
      // The path was added just before, so size() - 1 is the number of this file: f0013.wav is
      // entry 13 and must have 4 + 3 = 7 frames.
      EXPECT_EQ(file["frames"], 4 + (reported.size() - 1) % 5);
    }
  }
  // Damaged files are in `paths` too: each must have its own JSON line, in its place.
  EXPECT_EQ(reported, paths);
  std::vector<std::string> warned;
  for (const std::string& line : result.ErrLines()) {
    const std::string path = line.substr(0, line.find(": "));
    // A file may have several warnings, so lines in a row with the same path count once. Were the
    // lines of two files mixed, a path would come up again and the comparison below would fail.
    if (warned.empty() || warned.back() != path) warned.push_back(path);
  }
  EXPECT_EQ(warned, damaged);
}

TEST_F(BatchTest, ReportOfADamagedFileGivesWhatCouldBeReadAndItsWarnings) {
  const std::string good = folder.Put("a.wav", DistinctFile(2, 100));
  // A LIST that says it is longer than what is left of the file, as an interrupted copy
  // leaves it.
  const std::string cut =
      folder.Put("b.wav", RiffImage({{"fmt ", FmtContent(1, 8000, 16)},
                                     {"data", Samples16(DistinctSamples(50))},
                                     {"LIST", "INFOINAM" + U32(6) + "Titel\0"s, 400}}));
  const std::string junk = folder.Put("c.wav", "this is no wave file at all");
  const std::string empty = folder.Put("d.wav", "");

  // Four files in one run: a good one, one cut off in its last chunk, one without a RIFF header
  // and one of no bytes. None of them may keep the others from being reported.
  const BatchResult result = RunBatch({"report", folder.path()});
  EXPECT_EQ(result.status, 1);
  const std::vector<Json> files = result.JsonLines();
  ASSERT_EQ(files.size(), 4u) << result.out;
  EXPECT_EQ(files[0]["frames"], 100);
  EXPECT_EQ(files[0]["warnings"], Json::array());
  EXPECT_TRUE(LinesNaming(result, good).empty());

  EXPECT_EQ(files[1]["frames"], 50);
  EXPECT_EQ(files[1]["chunks"][2]["length"], 400);
  // "length" is what the chunk header claims, "present" what the file holds: "INFO", "INAM", a
  // 4-byte length and 6 bytes of text make 18. The title lies wholly within these, so it is still
  // decoded below.
  EXPECT_EQ(files[1]["chunks"][2]["present"], 18);
  ASSERT_EQ(files[1]["warnings"].size(), 1u);
  EXPECT_TRUE(Contains(files[1]["warnings"][0], "\"LIST\"-Chunk reicht über das Dateiende"));
  EXPECT_EQ(files[1]["info"]["INAM"], "Titel");

  for (const Json& damaged : {files[2], files[3]}) {
    SCOPED_TRACE(damaged.dump());
    // Where no format could be read the key is missing altogether, but the file keeps its line and
    // says why in its warnings.
    EXPECT_FALSE(damaged.contains("format"));
    EXPECT_FALSE(damaged["warnings"].empty());
  }
  for (const std::string& path : {cut, junk, empty})
    EXPECT_FALSE(LinesNaming(result, path).empty());
  // The three counts together must be all of the error output, so there is no line that names no
  // file or names the good one.
  EXPECT_EQ(LinesNaming(result, cut).size() + LinesNaming(result, junk).size() +
                LinesNaming(result, empty).size(),
            result.ErrLines().size())
      << result.err;
}

// An edit cut short leaves its file half-written (lengths unset, or nothing at all) beside
// the whole backup: the report says where the whole file is, for those files only.
TEST_F(BatchTest, ReportSaysWhereTheWholeFileIsWhenAnEditWasCutShort) {
  const std::string whole = DistinctFile(1, 400);
  const std::string half = RiffImage({{"fmt ", FmtContent(1, 1000, 16)}, {"data", ""}}) +
                           DataChunkOf(whole).substr(0, 300);
  struct Case {
    const char* name;
    std::string file;
    std::string backup;
    bool told;
  };
  const std::vector<Case> cases = {
      {"a", half, whole, true},
      {"b", "", whole, true},
      {"c", whole, whole, false},
      {"d", half, half, false},
  };
  for (const Case& c : cases) {
    folder.Put(std::string(c.name) + ".wav", c.file);
    folder.Put(std::string(c.name) + "_OLD.wav", c.backup);
  }
  const BatchResult result = RunBatch({"report", folder.path()});
  const std::vector<Json> files = result.JsonLines();
  ASSERT_EQ(files.size(), cases.size()) << result.out;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].name);
    const std::string note = "Die Datei ist unvollständig, die ganze Datei liegt in  \"" +
                             folder / (std::string(cases[k].name) + "_OLD.wav") + "\".";
    const Json& warnings = files[k]["warnings"];
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), note), cases[k].told ? 1 : 0)
        << warnings.dump();
  }
}

// What each edit leaves beside a good file "x.wav" of three channels.
struct EditCase {
  // Only the command and its own options; the loop adds --jobs and the folder.
  std::vector<std::string> arguments;
  std::vector<std::string> outputs;
};

TEST_F(BatchTest, EveryEditGoesOnPastADamagedFileAndSaysWhichOneFailed) {
  // Three channels let one input serve for all edits: extract has three files to write, and the
  // loud middle third, frames 1000 to 1999, leaves strip something to cut at both ends.
  const std::vector<EditCase> cases = {
      {{"strip"}, {"a_OLD.wav", "c_OLD.wav"}},
      {{"split", "--at", "100"}, {"a_1.wav", "a_2.wav", "c_1.wav", "c_2.wav"}},
      {{"extract"}, {"a1.wav", "a2.wav", "a3.wav", "c1.wav", "c2.wav", "c3.wav"}},
  };
  for (const EditCase& edit : cases) {
    SCOPED_TRACE(edit.arguments[0]);
    // A new folder for each edit, as the files one edit leaves would otherwise be inputs of the
    // next.
    TempFolder tree;
    const std::string a = tree.Put("a.wav", QuietEndsFile(3, 3000));
    const std::string b = tree.Put("b.wav", DamagedFile());
    const std::string c = tree.Put("c.wav", QuietEndsFile(3, 3000));
    std::vector<std::string> arguments = edit.arguments;
    arguments.insert(arguments.end(), {"--jobs", "2", tree.path()});

    const BatchResult result = RunBatch(arguments);
    EXPECT_EQ(result.status, 1);
    for (const std::string& output : edit.outputs)
      EXPECT_TRUE(NativeExists(tree / output)) << output;
    EXPECT_EQ(ReadNative(b), DamagedFile());
    EXPECT_FALSE(LinesNaming(result, b).empty()) << result.err;
    // With the check above: b.wav has at least one message, and the error output has no line about
    // anything else.
    EXPECT_EQ(LinesNaming(result, b).size(), result.ErrLines().size()) << result.err;
    const std::vector<std::string> out = result.OutLines();
    ASSERT_FALSE(out.empty());
    // Compares the summary only up to its bracket, so what stands inside is left open. The blank
    // before the bracket belongs to the expected text.
    EXPECT_EQ(out.back().substr(0, out.back().find('(')),
              "Fertig: 2 bearbeitet, 1 fehlgeschlagen, 0 übersprungen ");
    EXPECT_TRUE(Contains(result.out, "FEHLER: " + b)) << result.out;
  }
}

TEST_F(BatchTest, StripCutsTheQuietEndsAndKeepsTheOriginalAsBackup) {
  // Silent but for samples 30,000 to 59,999: the walk back from the first loud sample keeps
  // one quiet sample before it, and the tail is cut after the last loud one.
  std::vector<std::int16_t> samples(100000, 0);
  for (std::size_t i = 30000; i < 60000; ++i) samples[i] = 1000;
  const std::string original = PcmFile(1, samples);
  const std::string path = folder.Put("take.wav", original);

  const BatchResult result = RunBatch({"strip", path});
  EXPECT_EQ(result.status, 0) << result.err;
  // Samples 29,999 to 59,999 stay: 30,001 of them at 2 bytes each.
  EXPECT_EQ(DataChunkOf(ReadNative(path)).size(), 2u * 30001);
  EXPECT_EQ(ReadNative(folder / "take_OLD.wav"), original);
}

// The stripped file is open to the same people as before: its mode, group and owner stay
// those of the file it replaces, not those of whoever ran the edit.
TEST_F(BatchTest, StripKeepsTheModeGroupAndOwnerOfTheFile) {
  const std::string path = folder.Put("take.wav", QuietEndsFile(2, 10000));
  constexpr uid_t kOwner = 4321;
  constexpr gid_t kGroup = 5432;
  ASSERT_EQ(chmod(path.c_str(), 0664), 0);
  if (chown(path.c_str(), kOwner, kGroup) != 0)
    GTEST_SKIP() << "files cannot be given away here: " << std::strerror(errno);

  const BatchResult result = RunBatch({"strip", path});
  ASSERT_EQ(result.status, 0) << result.err;
  ASSERT_TRUE(NativeExists(folder / "take_OLD.wav"));
  struct stat st;
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(st.st_gid, kGroup);
  EXPECT_EQ(st.st_uid, kOwner);
}

// A second strip finds the backup of the first: it holds the original, and only --replace
// lets it go (to the trash) for the once-stripped file to become the backup.
TEST_F(BatchTest, ASecondStripKeepsTheOriginalBackupUnlessToldToReplaceIt) {
  const std::string original = QuietEndsFile(1, 30000);
  const std::string path = folder.Put("take.wav", original);
  ASSERT_EQ(RunBatch({"strip", path}).status, 0);
  const std::string once = ReadNative(path);
  ASSERT_NE(once, original);

  const BatchResult refused = RunBatch({"strip", path});
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(Contains(refused.out, "FEHLER: " + path)) << refused.out;
  const std::vector<std::string> lines = LinesNaming(refused, path);
  ASSERT_EQ(lines.size(), 1u) << refused.err;
  EXPECT_TRUE(Contains(lines[0], "\"" + folder / "take_OLD.wav" + "\"")) << lines[0];
  EXPECT_EQ(ReadNative(folder / "take_OLD.wav"), original);
  EXPECT_EQ(ReadNative(path), once);
  EXPECT_FALSE(NativeExists(Trashed("take_OLD.wav")));

  // A stripped file has nothing more to cut: even --replace leaves both files alone.
  const BatchResult again = RunBatch({"strip", "--replace", path});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(ReadNative(folder / "take_OLD.wav"), original);
  EXPECT_EQ(ReadNative(path), once);
  EXPECT_FALSE(NativeExists(Trashed("take_OLD.wav")));

  // A new take under the name: with --replace the old backup goes to the trash.
  const std::string newer = QuietEndsFile(2, 30000);
  folder.Put("take.wav", newer);
  const BatchResult replaced = RunBatch({"strip", "--replace", path});
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(ReadNative(Trashed("take_OLD.wav")), original);
  EXPECT_EQ(ReadNative(folder / "take_OLD.wav"), newer);
}

// Takes without a quiet lead-in or tail, and silent ones, stay byte for byte, without a
// backup; the run says so and counts them as passed over, not failed.
TEST_F(BatchTest, StripLeavesFilesWithNothingToCutOrOnlySilenceAsTheyAre) {
  const std::string loud = DistinctFile(2, 3000);
  const std::string silent = PcmFile(1, std::vector<std::int16_t>(6000, 0));
  const std::string loudPath = folder.Put("loud.wav", loud);
  const std::string silentPath = folder.Put("silent.wav", silent);

  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"strip", folder.path()},
        std::vector<std::string>{"strip", "--replace", folder.path()}}) {
    SCOPED_TRACE(arguments.size());
    const BatchResult result = RunBatch(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadNative(loudPath), loud);
    EXPECT_EQ(ReadNative(silentPath), silent);
    EXPECT_FALSE(NativeExists(folder / "loud_OLD.wav"));
    EXPECT_FALSE(NativeExists(folder / "silent_OLD.wav"));
    const std::vector<std::string> loudLines = LinesNaming(result, loudPath);
    ASSERT_EQ(loudLines.size(), 1u) << result.err;
    EXPECT_TRUE(Contains(loudLines[0], "nichts abzuschneiden")) << loudLines[0];
    const std::vector<std::string> silentLines = LinesNaming(result, silentPath);
    ASSERT_EQ(silentLines.size(), 1u) << result.err;
    EXPECT_TRUE(Contains(silentLines[0], "nur Stille")) << silentLines[0];
    EXPECT_TRUE(result.OutLines().back().starts_with(
        "Fertig: 0 bearbeitet, 0 fehlgeschlagen, 2 übersprungen"))
        << result.out;
  }
}

TEST_F(BatchTest, SplitCutsAtAFrameOrATime) {
  const std::string original = DistinctFile(2, 1000, 1000);
  const std::vector<std::vector<std::string>> positions = {
      {"--at", "250"}, {"--at=0.25s"}, {"--at", "00:00.25"}, {"--at=00:00:00.25", "--jobs=2"}};
  for (const std::vector<std::string>& at : positions) {
    SCOPED_TRACE(::testing::PrintToString(at));
    TempFolder tree;
    const std::string path = tree.Put("take.wav", original);
    std::vector<std::string> arguments = {"split"};
    arguments.insert(arguments.end(), at.begin(), at.end());
    arguments.push_back(path);
    const BatchResult result = RunBatch(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(
        SameBytes(DataChunkOf(ReadNative(tree / "take_1.wav")), FramesOf(original, 2, 0, 250)));
    EXPECT_TRUE(
        SameBytes(DataChunkOf(ReadNative(tree / "take_2.wav")), FramesOf(original, 2, 250, 750)));
    EXPECT_EQ(ReadNative(path), original);
  }
}

TEST_F(BatchTest, SplitAtTheStartOrBehindTheEndOfAFileFailsWithTheEnginesMessage) {
  const std::string path = folder.Put("take.wav", DistinctFile(1, 100, 1000));
  for (const std::string at : {"0", "0s", "100", "0.1s", "99999999999"}) {
    SCOPED_TRACE(at);
    const BatchResult result = RunBatch({"split", "--at", at, path});
    EXPECT_EQ(result.status, 1);
    ASSERT_EQ(LinesNaming(result, path).size(), 1u) << result.err;
    EXPECT_FALSE(NativeExists(folder / "take_1.wav"));
    EXPECT_FALSE(NativeExists(folder / "take_2.wav"));
  }
}

TEST_F(BatchTest, AnExistingOutputIsReplacedOnlyWithReplace) {
  const std::string original = DistinctFile(2, 100, 1000);
  const std::string path = folder.Put("take.wav", original);
  // The first part of an earlier split at frame 30.
  const std::string older = PcmFile(2, DistinctSamples(2 * 30), 1000);
  folder.Put("take_1.wav", older);

  const BatchResult refused = RunBatch({"split", "--at", "40", path});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(ReadNative(folder / "take_1.wav"), older);
  EXPECT_FALSE(NativeExists(folder / "take_2.wav"));
  const std::vector<std::string> lines = LinesNaming(refused, path);
  ASSERT_EQ(lines.size(), 1u) << refused.err;
  // The file is named as on the command line's system, not as the window shows it.
  EXPECT_TRUE(Contains(lines[0], "Frage: Dateien ersetzen: Diese Datei gibt es schon: | " +
                                     folder / "take_1.wav" + " | "))
      << lines[0];
  EXPECT_TRUE(Contains(lines[0], "(beantwortet mit: Nein)")) << lines[0];

  const BatchResult replaced = RunBatch({"split", "--replace", "--at", "40", path});
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_TRUE(
      SameBytes(DataChunkOf(ReadNative(folder / "take_1.wav")), FramesOf(original, 2, 0, 40)));
  EXPECT_EQ(ReadNative(Trashed("take_1.wav")), older);
}

// Links planted at the outputs' names that lead nowhere, into another folder: they take
// the names and are no earlier outputs, so the edit stops, with or without --replace, and
// they stay as they are. Nothing is ever written where they led.
TEST_F(BatchTest, LinksAtTheOutputsNamesAreNeverWrittenThrough) {
  const TempFolder outside;
  struct Case {
    std::vector<std::string> command;
    std::vector<std::string> outputs;
  };
  const std::vector<Case> cases = {
      {{"split", "--at", "40"}, {"x_1.wav", "x_2.wav"}},
      {{"extract"}, {"x1.wav"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command[0]);
    const std::string path = folder.Put("x.wav", DistinctFile(2, 100));
    for (const std::string& name : c.outputs) {
      std::filesystem::remove(folder / name);
      std::filesystem::create_symlink(outside / name, folder / name);
    }
    for (const bool replace : {false, true}) {
      SCOPED_TRACE(replace ? "--replace" : "without --replace");
      std::vector<std::string> arguments = c.command;
      if (replace) arguments.insert(arguments.begin() + 1, "--replace");
      arguments.push_back(path);
      const BatchResult result = RunBatch(arguments);
      EXPECT_EQ(result.status, 1) << result.err;
      EXPECT_TRUE(std::filesystem::is_empty(outside.path())) << "written where a link led";
      const std::vector<std::string> lines = LinesNaming(result, path);
      ASSERT_FALSE(lines.empty()) << result.err;
      EXPECT_TRUE(Contains(lines[0], folder / c.outputs[0] + "\" ist keine frühere Ausgabe"))
          << lines[0];
      for (const std::string& name : c.outputs) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(std::filesystem::is_symlink(folder / name));
      }
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
      std::filesystem::remove(entry.path());
  }
}

// A replaced file on another volume (here a RAM disk) goes to that volume's own trash,
// never into the home trash of whoever runs the program.
TEST_F(BatchTest, AReplacedFileOnAnotherVolumeStaysOnIt) {
  const std::string stick = folder / "stick";
  std::filesystem::create_directory(stick);
  testing_support::SmallTmpfs volume(1024 * 1024, stick);
  REQUIRE_TMPFS(volume);
  const std::string path = stick + "/x.wav";
  WriteNative(path, DistinctFile(2, 100));
  ASSERT_EQ(RunBatch({"split", "--at", "40", path}).status, 0);
  const std::string earlierPart = ReadNative(stick + "/x_1.wav");

  const BatchResult result = RunBatch({"split", "--replace", "--at", "40", path});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::string volumeTrash = stick + "/.Trash-" + std::to_string(geteuid());
  EXPECT_EQ(ReadNative(volumeTrash + "/files/x_1.wav"), earlierPart);
  EXPECT_TRUE(Contains(ReadNative(volumeTrash + "/info/x_1.wav.trashinfo"), "\nPath=x_1.wav\n"));
  EXPECT_FALSE(NativeExists(Trashed("x_1.wav")));
}

// Channel 1 of "t1.wav" is "t11.wav": a take of that name in the folder is worked on as a
// file of its own and never replaced, with or without --replace; the extraction of t1.wav
// stops, naming both. An earlier channel of t1.wav is left out of the run and replaced.
TEST_F(BatchTest, ATakeNamedLikeAChannelIsNeverTakenForOne) {
  const std::string source = DistinctFile(3, 200);
  const std::string path = folder.Put("t1.wav", source);
  const std::string take = PcmFile(1, std::vector<std::int16_t>(200, 5), 1000);
  const std::string real = folder.Put("t11.wav", take);
  std::string channel2;
  for (std::size_t frame = 0; frame < 200; ++frame)
    channel2 += DataChunkOf(source).substr(frame * 6 + 2, 2);
  const std::string earlier = RiffImage({{"fmt ", FmtContent(1, 1000, 16)}, {"data", channel2}});
  const std::string written = folder.Put("t12.wav", earlier);

  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace);
    std::vector<std::string> arguments = {"extract", folder.path()};
    if (replace) arguments.insert(arguments.begin() + 1, "--replace");
    const BatchResult result = RunBatch(arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(Contains(result.out, "FEHLER: " + path)) << result.out;
    const std::vector<std::string> lines = LinesNaming(result, path);
    ASSERT_EQ(lines.size(), 1u) << result.err;
    EXPECT_TRUE(Contains(
        lines[0], "\"" + real + "\" ist keine frühere Ausgabe (Kanal 1) von \"" + path + "\""))
        << lines[0];
    // The take is a mono file of the run, passed over as such; the earlier channel is the
    // extraction's, and left out.
    const std::vector<std::string> takeLines = LinesNaming(result, real);
    ASSERT_EQ(takeLines.size(), 1u) << result.err;
    EXPECT_TRUE(Contains(takeLines[0], "nur einen Kanal")) << takeLines[0];
    const std::vector<std::string> earlierLines = LinesNaming(result, written);
    ASSERT_EQ(earlierLines.size(), 1u) << result.err;
    EXPECT_TRUE(Contains(earlierLines[0], "diese Datei schreibt die Bearbeitung von " + path))
        << earlierLines[0];
    EXPECT_EQ(ReadNative(real), take);
    EXPECT_EQ(ReadNative(written), earlier);
    EXPECT_FALSE(NativeExists(folder / "t13.wav"));
    EXPECT_FALSE(NativeExists(Trashed("t11.wav")));
  }

  // The take renamed, the extraction runs: the earlier channel goes to the trash.
  std::filesystem::rename(real, folder / "other take.wav");
  const BatchResult result = RunBatch({"extract", "--replace", folder.path()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadNative(Trashed("t12.wav")), earlier);
  EXPECT_TRUE(SameBytes(DataChunkOf(ReadNative(written)), channel2));
}

// On a volume that fills up, a split whose second part does not fit and an extraction
// whose channels do not all fit fail, and leave nothing of theirs behind: a second run finds
// the folder as the first did.
TEST_F(BatchTest, EditsThatFillTheDiskLeaveNoOutputsBehind) {
  const std::string volume = folder / "vol";
  std::filesystem::create_directory(volume);
  testing_support::SmallTmpfs fs(64 * 4096, volume);
  REQUIRE_TMPFS(fs);
  // 160,000 bytes of samples on a volume of 64 pages: the source and a part of a quarter of
  // it fit, the other three quarters do not. Then 64,000 bytes of four channels and a
  // filler leave 10 pages: two channels of 4 pages fit, the third does not.
  const std::string take = DistinctFile(2, 40000);
  const std::string path = volume + "/take.wav";
  WriteNative(path, take);
  const std::string multi = DistinctFile(4, 8000);
  const std::string multiPath = volume + "/multi.wav";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"split", "--at", "10000", path},
        std::vector<std::string>{"extract", multiPath}}) {
    SCOPED_TRACE(arguments[0]);
    const std::string source = arguments[0] == "split" ? path : multiPath;
    if (arguments[0] == "extract") {
      std::filesystem::remove(path);
      WriteNative(multiPath, multi);
      WriteNative(volume + "/filler", std::string(38 * 4096, 'f'));
      ASSERT_EQ(ReadNative(volume + "/filler").size(), 38u * 4096);
    }
    const std::vector<std::string> before = NamesIn(volume);
    for (int run = 0; run < 2; ++run) {
      const BatchResult result = RunBatch(arguments);
      EXPECT_EQ(result.status, 1);
      EXPECT_TRUE(Contains(result.out, "FEHLER: " + source)) << result.out;
      EXPECT_FALSE(LinesNaming(result, source).empty()) << result.err;
      EXPECT_EQ(NamesIn(volume), before);
    }
  }
}

// A recorder or a copy still writing the file (here: this test, holding it open for
// writing): no edit touches it, each says why, and the file stays as it is.
TEST_F(BatchTest, AFileThatAnotherProgramStillWritesIsNotEdited) {
  const std::string take = QuietEndsFile(2, 30000);
  const std::string path = folder.Put("take.wav", take);
  const int writer = open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(writer, 0);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"strip", "--replace", path},
        std::vector<std::string>{"split", "--replace", "--at", "100", path},
        std::vector<std::string>{"extract", "--replace", path}}) {
    SCOPED_TRACE(arguments[0]);
    const BatchResult result = RunBatch(arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(Contains(result.out, "FEHLER: " + path)) << result.out;
    const std::vector<std::string> lines = LinesNaming(result, path);
    ASSERT_EQ(lines.size(), 1u) << result.err;
    EXPECT_TRUE(Contains(lines[0], "wird gerade von einem anderen Programm geschrieben"))
        << lines[0];
    EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"take.wav"});
    EXPECT_EQ(ReadNative(path), take);
  }
  close(writer);
  // Once the writer is done, the file is edited as any other.
  EXPECT_EQ(RunBatch({"strip", path}).status, 0);
  EXPECT_EQ(ReadNative(folder / "take_OLD.wav"), take);
}

TEST_F(BatchTest, ExtractWritesEveryChannelAndPassesOverMonoFiles) {
  const std::string original = DistinctFile(3, 500);
  const std::string path = folder.Put("multi.wav", original);
  const std::string mono = folder.Put("mono.wav", DistinctFile(1, 500));

  const BatchResult result = RunBatch({"extract", folder.path()});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::string samples = DataChunkOf(original);
  for (int channel = 1; channel <= 3; ++channel) {
    SCOPED_TRACE(channel);
    std::string expected;
    for (std::size_t frame = 0; frame < 500; ++frame)
      expected += samples.substr(frame * 6 + (channel - 1) * 2, 2);
    EXPECT_TRUE(SameBytes(
        DataChunkOf(ReadNative(folder / ("multi" + std::to_string(channel) + ".wav"))), expected));
  }
  EXPECT_FALSE(NativeExists(folder / "mono1.wav"));
  // A file passed over gets its one line of explanation but is no failure, as the status of 0
  // above shows.
  EXPECT_EQ(LinesNaming(result, mono).size(), 1u) << result.err;
  EXPECT_TRUE(Contains(result.out, "übersprungen: " + mono)) << result.out;
  EXPECT_TRUE(result.OutLines().back().starts_with(
      "Fertig: 1 bearbeitet, 0 fehlgeschlagen, 1 übersprungen"))
      << result.out;
}

TEST_F(BatchTest, RecursiveRunsWithSeveralJobsReachEveryFileOnce) {
  std::vector<std::string> paths;
  for (const std::string name : {"a.wav", "x/b.wav", "x/y/c.wav", "x/y/z/d.wav", "e.wav"})
    paths.push_back(folder.Put(name, DistinctFile(2, 300)));

  // Only a.wav and e.wav lie directly in the folder. Their four parts stay there and are found by
  // the recursive run below.
  const BatchResult flat = RunBatch({"split", "--at", "10", folder.path()});
  EXPECT_EQ(flat.status, 0) << flat.err;
  EXPECT_TRUE(NativeExists(folder / "a_1.wav"));
  EXPECT_FALSE(NativeExists(folder / "x/b_1.wav"));

  // The folder and one of its files named again, and a link to another: each file once.
  std::filesystem::create_symlink("../a.wav", folder / "x/alias.wav");
  const BatchResult deep =
      RunBatch({"split", "-r", "--jobs", "3", "--at", "20", "--replace", folder.path(), paths[2]});
  EXPECT_EQ(deep.status, 0) << deep.err;
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const std::string base = path.substr(0, path.size() - 4);
    // 20 frames of 4 bytes. The first run cut at frame 10, so a part it left in place would have
    // only 40 bytes and be noticed here.
    EXPECT_EQ(DataChunkOf(ReadNative(base + "_1.wav")).size(), 20u * 4);
    EXPECT_TRUE(Contains(deep.out, "fertig: " + path)) << deep.out;
  }
  // The parts the first run wrote are files of the folder now: the parts of this run
  // replace them, and they are not split themselves.
  EXPECT_FALSE(NativeExists(folder / "a_1_1.wav"));
  // The link leads to a.wav, which is already in the run under its own name, so no parts may
  // appear under the link's name.
  EXPECT_FALSE(NativeExists(folder / "x/alias_1.wav"));
  for (const std::string part : {"a_1.wav", "a_2.wav", "e_1.wav", "e_2.wav"}) {
    EXPECT_TRUE(Contains(deep.out, "übersprungen: " + folder / part)) << deep.out;
    EXPECT_EQ(LinesNaming(deep, folder / part).size(), 1u) << deep.err;
  }
  // Five originals are split and the four parts of the first run passed over. The link and the
  // file named twice are in neither number.
  EXPECT_TRUE(
      deep.OutLines().back().starts_with("Fertig: 5 bearbeitet, 0 fehlgeschlagen, 4 übersprungen"))
      << deep.out;
}

TEST_F(BatchTest, BadUsageEndsWithStatusTwoAndTouchesNothing) {
  const std::string path = folder.Put("take.wav", DistinctFile(2, 100));
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"normalize", path},
      {"split", path},
      {"split", "--at", "1,5s", path},
      {"split", "--at", "00:61", path},
      {"split", "--at", "-3", path},
      {"strip", "--jobs", "0", path},
      {"strip", "--jobs", path},
      {"strip", "--csv", path},
      {"strip", "--replace=yes", path},
      {"split", "--at=", path},
      {"report", "--replace", path},
      {"report"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    const BatchResult result = RunBatch(arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.err.starts_with("sonivue-batch: ")) << result.err;
    EXPECT_TRUE(Contains(result.err, "Aufruf:")) << result.err;
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"take.wav"});
}

// A name may hold any byte but "/" and NUL; every line stays one line that begins with the
// name, so that a name can never pose as a line of its own ("FEHLER: …").
TEST_F(BatchTest, NamesWithControlCharactersArePrintedEscapedOnOneLine) {
  struct Name {
    std::string name;
    std::string printed;
  };
  const std::vector<Name> names = {
      {"a\nFEHLER: forged.wav", "a\\nFEHLER: forged.wav"},
      {"b\\x.wav", "b\\\\x.wav"},
      {"c\t\x1B[31m\r\x7F.wav", "c\\t\\x1B[31m\\r\\x7F.wav"},
  };
  for (const Name& name : names) folder.Put(name.name, DamagedFile());

  const BatchResult strip = RunBatch({"strip", "--jobs=1", folder.path()});
  EXPECT_EQ(strip.status, 1);
  std::vector<std::string> expectedOut;
  std::vector<std::string> errStarts;
  for (std::size_t i = 0; i < names.size(); ++i) {
    expectedOut.push_back(std::to_string(i + 1) + "/3 FEHLER: " + folder / names[i].printed);
    errStarts.push_back(folder / names[i].printed + ": Fehler: ");
  }
  std::vector<std::string> out = strip.OutLines();
  ASSERT_EQ(out.size(), 4u) << strip.out;
  out.pop_back();  // the summary
  EXPECT_EQ(out, expectedOut);
  const std::vector<std::string> err = strip.ErrLines();
  ASSERT_EQ(err.size(), names.size()) << strip.err;
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_TRUE(err[i].starts_with(errStarts[i])) << err[i];

  // The report's warnings, and a path that is not there, the same way.
  const BatchResult report = RunBatch({"report", folder.path(), folder / "gone\n.wav"});
  EXPECT_EQ(report.status, 1);
  const std::vector<std::string> lines = report.ErrLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], folder / "gone\\n.wav: Diese Datei oder diesen Ordner gibt es nicht.");
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(line == lines[0] || std::any_of(names.begin(), names.end(), [&](const Name& n) {
                  return line.starts_with(folder / n.printed + ": Warnung: ");
                }));
  }
  // JSON keeps the name itself.
  std::vector<std::string> reported;
  for (const Json& file : report.JsonLines()) reported.push_back(file["path"]);
  EXPECT_EQ(reported, (std::vector<std::string>{folder / names[0].name, folder / names[1].name,
                                                folder / names[2].name}));
}

// A name that is not UTF-8 (Latin-1 from an old recorder): JSON and CSV are UTF-8 text, so
// "path" reads with U+FFFD for the byte, and "path_base64" gives the name's bytes.
TEST_F(BatchTest, ANameThatIsNotUtf8CanBeOpenedAgainFromTheReport) {
  const std::string latin1 = folder.Put(
      "Gr\xF6\xDF"
      "e.wav",
      DistinctFile(1, 10));
  const std::string utf8 = folder.Put(
      "b-Gr\xC3\xB6\xC3\x9F"
      "e2.wav",
      DistinctFile(1, 10));

  const BatchResult json = RunBatch({"report", folder.path()});
  EXPECT_EQ(json.status, 0) << json.err;
  const std::vector<Json> files = json.JsonLines();
  ASSERT_EQ(files.size(), 2u) << json.out;
  EXPECT_EQ(files[0]["path"], folder /
                                  "Gr\xEF\xBF\xBD\xEF\xBF\xBD"
                                  "e.wav");
  const std::string base64 = files[0]["path_base64"];
  EXPECT_EQ(RunCommand("printf %s " + base64 + " | base64 -d"), latin1);
  EXPECT_EQ(files[1]["path"], utf8);
  EXPECT_FALSE(files[1].contains("path_base64"));
  EXPECT_EQ(files[0].begin().key(), "path");
  EXPECT_EQ(std::next(files[0].begin()).key(), "path_base64");

  const BatchResult csv = RunBatch({"report", "--csv", folder.path()});
  const std::vector<std::string> rows = csv.OutLines();
  ASSERT_EQ(rows.size(), 3u) << csv.out;
  EXPECT_TRUE(rows[0].ends_with(",warnings,path_base64\r")) << rows[0];
  EXPECT_TRUE(rows[1].starts_with(files[0]["path"].get<std::string>() + ",")) << rows[1];
  EXPECT_TRUE(rows[1].ends_with("," + base64 + "\r")) << rows[1];
  EXPECT_TRUE(rows[2].ends_with(",\r")) << rows[2];
}

TEST_F(BatchTest, VersionNamesTheProgramAndItsVersion) {
  const BatchResult result = RunBatch({"--version"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "sonivue-batch " SONIVUE_VERSION "\n");
  EXPECT_EQ(result.err, "");
}

TEST_F(BatchTest, APathThatIsNotThereFailsTheRunButNotTheOtherFiles) {
  const std::string path = folder.Put("take.wav", DistinctFile(2, 100));
  const BatchResult result = RunBatch({"split", "--at", "5", folder / "gone.wav", path});
  EXPECT_EQ(result.status, 1);
  // Compares all lines, so the missing path gives one message and take.wav none. The missing path
  // comes first on the command line, yet take.wav is still split.
  EXPECT_EQ(result.ErrLines(),
            std::vector<std::string>{folder / "gone.wav" +
                                     ": Diese Datei oder diesen Ordner gibt es nicht."});
  EXPECT_TRUE(NativeExists(folder / "take_2.wav"));
}

TEST_F(BatchTest, ReportDecodesFactLevlAndTheSizesOfAnRf64File) {
  // Eight numbers of 4 bytes, then 22 characters of time filled up to 28: 60 bytes so far.
  std::string levl = U32(1) + U32(2) + U32(256) + U32(0) + U32(1) + U32(3) + U32(1) + U32(120) +
                     "2024:05:06:10:11:12:00" + std::string(6, '\0');
  // Fills the header up to byte 120, where the offset written above says the three peaks begin.
  levl.resize(120, '\0');
  levl += U32(100) + U32(200) + U32(300);
  const std::string samples = Samples16(DistinctSamples(300));
  // Each size is 64 bits, low half first: 4000 for the RIFF, 600 bytes of data, 300 samples. The
  // last number is the length of an empty table.
  const std::string ds64 = U32(4000) + U32(0) + U32(600) + U32(0) + U32(300) + U32(0) + U32(0);
  std::string image = RiffImage({{"ds64", ds64},
                                 {"fmt ", FmtContent(1, 8000, 16)},
                                 {"fact", U32(300)},
                                 {"levl", levl},
                                 {"data", samples, 0xFFFFFFFF}});
  // Turns the finished RIFF image into RF64 by overwriting its first 8 bytes. 0xFFFFFFFF here and
  // in the "data" header means that the true length stands in "ds64".
  image.replace(0, 8, "RF64" + U32(0xFFFFFFFF));
  const std::string path = folder.Put("long.wav", image);

  const BatchResult result = RunBatch({"report", path});
  const std::vector<Json> files = result.JsonLines();
  ASSERT_EQ(files.size(), 1u);
  const Json& file = files[0];
  EXPECT_EQ(file["ds64"], Json::parse(R"({"riff_size":4000,"data_size":600,"sample_count":300,
                                          "table_length":0})"));
  EXPECT_EQ(file["frames"], 300);
  // "ds64" stands first in the chain; "data" has the length that "ds64" gives it.
  EXPECT_EQ(file["chunks"][0]["id"], "ds64");
  EXPECT_EQ(file["chunks"][0]["offset"], 12);
  EXPECT_EQ(file["chunks"][4]["id"], "data");
  EXPECT_EQ(file["chunks"][4]["length"], 600);
  EXPECT_EQ(file["fact"]["sample_length"], 300);
  EXPECT_EQ(file["levl"], Json::parse(R"({"version":1,"format":2,"points_per_value":256,
      "block_size":0,"peak_channels":1,"peak_frames":3,"pos_peak_of_peaks":1,
      "offset_to_peaks":120,"timestamp":"2024:05:06:10:11:12:00","peaks":3})"));
  // Other warnings are let through. A reader that took 0xFFFFFFFF for the length of "data" would
  // say that the chunk runs past the end of the file, and that must not happen.
  for (const Json& warning : file["warnings"])
    EXPECT_FALSE(Contains(warning, "Dateiende")) << warning;
}

// The bar as a terminal shows it: "[###---] k/N Dateien  X von Y  R/s  noch T".
TEST_F(BatchTest, OnATerminalABarShowsFilesAndBytesDoneUpToTheTotal) {
  for (int n = 1; n <= 6; ++n)
    folder.Put("take" + std::to_string(n) + ".wav", QuietEndsFile(2, 250000));
  // script(1) gives the program a terminal and passes on what it writes there.
  const std::string shown = RunCommand("script -qec \"" SONIVUE_BATCH_PROGRAM " strip --jobs 2 " +
                                       folder.path() + "\" /dev/null");
  const std::regex bar(
      R"(\[[#-]{24}\] (\d+)/6 Dateien  ([0-9.]+) (B|kB|MB) von 6\.0 MB  [0-9.]+ (B|kB|MB|GB|TB)/s)");
  std::vector<std::pair<int, double>> steps;  // files, megabytes
  std::size_t at = 0;
  for (std::sregex_iterator it(shown.begin(), shown.end(), bar), end; it != end; ++it) {
    const std::smatch& m = *it;
    EXPECT_EQ(shown.substr(m.position(0) - 1, 1), "\r") << "a bar starts a line of its own";
    const double value = std::stod(m[2]);
    steps.emplace_back(std::stoi(m[1]), m[3] == "MB" ? value : m[3] == "kB" ? value / 1000 : 0);
    at = static_cast<std::size_t>(m.position(0));
  }
  ASSERT_FALSE(steps.empty()) << shown;
  for (std::size_t i = 1; i < steps.size(); ++i) {
    EXPECT_GE(steps[i].first, steps[i - 1].first) << shown;
    EXPECT_GE(steps[i].second, steps[i - 1].second) << shown;
  }
  EXPECT_EQ(steps.back(), std::make_pair(6, 6.0)) << shown;
  // The bar is wiped before the summary, which stands on a line of its own.
  EXPECT_TRUE(Contains(shown.substr(at), "\r\033[KFertig: 6 bearbeitet, 0 fehlgeschlagen"))
      << shown;
  EXPECT_FALSE(Contains(shown, "1/6 fertig:")) << "no plain lines on a terminal";
}

}  // namespace
}  // namespace testing_support
