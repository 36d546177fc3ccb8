// The check every edit makes first: a file whose format is unknown or cannot describe its
// samples is not rewritten.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "wavefile/rwave.h"

// Why no edit can work with the record's format or data, as a clause for the user ("ihr
// Format ist ungültig (0 Kanäle)"); nothing when an edit may go on. Faults: no channels, no frame
// size, integer samples of fewer than 8 bits (which writers pack), a frame size that is not one
// sample of every channel for integer PCM or float, no "data" chunk.
std::optional<std::string> FormatFault(const RWave& W);

// True, after a message naming the file and the fault, when the record has no format to
// write: the file had no "fmt " chunk, or one with format tag 0, or FormatFault names one.
bool RefuseUnknownFormat(const RWave& W);

// Whether a file of this format says how many frames it holds in "fact": every format but
// integer PCM, where each frame is one sample of every channel (so that the frame count is
// the sample count "fact" states; coded formats count samples that only their coding knows).
bool NeedsFactChunk(const WAVEFORMATEX& hdr, const std::vector<unsigned char>& extension);
