// Telling the user what an edit's outputs did not take over from the source's chunks.
#pragma once

#include <string>
#include <vector>

#include "wavefile/cut_chain.h"

// The notes of one output's chain, worded. `endsCutOff`: the source's frames outside the
// output are gone (a stripped file), so its cue points and loops there are lost with them;
// otherwise they are in another output (a split part) and only what is cut in two is named.
std::vector<std::string> NotTakenItems(const ChainNotes& notes, bool endsCutOff);

struct OutputNotTaken {
  std::string name;  // the output's path; the message names it without its folder
  std::vector<std::string> items;
};

// One message for all outputs of an edit, nothing when every output took everything.
// Outputs with the same items share a line; where all share one, no names are given.
void ShowNotTaken(const std::vector<OutputNotTaken>& outputs);
