// The check every edit makes first: a file whose format is unknown is not rewritten.
#pragma once

#include "wavefile/rwave.h"

// True, after a message naming the file, when the record has no format to write: the file
// had no "fmt " chunk, or one with format tag 0.
bool RefuseUnknownFormat(const RWave& W);
