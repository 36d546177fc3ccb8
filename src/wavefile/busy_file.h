// Edits refuse a file that another program is still writing (a recorder, a copy in
// progress): an edit of it would keep a snapshot while the writer goes on elsewhere.
#pragma once

#include "wavefile/rwave.h"

// True, after a message, when a program holds the file open for writing.
bool RefuseFileBeingWritten(const RWave& W);

// True, after a message, when the file is not the one the record was read from any more
// (its size or time changed while the edit read it), or a program holds it open for
// writing now.
bool RefuseFileThatChanged(const RWave& W);
