// The I/O status check after a file operation and the I/O error box it shows.
#pragma once

#include <string>
#include <string_view>

// Reads and clears the pending status; shows the I/O error box when it is not 0.
int CheckIO(std::string_view where, std::string_view step);
// The warning box: where, step and code, then the system's text for the code.
void ShowIOError(std::string_view where, std::string_view step, int code);
// The same box with a text of our own in place of the system's, for failures that have no
// system number.
void ShowIOErrorText(std::string_view where, std::string_view step, int code,
                     std::string_view text);
