// File names and texts as sonivue-batch prints them: one message stays one line, whatever
// bytes a name holds, so that no name can break a line or pose as a line of its own.
#pragma once

#include <string>
#include <string_view>

namespace batch {

// A name with C escapes: "\\" for a backslash, "\n", "\r", "\t", and "\xHH" for every other
// control byte (below 0x20, and 0x7F); all other bytes as they are. The printed form names
// one name only, so a printed name can be turned back into the file's name.
std::string PrintedName(std::string_view name);

// A message text, which may quote a name: its control bytes escaped as in PrintedName, its
// backslashes kept, since the program's own texts use them in paths of the window's form.
std::string PrintedText(std::string_view text);

}  // namespace batch
