// Telling an earlier output of an edit (a split part, an extracted channel) from a file of
// the same name that is not one: a real take "t11.wav" beside "t1.wav" must never be
// replaced as if it were channel 1 of it.
#pragma once

#include <string>
#include <vector>

// What an edit of a source writes under a derived name.
struct DerivedOutput {
  enum class Kind { FirstPart, SecondPart, Channel };
  Kind kind = Kind::FirstPart;
  unsigned channel = 0;  // from 1, for Kind::Channel
};

// True when the file at `candidate` is recognisably what an edit of `source` writes as
// `output`: a whole wave file of the format that edit writes (a part: the source's; a
// channel: the mono format of that channel), with at least one frame, whose samples are
// the source's at the frames its role gives them: a first part the source's first
// frames, a second part its last ones (each fewer than all), a channel the channel's
// sample of every frame of the source. Up to 64 KiB of samples are compared whole; of a larger
// file, 16 stretches of 4 KiB spread from its first to its last sample. Shows nothing, leaves no
// status pending.
bool IsEarlierOutput(const std::string& source, const std::string& candidate,
                     const DerivedOutput& output);

// "Teil 1", "Kanal 3": the output's role in a message.
std::string DerivedOutputText(const DerivedOutput& output);

struct NamedOutput {
  std::string name;
  DerivedOutput output;
};

// Before an edit of `source` writes `outputs`: false, after a message naming both files,
// when a file of one of their names is there and is no earlier output of `source` in that
// role; such a file is never replaced, whatever the answer to replacing would be.
bool NoOtherFileInTheWay(const std::string& source, const std::vector<NamedOutput>& outputs);
