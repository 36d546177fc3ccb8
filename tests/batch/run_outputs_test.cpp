// Which files of a run another file of it writes.
#include <gtest/gtest.h>

#include "batch/run_outputs.h"

namespace batch {
namespace {

struct WriterCase {
  Command command;
  std::vector<std::string> files;
  std::vector<std::string> writers;
};

TEST(RunOutputsTest, PartsAndChannelsOfAFileInTheRunAreWrittenByIt) {
  const std::vector<WriterCase> cases = {
      {Command::Split,
       {"/a/t.wav", "/a/t_1.wav", "/a/t_2.wav", "/a/t_3.wav"},
       {"", "/a/t.wav", "/a/t.wav", ""}},
      // Another folder's file of that name is not its part.
      {Command::Split, {"/a/t.wav", "/b/t_1.wav"}, {"", ""}},
      {Command::Split, {"/a/t_1.wav"}, {""}},
      {Command::Extract,
       {"/a/t.wav", "/a/t1.wav", "/a/t12.wav", "/a/t01.wav", "/a/tx.wav"},
       // "t12.wav" is channel 2 of "t1.wav" as well as channel 12 of "t.wav".
       {"", "/a/t.wav", "/a/t1.wav", "", ""}},
      // A name that ends in digits itself: its channels add digits to them.
      {Command::Extract, {"/a/take1.wav", "/a/take13.wav"}, {"", "/a/take1.wav"}},
      {Command::Strip, {"/a/t.wav", "/a/t_1.wav", "/a/t1.wav"}, {"", "", ""}},
      // The engine writes ".wav" in lower case: "T_1.WAV" is no part of "T.WAV".
      {Command::Split, {"/a/T.WAV", "/a/T_1.WAV"}, {"", ""}},
  };
  for (const WriterCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.files));
    EXPECT_EQ(WritersOf(c.command, c.files), c.writers);
  }
}

}  // namespace
}  // namespace batch
