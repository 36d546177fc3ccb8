// The I/O status check after a file operation and the I/O error box it shows.
#pragma once

#include <string>

// Reads and clears the pending status; shows the I/O error box when it is not 0.
int CheckIO(const std::string& where, const std::string& step);
// The warning box: where, step and code, then the system's text for the code.
void ShowIOError(const std::string& where, const std::string& step, int code);
