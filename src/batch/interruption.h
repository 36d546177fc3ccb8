// Ctrl+C and SIGTERM during a batch run: no new file is begun, the files in hand are
// finished or rolled back by the edit cycle, then the run ends with its summary.
#pragma once

namespace batch {

// Catches SIGINT and SIGTERM for the rest of the run.
void CatchInterruptions();
bool Interrupted();

}  // namespace batch
