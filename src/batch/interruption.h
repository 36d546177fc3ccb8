// Ctrl+C and SIGTERM during a batch run: no new file is begun, the files in hand are
// finished or rolled back by the edit cycle, then the run ends with its summary.
#pragma once

namespace batch {

// Catches SIGINT and SIGTERM for the rest of the run, unless the signal was ignored when the
// program started.
void CatchInterruptions();
bool Interrupted();
// The signal that interrupted the run, 0 when none did.
int InterruptingSignal();

// Ends the program by the signal that interrupted it, once its work is put in order: the
// shell then sees 130 after Ctrl+C and 143 after SIGTERM, and a script's loop over files
// stops as it would for a program that did not catch the signal.
[[noreturn]] void EndBySignal(int signal);

}  // namespace batch
