// The wave file module's debug switch: adds diagnostics to the reader and nothing else.
#pragma once

inline bool DebugMode = false;
