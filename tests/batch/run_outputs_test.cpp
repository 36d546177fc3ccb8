// Which files of a run another file of it writes: only those that hold what its edit
// writes under their names, never a take that merely has such a name.
#include <gtest/gtest.h>

#include <map>

#include "batch/batch_run.h"
#include "batch/run_outputs.h"
#include "wavefile/wave_builder.h"

namespace batch {
namespace {

using testing_support::DistinctSamples;
using testing_support::PcmFile;
using testing_support::TempFolder;

// Frames [first, first + count) of interleaved `samples` of `channels`.
std::vector<std::int16_t> Frames(const std::vector<std::int16_t>& samples, std::size_t channels,
                                 std::size_t first, std::size_t count) {
  // Both offsets count frames, so they are scaled by the channel count: frames 40 to 99 of a
  // stereo take are values 80 to 199. The range must lie inside `samples`; nothing here checks it.
  return {samples.begin() + static_cast<std::ptrdiff_t>(first * channels),
          samples.begin() + static_cast<std::ptrdiff_t>((first + count) * channels)};
}

// Channel `channel` (from 1) of interleaved `samples` of `channels`.
std::vector<std::int16_t> Channel(const std::vector<std::int16_t>& samples, std::size_t channels,
                                  std::size_t channel) {
  std::vector<std::int16_t> mono;
  // Steps one frame at a time from the channel's first value: channel 3 of 3 takes indexes 2, 5, 8
  // and so on, so 150 values give 50.
  for (std::size_t k = channel - 1; k < samples.size(); k += channels) mono.push_back(samples[k]);
  return mono;
}

// `order` and `writers` run in parallel: writers[i] is the file whose edit writes order[i]. The
// run's order is listed apart from `files` because a map sorts its names.
struct WriterCase {
  const char* what;
  Command command;
  std::map<std::string, std::string> files;  // relative path -> content
  std::vector<std::string> order;            // the run's files, relative
  std::vector<std::string> writers;          // relative; "" for none
};

// Every case lays its files into a folder and compares the whole answer of WritersOf with the
// expected writers, so a match must have the right name, folder and content.
TEST(RunOutputsTest, OnlyFilesHoldingWhatAnEditOfTheRunWritesAreItsOutputs) {
  const auto stereo = DistinctSamples(2 * 100);
  // Fifty frames, so the 50 equal values in t11.wav have a channel's length but not its content,
  // while t13.wav holds the right channel one frame short. Neither counts as an output.
  const auto three = DistinctSamples(3 * 50);
  // Twelve channels give a two-digit suffix: t12.wav is channel 12 of t.wav here, but channel 2 of
  // t1.wav in the case before.
  const auto twelve = DistinctSamples(12 * 20);
  const std::string t = PcmFile(2, stereo);
  // `first` and `last` together cover all 100 frames of `stereo`, 40 and 60. With both in place as
  // t_1 and t_2, a t_3 that repeats `first` continues nothing and has no writer.
  const std::string first = PcmFile(2, Frames(stereo, 2, 0, 40));
  const std::string last = PcmFile(2, Frames(stereo, 2, 40, 60));
  // As many frames as `first`, 80 values in two channels, so only the samples tell this take from
  // a real part.
  const std::string take = PcmFile(2, std::vector<std::int16_t>(80, 7));
  const std::string t1 = PcmFile(3, three);
  // Parts past 64 KiB are compared in stretches, the last one ending at the last frame.
  const auto longer = DistinctSamples(2 * 100000);
  auto changed = Frames(longer, 2, 30000, 70000);
  changed.back() ^= 1;
  const std::vector<WriterCase> cases = {
      {"parts of an earlier split, at any position",
       Command::Split,
       {{"t.wav", t}, {"t_1.wav", first}, {"t_2.wav", last}, {"t_3.wav", first}},
       {"t.wav", "t_1.wav", "t_2.wav", "t_3.wav"},
       {"", "t.wav", "t.wav", ""}},
      {"a take named like a part, a first part named as the second",
       Command::Split,
       {{"t.wav", t}, {"t_1.wav", take}, {"t_2.wav", first}},
       {"t.wav", "t_1.wav", "t_2.wav"},
       {"", "", ""}},
      {"another folder's file of that name",
       Command::Split,
       {{"a/t.wav", t}, {"b/t_1.wav", first}},
       {"a/t.wav", "b/t_1.wav"},
       {"", ""}},
      {"the engine writes lower-case .wav",
       Command::Split,
       {{"T.WAV", t}, {"T_1.WAV", first}},
       {"T.WAV", "T_1.WAV"},
       {"", ""}},
      {"channel 1 of t1.wav named t11.wav, beside a real take of that name",
       Command::Extract,
       {{"t1.wav", t1},
        {"t11.wav", PcmFile(1, std::vector<std::int16_t>(50, 3))},
        {"t12.wav", PcmFile(1, Channel(three, 3, 2))},
        {"t13.wav", PcmFile(1, Frames(Channel(three, 3, 3), 1, 0, 49))},
        {"t01.wav", PcmFile(1, Channel(three, 3, 1))}},
       {"t1.wav", "t11.wav", "t12.wav", "t13.wav", "t01.wav"},
       {"", "", "t1.wav", "", ""}},
      {"channel 12 of t.wav, and no t1.wav",
       Command::Extract,
       {{"t.wav", PcmFile(12, twelve)}, {"t12.wav", PcmFile(1, Channel(twelve, 12, 12))}},
       {"t.wav", "t12.wav"},
       {"", "t.wav"}},
      {"strip writes no other file",
       Command::Strip,
       {{"t.wav", t}, {"t_1.wav", first}},
       {"t.wav", "t_1.wav"},
       {"", ""}},
  };
  for (const WriterCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case keeps files of one case from being found by the next.
    TempFolder folder;
    for (const auto& [name, content] : c.files) folder.Put(name, content);
    std::vector<std::string> files, expected;
    for (const std::string& name : c.order) files.push_back(folder / name);
    // An empty name stays empty, as that is the expected answer for a file no other one writes;
    // joined to the folder it would become a path.
    for (const std::string& name : c.writers) expected.push_back(name.empty() ? "" : folder / name);
    EXPECT_EQ(WritersOf(c.command, files), expected);
  }
}

}  // namespace
}  // namespace batch
