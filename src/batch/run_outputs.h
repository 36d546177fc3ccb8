// Files of a run that another file of the same run writes: split parts and extracted
// channels of a file beside them. Working on them too would race with their writing, and
// split a part again; they are left out. A file is such an output only when it holds what
// the edit writes (IsEarlierOutput); a take that merely has the name is worked on.
#pragma once

#include <string>
#include <vector>

#include "batch/command_line.h"

namespace batch {

// For each file, the one of `files` that writes it, or "" when none does.
std::vector<std::string> WritersOf(Command command, const std::vector<std::string>& files);

}  // namespace batch
