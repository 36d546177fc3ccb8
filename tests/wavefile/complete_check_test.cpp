// The completeness test that decides whether a stale backup may go: files whose every
// length is stated and true pass, RF64 and BW64 files with a true "ds64" among them.
#include "wavefile/complete_check.h"

#include <gtest/gtest.h>

#include "platform/io_status.h"
#include "wavefile/wave_builder.h"
#include "wavefile/wave_fixture.h"

using namespace testing_support;

namespace {

class CompleteCheckTest : public WaveTest {};

// An RF64 image whose "ds64" states its own RIFF size, once the image is built.
std::string Rf64WithTrueRiffSize(std::vector<Chunk> chunks, const std::string& form = "RF64") {
  // The image is built twice because its size is known only afterwards. Eight bytes replace eight,
  // so the second image is as long as the first and the size stays true; it leaves out the 8 bytes
  // of the form's id and length. The "ds64" chunk must come first in the list.
  const std::string first = Rf64Image(chunks, form);
  chunks[0].content.replace(0, 8, U64(first.size() - 8));
  return Rf64Image(chunks, form);
}

TEST_F(CompleteCheckTest, EveryLengthStatedAndTrue) {
  const std::string fmt = FmtContent(2, 44100, 16);
  // Four 16-bit samples make 8 bytes, or 2 stereo frames: the 8 and 2 that the true "ds64"
  // contents below state.
  const std::string samples = Samples16({1, 2, 3, 4});
  // In an RF64 or BW64 file this value sends the reader to "ds64" for the real length; in a plain
  // RIFF file nothing else states it, so the file is not complete.
  const std::uint32_t unset = 0xFFFFFFFF;
  const std::string whole = RiffImage({{"fmt ", fmt}, {"data", samples}});
  std::string riffTooLong = whole;
  riffTooLong.replace(4, 4, U32(100));
  // The third value of a chunk replaces its stated length: here 0, although 8 bytes follow.
  std::string streamed0 = RiffImage({{"fmt ", fmt}, {"data", samples, 0}});
  struct Case {
    const char* name;
    std::string image;
    bool complete;
  };
  // Most failing RF64 cases get a true RIFF size, so that only the fault in their name can fail
  // them. The one stating 1000 skips that helper on purpose. "LIST" with an unset length passes
  // only where the "ds64" table has an entry for it, here 4 bytes for "INFO".
  const std::vector<Case> cases = {
      {"plain", whole, true},
      {"odd chunk with its pad byte",
       RiffImage({{"fmt ", fmt}, {"note", "odd"}, {"data", samples}}, true), true},
      {"RIFF length not the file's", riffTooLong, false},
      {"data cut", RiffImage({{"fmt ", fmt}, {"data", samples, 100}}), false},
      {"no data", RiffImage({{"fmt ", fmt}}), false},
      {"data length 0xFFFFFFFF", RiffImage({{"fmt ", fmt}, {"data", samples, unset}}), false},
      {"data length 0 with samples behind it", streamed0, false},
      {"RF64",
       Rf64WithTrueRiffSize({{"ds64", Ds64Content(0, 8, 2, {{"LIST", 4}})},
                             {"fmt ", fmt},
                             {"data", samples, unset},
                             {"LIST", "INFO", unset}}),
       true},
      {"BW64",
       Rf64WithTrueRiffSize(
           {{"ds64", Ds64Content(0, 8, 2)}, {"fmt ", fmt}, {"data", samples, unset}}, "BW64"),
       true},
      {"RF64 whose ds64 states another RIFF size",
       Rf64Image({{"ds64", Ds64Content(1000, 8, 2)}, {"fmt ", fmt}, {"data", samples, unset}}),
       false},
      {"RF64 without ds64", Rf64Image({{"fmt ", fmt}, {"data", samples, unset}}), false},
      {"RF64 whose ds64 states more samples than there are",
       Rf64WithTrueRiffSize(
           {{"ds64", Ds64Content(0, 80, 2)}, {"fmt ", fmt}, {"data", samples, unset}}),
       false},
      {"RF64 whose ds64 lacks a length",
       Rf64WithTrueRiffSize({{"ds64", Ds64Content(0, 8, 2)},
                             {"fmt ", fmt},
                             {"data", samples, unset},
                             {"LIST", "INFO", unset}}),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put("a.wav", c.image);
    EXPECT_EQ(ReadsAsCompleteWaveFile(W.FileName), c.complete);
    // Incomplete files too must leave no I/O status behind, or the caller's next check would take
    // it for its own failure.
    EXPECT_FALSE(platform::IoStatusPending());
  }
  // An incomplete file is an ordinary answer here, so none of the cases may show the user a
  // message.
  EXPECT_TRUE(sink.Boxes().empty());
}

}  // namespace
