// Edits work on the file as it is when they start: a file that another program wrote after
// it was read is read again first, so that no edit puts the old header before new samples.
#pragma once

#include "wavefile/rwave.h"

// True when the file at W.FileName is not the one the record was read from: its size or
// modification time differ, or the record holds no stamp of it. A file that cannot be
// asked (gone, say) is left to the edit's own checks.
bool ChangedSinceRead(const RWave& W);

// Reads the file again when it changed since it was read. 0 when the record now describes
// the file as it is; otherwise the reader's code, and the edit must not run: the reader's
// boxes, or a message of our own where the reader says nothing, have told the user why.
int ReadAgainIfChanged(RWave& W);
