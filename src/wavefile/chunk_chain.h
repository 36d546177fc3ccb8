// Operations on the doubly linked chunk chain of an RWave.
#pragma once

#include "wavefile/rwave.h"

pChunk FirstpChunk(pChunk chunk);
pChunk LastpChunk(pChunk chunk);
// Frees every element and its content; leaves `chain` nil. Always 0.
int DestroyChunkChain(pChunk& chain);
// The content of the first "bext" chunk, or nullptr.
unsigned char* GetBextChunk(pChunk chain);
