// The operating system's message text for an error number, from our own German table.
#pragma once

#include <string>

namespace platform {

// Ends with a line break, as the system's texts do; numbers without an entry get a
// text that names the number.
std::string SysErrorMessage(int code);
// The same text without its closing line break, for a sentence inside a message.
std::string SysErrorSentence(int code);

}  // namespace platform
