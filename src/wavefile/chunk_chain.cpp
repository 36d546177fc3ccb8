// The chunk chain: walking to its ends, finding "bext", and freeing it.
#include "wavefile/chunk_chain.h"

#include "wavefile/little_endian.h"

pChunk FirstpChunk(pChunk chunk) {
  if (!chunk) return nullptr;
  while (chunk->Prev) chunk = chunk->Prev;
  return chunk;
}

pChunk LastpChunk(pChunk chunk) {
  if (!chunk) return nullptr;
  while (chunk->Next) chunk = chunk->Next;
  return chunk;
}

// Starts from the tail, so the whole chain goes whichever element is passed in.
int DestroyChunkChain(pChunk& chain) {
  pChunk chunk = LastpChunk(chain);
  while (chunk) {
    // Taken before the delete, as the link lies in the element being freed.
    pChunk prev = chunk->Prev;
    delete[] chunk->Data;
    delete chunk;
    chunk = prev;
  }
  chain = nullptr;
  return 0;
}

// The returned pointer still belongs to the chain and dangles once DestroyChunkChain has run.
unsigned char* GetBextChunk(pChunk chain) {
  for (pChunk c = FirstpChunk(chain); c; c = c->Next)
    if (c->ID == wavefile::kIdBext) return c->Data;
  return nullptr;
}
