// The chunk chain's walks and its release.
#include <gtest/gtest.h>

#include "wavefile/chunk_chain.h"
#include "wavefile/little_endian.h"

namespace {

TEST(ChunkChainTest, NilChainsAreHandled) {
  EXPECT_EQ(FirstpChunk(nullptr), nullptr);
  EXPECT_EQ(LastpChunk(nullptr), nullptr);
  EXPECT_EQ(GetBextChunk(nullptr), nullptr);
  pChunk chain = nullptr;
  EXPECT_EQ(DestroyChunkChain(chain), 0);
  EXPECT_EQ(chain, nullptr);
}

TEST(ChunkChainTest, WalksFindBextAndDestroyFreesAll) {
  // Three elements built as the reader links them; freed by DestroyChunkChain (ASan
  // would report a leak or a double free).
  pChunk a = new RChunk{wavefile::FourCC("LIST"), new unsigned char[1]{1}, 1, nullptr, nullptr};
  pChunk b = new RChunk{wavefile::kIdBext, new unsigned char[2]{7, 8}, 2, a, nullptr};
  pChunk c = new RChunk{wavefile::kIdBext, new unsigned char[1]{9}, 1, b, nullptr};
  a->Next = b;
  b->Next = c;
  EXPECT_EQ(FirstpChunk(c), a);
  EXPECT_EQ(FirstpChunk(b), a);
  EXPECT_EQ(LastpChunk(a), c);
  EXPECT_EQ(GetBextChunk(c), b->Data) << "the first bext from the start of the chain";
  pChunk chain = b;  // any element: the whole chain goes
  EXPECT_EQ(DestroyChunkChain(chain), 0);
  EXPECT_EQ(chain, nullptr);
}

}  // namespace
