// The split position and the options of the command line.
#include "batch/command_line.h"

#include <gtest/gtest.h>

namespace batch {
namespace {

// Checks the parsing of the command line by calling ParseSplitPosition and ParseCommandLine
// directly, without starting the program. Accepted positions are turned into frames by FrameAt at
// a chosen rate and compared with a number, while bad ones must give no value. Accepted command
// lines are checked by the options they fill, refused ones by their exact German message.
struct PositionCase {
  std::string text;
  std::optional<std::uint64_t> frameAt44100;  // nothing: refused
};

TEST(CommandLineTest, SplitPositionsAreFramesOrTimes) {
  // The times are worked out at 44100 frames a second: "1.5s" is 1.5 × 44100 = 66150, "01:30" is
  // 90 × 44100 = 3969000, and "1:00:00.5" is 3600.5 × 44100 = 158782050. A bare number is already
  // a frame and stays as it is.
  const std::vector<PositionCase> cases = {
      {"0", 0},
      {"48000", 48000},
      {"1.5s", 66150},
      {"90s", 3969000},
      // 1.1 s is 48510 frames, though 1.1 × 44100 comes out just below in binary.
      {"1.1s", 48510},
      {"01:30", 3969000},
      {"00:01:30", 3969000},
      {"1:00:00.5", 158782050},
      {"00:00.25", 11025},
      {"", std::nullopt},
      {"s", std::nullopt},
      {"1,5s", std::nullopt},
      {"-1", std::nullopt},
      {"1.5", std::nullopt},  // a frame has no fraction; a time needs its "s" or colons
      {"00:60", std::nullopt},
      {"00:61:00", std::nullopt},
      {"1:2:3:4", std::nullopt},
      {"1e3s", std::nullopt},
      {".5s", std::nullopt},
      {"12x", std::nullopt},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<SplitPosition> position = ParseSplitPosition(c.text);
    // Past this line both sides have a value or both lack one, so testing `position` alone is
    // enough below.
    ASSERT_EQ(position.has_value(), c.frameAt44100.has_value());
    if (position) {
      EXPECT_EQ(FrameAt(*position, 44100), c.frameAt44100);
    }
  }
}

TEST(CommandLineTest, OptionsBelongToTheirCommands) {
  const ParsedCommandLine split =
      ParseCommandLine({"split", "-r", "--jobs", "3", "--replace", "--at", "2s", "a", "--", "-b"});
  ASSERT_TRUE(split.options) << split.error;
  EXPECT_EQ(split.options->command, Command::Split);
  EXPECT_TRUE(split.options->recursive);
  EXPECT_TRUE(split.options->replace);
  EXPECT_EQ(split.options->jobs, 3u);
  // At 1000 frames a second "2s" must give 2000; a position taken for a bare frame would give 2.
  EXPECT_EQ(FrameAt(*split.options->at, 1000), 2000u);
  EXPECT_EQ(split.options->paths, (std::vector<std::string>{"a", "-b"}));

  // Every option with a value takes it after "=" as well; "--" ends the options, so the
  // "=" of a path is the path's.
  const ParsedCommandLine attached =
      ParseCommandLine({"split", "--jobs=3", "--at=2s", "a", "--", "--at=5"});
  ASSERT_TRUE(attached.options) << attached.error;
  EXPECT_EQ(attached.options->jobs, 3u);
  EXPECT_EQ(FrameAt(*attached.options->at, 1000), 2000u);
  EXPECT_EQ(attached.options->paths, (std::vector<std::string>{"a", "--at=5"}));

  const ParsedCommandLine report = ParseCommandLine({"report", "--csv", "x"});
  ASSERT_TRUE(report.options);
  EXPECT_EQ(report.options->report, ReportFormat::Csv);
  // Without --jobs the field stays 0, which lies outside the range of 1 to 1024 named in the
  // refusals below.
  EXPECT_EQ(report.options->jobs, 0u);
  EXPECT_EQ(ParseCommandLine({"report", "x"}).options->report, ReportFormat::JsonLines);
  EXPECT_EQ(ParseCommandLine({"report", "--csv-de", "x"}).options->report, ReportFormat::GermanCsv);

  // Help and version are recognised with or without a command before them, and need no paths.
  EXPECT_TRUE(ParseCommandLine({"--help"}).help);
  EXPECT_TRUE(ParseCommandLine({"strip", "-h"}).help);
  EXPECT_TRUE(ParseCommandLine({"--version"}).version);
  EXPECT_TRUE(ParseCommandLine({"report", "--version"}).version);

  struct Refused {
    std::vector<std::string> arguments;
    std::string error;
  };
  // An option known to another command is quoted without its value ("--jobs=2" becomes "--jobs"),
  // while a misspelt one is quoted whole ("--jbos=2"). An empty value after "=" gets the same
  // message as one out of range.
  const std::vector<Refused> refused = {
      {{}, "Es fehlt der Befehl (report, strip, split oder extract)."},
      {{"cut", "a"}, "Unbekannter Befehl \"cut\"."},
      {{"report", "--jobs", "2", "a"}, "Die Option \"--jobs\" gibt es für \"report\" nicht."},
      {{"extract", "--at", "2", "a"}, "Die Option \"--at\" gibt es für \"extract\" nicht."},
      {{"strip", "--jobs", "1025", "a"}, "--jobs braucht eine Zahl von 1 bis 1024."},
      {{"strip", "--jobs=", "a"}, "--jobs braucht eine Zahl von 1 bis 1024."},
      {{"split", "--at=1,5s", "a"},
       "--at braucht ein Frame (48000) oder eine Zeit (1.5s, 01:30 oder 00:01:30.5)."},
      {{"report", "--jobs=2", "a"}, "Die Option \"--jobs\" gibt es für \"report\" nicht."},
      {{"report", "--csv=yes", "a"}, "Die Option \"--csv\" nimmt keinen Wert."},
      {{"strip", "--jbos=2", "a"}, "Die Option \"--jbos=2\" gibt es für \"strip\" nicht."},
      {{"strip", "--csv-de", "a"}, "Die Option \"--csv-de\" gibt es für \"strip\" nicht."},
      {{"split", "a"}, "split braucht --at mit einem Frame oder einer Zeit."},
      {{"strip", "-r"}, "Es fehlen Dateien oder Ordner."},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(::testing::PrintToString(r.arguments));
    const ParsedCommandLine parsed = ParseCommandLine(r.arguments);
    // A refusal shows in two places: `options` is empty and `error` holds the message.
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.error, r.error);
  }
}

}  // namespace
}  // namespace batch
