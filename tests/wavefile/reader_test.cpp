// The reader: what a record holds after reading files good and bad, and every box shown.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "platform/io_status.h"
#include "support/recording_sink.h"
#include "wavefile/chunk_chain.h"
#include "wavefile/extract.h"
#include "wavefile/little_endian.h"
#include "wavefile/reader.h"
#include "wavefile/split.h"
#include "wavefile/strip_silence.h"
#include "wavefile/wave_builder.h"
#include "wavefile/wave_fixture.h"
#include "wavefile/wave_text.h"

using namespace testing_support;
using platform::BoxKind;
using platform::RecordedBox;

namespace {

// The description is padded with zeros to 602 bytes, and the coding history follows from there. A
// chunk without history is therefore exactly 602 bytes, and one with a 29-byte history is 631, an
// odd length. A description past 602 bytes would be cut.
std::string Bext(const std::string& description, const std::string& history = "") {
  std::string content = description;
  content.resize(602, '\0');
  return content + history;
}

// 16-bit stereo at 44100 Hz, so a frame is 4 bytes. The content is 16 bytes, which puts the
// samples of a file with just this chunk and "data" at 12 + 8 + 16 + 8 = 44, the offset many tests
// below count from.
const std::string kFmt = FmtContent(2, 44100, 16);

// Adds nothing to the fixture; the separate name keeps these tests apart from ReloadTest, which
// puts and reads a file of its own before each test.
class ReaderTest : public WaveTest {};

// The record says where each chunk stands, pad bytes and the "ds64" of an RF64 file
// counted, so that a write in place needs no walk of its own.
TEST_F(ReaderTest, TheRecordKeepsWhereEachChunkStands) {
  // Three samples make 6 bytes. The odd chunk in this file is "note", with 3 bytes, so the chunks
  // behind it show whether its pad byte was counted.
  const std::string samples = Samples16({1, -1, 2});
  for (const bool rf64 : {false, true}) {
    SCOPED_TRACE(rf64 ? "RF64" : "RIFF");
    std::vector<Chunk> chunks = {{"fmt ", FmtContent(1, 8000, 16)},
                                 {"note", "odd"},
                                 {"bext", std::string(602, 'b')},
                                 {"data", samples}};
    // "ds64" has to come first, ahead of "fmt ", so it moves every later chunk. The "data" header
    // still states its real length here, which is why the same value of `declared` is expected in
    // both rounds.
    if (rf64) chunks.insert(chunks.begin(), {"ds64", Ds64Content(0, samples.size(), 3, {})});
    const std::string image = rf64 ? Rf64Image(chunks) : RiffImage(chunks, true);
    Put("p.wav", image);
    ASSERT_EQ(ReadWaveFile(W), 0);
    // Takes the first place where the id occurs in the image, so no content ahead of a chunk may
    // contain that chunk's id. The filler "odd" and the run of 'b' keep to that. The 8 bytes
    // skipped are the 4-byte id and the 4-byte length.
    const auto contentAt = [&](const std::string& id) {
      return image.find(id) + 8;  // past the header
    };
    // Both places are dereferenced below, so the test has to stop here if either is not set.
    ASSERT_TRUE(W.FormatPlace && W.DataPlace);
    EXPECT_EQ(W.FormatPlace->contentAt, contentAt("fmt "));
    EXPECT_EQ(W.FormatPlace->declared, 16u);
    EXPECT_EQ(W.DataPlace->contentAt, contentAt("data"));
    EXPECT_EQ(W.DataPlace->declared, samples.size());
    // W.ChunkChain points at the last chunk, so a walk in file order has to start from FirstpChunk
    // and follow Next.
    pChunk chunk = FirstpChunk(W.ChunkChain);
    for (const char* id : {"note", "bext"}) {
      ASSERT_TRUE(chunk) << id;
      EXPECT_EQ(ChunkIdToText(chunk->ID), id);
      EXPECT_EQ(chunk->ContentAt, contentAt(id));
      // Stated and Size agree because the file holds the whole of both chunks.
      EXPECT_EQ(chunk->Stated, chunk->Size);
      chunk = chunk->Next;
    }
  }
}

// The smallest complete file: 12 bytes of RIFF header, 24 of "fmt " with its header and 8 of
// "data" header make 44. DataOffset then equals FileSize, which is valid and means no samples.
TEST_F(ReaderTest, MinimalFileHasNoSamplesAndNoChain) {
  Put("min.wav", RiffImage({{"fmt ", kFmt}, {"data", ""}}));
  EXPECT_EQ(ReadWaveFile(W), 0);
  EXPECT_EQ(W.FileSize, 44u);
  EXPECT_EQ(W.DataBlockSize, 0u);
  EXPECT_EQ(W.DataOffset, 44u);
  EXPECT_EQ(W.ChunkChain, nullptr);
  EXPECT_EQ(W.ChunkCount, 0u);
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(sink.Boxes().empty());
  EXPECT_FALSE(W.f.IsOpen());
}

// The empty "fact" is passed over as well: four chunks besides "fmt " were not expected, just
// "bext" and "LIST", so ChunkCount is 2.
TEST_F(ReaderTest, ChainsEveryChunkButFmtAndDataInFileOrder) {
  const std::string samples = Samples16({1, -2, 3, -4});
  Put("take7.wav", RiffImage({{"fmt ", kFmt},
                              {"bext", Bext("Interview\x01")},
                              {"fact", ""},
                              {"data", samples},
                              {"LIST", "INFOISFT" + U32(5) + std::string("Sonv\0", 5)}}));
  EXPECT_EQ(ReadWaveFile(W), 0);
  EXPECT_EQ(W.Hdr.wFormatTag, 1);
  EXPECT_EQ(W.Hdr.nChannels, 2);
  EXPECT_EQ(W.Hdr.nSamplesPerSec, 44100u);
  EXPECT_EQ(W.Hdr.nBlockAlign, 4);
  EXPECT_EQ(W.Hdr.wBitsPerSample, 16);
  EXPECT_TRUE(W.IsPCM);
  EXPECT_EQ(W.DataBlockSize, 8u);
  // The page is compared as raw bytes, in the file's own little-endian order, so no sample
  // conversion can hide a shift.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data()), 8), samples);
  EXPECT_EQ(buffer[8], 0xEE) << "bytes past the sample data stay as they were";

  ASSERT_EQ(W.ChunkCount, 2u);
  // The chain is linked both ways and the record holds its tail: first->Next is W.ChunkChain, and
  // the tail's Prev leads back to the first.
  pChunk first = FirstpChunk(W.ChunkChain);
  EXPECT_EQ(ChunkIdToText(first->ID), "bext");
  EXPECT_EQ(first->Size, 602u);
  EXPECT_EQ(first->Next, W.ChunkChain);
  EXPECT_EQ(ChunkIdToText(W.ChunkChain->ID), "LIST");
  EXPECT_EQ(W.ChunkChain->Prev, first);
  // GetBextChunk is handed the tail, "LIST", and still has to find "bext" ahead of it.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(GetBextChunk(W.ChunkChain)), 9), "Interview");

  ASSERT_EQ(lines.size(), 2u);
  // Bytes that cannot be printed become spaces in a line: the \x01 after "Interview" and the first
  // zero of the padding give the two spaces expected here.
  EXPECT_EQ(lines[0].substr(0, 16), "bext\tInterview  ");
  EXPECT_EQ(lines[0].back(), '\r');
  // The id, a tab, one character for each of the 602 bytes and the closing \r. The zeros of the
  // padding are not trimmed.
  EXPECT_EQ(lines[0].size(), 4 + 1 + 602 + 1u);
  // The 4 length bytes 05 00 00 00 turn into four spaces, and the zero that ends "Sonv" into one
  // more.
  EXPECT_EQ(lines[1], "LIST\tINFOISFT    Sonv \r");
  EXPECT_TRUE(sink.Boxes().empty());
}

TEST_F(ReaderTest, SecondReadReplacesChainAndLines) {
  // Two chunks go into the chain first, so a reader that appended to the old chain would end up
  // with three after the next file.
  Put("a.wav", RiffImage({{"fmt ", kFmt}, {"LIST", "INFO"}, {"cue ", U32(0)}, {"data", ""}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  ASSERT_EQ(W.ChunkCount, 2u);
  Put("b.wav", RiffImage({{"fmt ", kFmt}, {"data", ""}, {"junk", "xy"}}));
  EXPECT_EQ(ReadWaveFile(W), 0);
  EXPECT_EQ(W.ChunkCount, 1u);
  // With a single chunk the first and the last are the same one.
  EXPECT_EQ(FirstpChunk(W.ChunkChain), W.ChunkChain);
  EXPECT_EQ(lines, (ChunkLineList{"junk\txy\r"}));
}

TEST_F(ReaderTest, DataLongerThanFileIsCutAtTheEnd) {
  // The third value of a chunk is the length its header states, here 1000000 over 5000 bytes of
  // content. The reader takes what the file has and stays silent about it.
  Put("cut.wav", RiffImage({{"fmt ", kFmt}, {"data", std::string(5000, '\x01'), 1000000}}));
  EXPECT_EQ(ReadWaveFile(W), 0);
  EXPECT_EQ(W.DataBlockSize, 5000u);
  EXPECT_TRUE(sink.Boxes().empty());
}

// A chunk cut off at the end, as an interrupted program leaves it: the samples and the
// chunks before it are read, the cut chunk is left out.
TEST_F(ReaderTest, OtherChunkCutAtTheEndIsLeftOut) {
  const std::string samples = Samples16({5, 6, 7, 8});
  // "LIST" states 4294967280 bytes and has 8. That is not the 0xFFFFFFFF of an unset length, so it
  // counts as a cut chunk, not as one that runs to the end.
  Put("cut.wav", RiffImage({{"fmt ", kFmt},
                            {"bext", Bext("x")},
                            {"data", samples},
                            {"LIST", "INFOISFT", 0xFFFFFFF0}}));
  EXPECT_EQ(ReadWaveFile(W), 0);
  EXPECT_EQ(W.ChunkCount, 1u);
  EXPECT_EQ(ChunkIdToText(W.ChunkChain->ID), "bext");
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(W.DataBlockSize, 8u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data()), 8), samples);
  EXPECT_TRUE(sink.Boxes().empty());

  // The same file is read again, now to get the diagnosis. DebugMode changes what is shown, not
  // the result, which is still 0. Just the last text is compared, so others may come before it.
  DebugMode = true;
  EXPECT_EQ(ReadWaveFile(W), 0);
  EXPECT_EQ(sink.Texts().back(),
            "File is possibly corrupted:\r\"LIST\" runs past the end of the file: 4294967280 > 8");
}

TEST_F(ReaderTest, FormatChunkVariants) {
  // One "fmt " content with the result, the cbSize and the boxes it must give. The texts are those
  // of DebugMode, in the order they appear.
  struct Case {
    const char* name;
    std::string fmt;
    int result;
    std::uint16_t cbSize;
    std::vector<std::string> debugTexts;
  };
  // A chunk of 16 bytes has no cbSize field, and the record then holds 0. With 18 bytes the stated
  // cbSize is kept even if the extension it promises is not there. 12 bytes are too few for a
  // format, so the read fails with -1 and a second box follows the diagnosis. An unusual format
  // tag is noted but does not fail the read.
  const std::vector<Case> cases = {
      {"16 bytes", FmtContent(1, 8000, 16), 0, 0, {}},
      {"18 bytes, cbSize 22",
       FmtContent(1, 8000, 16) + U16(22),
       0,
       22,
       {"File is possibly corrupted:\rTemporary Offset <> 18"}},
      {"18 bytes, cbSize 0", FmtContent(1, 8000, 16) + U16(0), 0, 0, {}},
      {"12 bytes",
       FmtContent(1, 8000, 16).substr(0, 12),
       -1,
       0,
       {"File is possibly corrupted:\rFMT-Blocksize too small = 12",
        "function ReadWaveFile\r\rSorry, this File is corrupted !\r"
        "Please choose other files for loading !"}},
      {"tag 3",
       FmtContent(1, 8000, 32, 3),
       0,
       0,
       {"File is possibly corrupted:\rW.Hdr.wFormatTag <> 1 or 2 = 3"}},
  };
  DebugMode = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The boxes of the case before must go, as the texts are compared as a whole below.
    sink.Clear();
    Put("f.wav", RiffImage({{"fmt ", c.fmt}, {"data", std::string(4, '\0')}}));
    EXPECT_EQ(ReadWaveFile(W), c.result);
    // A failed read promises nothing about cbSize, so the 0 in the row of the 12-byte chunk is not
    // checked.
    if (c.result == 0) {
      EXPECT_EQ(W.Hdr.cbSize, c.cbSize);
    }
    EXPECT_EQ(sink.Texts(), c.debugTexts);
  }
}

TEST_F(ReaderTest, ExtensibleFormatKeepsItsExtension) {
  // Six channels of 2 bytes make a 12-byte frame, so the data is a single frame. The mask 0x3F has
  // six bits set, one for each channel.
  Put("ext.wav", RiffImage({{"fmt ", ExtensibleFmtContent(6, 48000, 16, 0x3F)},
                            {"data", std::string(12, '\0')}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  EXPECT_EQ(W.Hdr.wFormatTag, 0xFFFE);
  EXPECT_EQ(W.Hdr.cbSize, 22);
  ASSERT_EQ(W.FmtExtension.size(), 22u);
  // The extension starts with a 2-byte field for the valid bits, so the low byte of the channel
  // mask is at index 2.
  EXPECT_EQ(W.FmtExtension[2], 0x3F) << "channel mask";
  EXPECT_TRUE(W.IsPCM) << "integer PCM sub-format";

  // The last argument is the sub-format, 3 for IEEE float. The tag in the header is 0xFFFE for
  // both files, so IsPCM has to be decided by the sub-format.
  Put("float.wav", RiffImage({{"fmt ", ExtensibleFmtContent(2, 48000, 32, 3, 3)},
                              {"data", std::string(8, '\0')}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  EXPECT_FALSE(W.IsPCM) << "float sub-format";

  // Read after two extensible files on purpose: the 22 bytes of the last one must not stay in the
  // record.
  Put("plain.wav", RiffImage({{"fmt ", FmtContent(1, 8000, 16)}, {"data", ""}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  EXPECT_TRUE(W.FmtExtension.empty()) << "a new file does not inherit an old extension";
}

// Of two "data" chunks the first holds the samples, as sox reads it; the second is
// skipped, and DebugMode says so.
TEST_F(ReaderTest, EmptyChunksTwoDataChunksAndTrailingGarbage) {
  Put("odd.wav", RiffImage({{"fmt ", kFmt},
                            {"fact", ""},
                            {"data", std::string(8, '\x01')},
                            {"LIST", "INFO"},
                            {"data", std::string(4, '\x02')}}) +
                     "xyz");
  for (const bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "DebugMode" : "no DebugMode");
    sink.Clear();
    DebugMode = debug;
    EXPECT_EQ(ReadWaveFile(W), 0);
    EXPECT_EQ(W.ChunkCount, 1u) << "only the LIST chunk is chained";
    EXPECT_EQ(lines, (ChunkLineList{"LIST\tINFO\r"}));
    EXPECT_EQ(W.DataBlockSize, 8u);
    // The RIFF header, "fmt ", the empty "fact" and the header of "data" make 52. The second
    // "data" has its content at 52 + 8 + 12 + 8 = 80, the offset in the message below.
    EXPECT_EQ(W.DataOffset, 12u + 24 + 8 + 8);
    EXPECT_EQ(buffer[0], 0x01);
    EXPECT_EQ(buffer[7], 0x01);
    EXPECT_EQ(buffer[8], 0xEE) << "nothing of the second chunk";
    const std::string skipped =
        "File is possibly corrupted:\rsecond \"data\" chunk skipped: 4 Bytes at offset 80\r"
        "the samples are those of the first one (8 Bytes at offset 52)";
    // DebugMode also notes the garbage behind the RIFF length.
    const std::vector<std::string> texts = sink.Texts();
    // The message is counted instead of comparing the whole list, because the three bytes "xyz" at
    // the end bring a note of their own in DebugMode.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), skipped), debug ? 1 : 0);
    if (!debug) {
      EXPECT_TRUE(texts.empty());
    }
  }
}

TEST_F(ReaderTest, ReadsFilesWithRiffPadBytes) {
  // An odd coding history, padded as most writers do, followed by more chunks.
  const std::string history = "A=PCM,F=48000,W=24,M=stereo\r\n";  // 29 bytes
  // Three of the chunks are odd: "bext" with 602 + 29 = 631 bytes, "LIST" with 5 and "junk" with
  // 3. One missed pad byte would put the scan a byte off and lose the chunks behind it.
  Put("padded.wav", RiffImage({{"fmt ", kFmt},
                               {"bext", Bext("pad", history)},
                               {"LIST", "INFOx"},
                               {"data", Samples16({7, 8})},
                               {"junk", "abc"}},
                              /*pad=*/true));
  EXPECT_EQ(ReadWaveFile(W), 0);
  EXPECT_EQ(W.ChunkCount, 3u);
  EXPECT_EQ(ChunkIdToText(FirstpChunk(W.ChunkChain)->Next->ID), "LIST");
  EXPECT_EQ(FirstpChunk(W.ChunkChain)->Next->Size, 5u);
  EXPECT_EQ(ChunkIdToText(W.ChunkChain->ID), "junk");
  EXPECT_EQ(W.DataBlockSize, 4u);
  // The low byte of the first sample, 7. A start one byte early or late would give another value.
  EXPECT_EQ(buffer[0], 7);

  // The same chunks without pad bytes still read as before.
  Put("unpadded.wav", RiffImage({{"fmt ", kFmt},
                                 {"bext", Bext("pad", history)},
                                 {"LIST", "INFOx"},
                                 {"data", Samples16({7, 8})}}));
  // Here the next header follows odd content directly, so the reader cannot simply round each
  // length up to an even number.
  EXPECT_EQ(ReadWaveFile(W), 0);
  EXPECT_EQ(W.ChunkCount, 2u);
  EXPECT_EQ(W.DataBlockSize, 4u);
}

// A file too short for the RIFF header is a failure, and nothing of the file read before
// stays in the record.
TEST_F(ReaderTest, ShortOrForeignHeaderIsReportedAndReadOn) {
  // Images of 0, 5 and 11 bytes, each short of the 12 bytes of a RIFF header; 11 is the longest
  // that must still fail.
  for (const std::string& image : {std::string(), std::string("RIFF\x04"), std::string(11, 'R')}) {
    SCOPED_TRACE(image.size());
    // A good file with a chunk, samples and a format is read anew in each round, so that the empty
    // record expected below proves a reset and not just a fresh start.
    Put("good.wav", RiffImage({{"fmt ", kFmt}, {"LIST", "INFO"}, {"data", std::string(8, 1)}}));
    ASSERT_EQ(ReadWaveFile(W), 0);
    sink.Clear();
    Put("short.wav", image);
    EXPECT_EQ(ReadWaveFile(W), platform::kIoShortRead);
    EXPECT_EQ(sink.Boxes(),
              (std::vector<RecordedBox>{
                  {BoxKind::Warning, IoBox("function ReadWaveFile", "102 BlockRead", 100), ""}}));
    EXPECT_EQ(W.ChunkChain, nullptr);
    EXPECT_EQ(W.ChunkCount, 0u);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(W.DataBlockSize, 0u);
    EXPECT_EQ(W.Hdr.nChannels, 0);
    EXPECT_FALSE(W.IsPCM);
    // FileSize is the exception to the reset: it already describes the short file.
    EXPECT_EQ(W.FileSize, image.size());
    EXPECT_FALSE(W.f.IsOpen());
  }

  sink.Clear();
  DebugMode = true;
  // The image is 44 bytes long with a RIFF length of 36. Zeroing the low byte of that length at
  // index 4 makes it 0, hence "Offset+8: 8" against a file size of 44.
  std::string image = RiffImage({{"fmt ", kFmt}, {"data", ""}});
  image.replace(0, 4, "RIFX");
  image.replace(8, 4, "AVI ");
  image[4] = 0;
  Put("foreign.wav", image);
  EXPECT_EQ(ReadWaveFile(W), 0);
  EXPECT_EQ(sink.Texts(),
            (std::vector<std::string>{
                "File is possibly corrupted:\r\"RIFF\" missing",
                "File is possibly corrupted:\rWrong Offset to EOF: \r\r FileSize: 44\r Offset+8: 8",
                "File is possibly corrupted:\r\"WAVE\" missing"}));
  EXPECT_EQ(W.DataOffset, 44u) << "the chunk scan still runs from offset 12";
}

// Without "fmt " a file has no format: nothing of the file read before may stand in for
// it, and no edit writes files from it.
TEST_F(ReaderTest, FileWithoutFormatChunkHasNoFormat) {
  // Four channels with an extension, so that each field checked after the next read would show a
  // leftover.
  Put("ext.wav", RiffImage({{"fmt ", ExtensibleFmtContent(4, 48000, 16, 0x33)},
                            {"data", std::string(16, '\0')}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  Put("nofmt.wav", RiffImage({{"data", Samples16(DistinctSamples(400))}}));
  EXPECT_EQ(ReadWaveFile(W), 0);
  EXPECT_TRUE(sink.Boxes().empty());
  EXPECT_FALSE(W.IsPCM);
  EXPECT_EQ(W.Hdr.wFormatTag, 0);
  EXPECT_EQ(W.Hdr.nChannels, 0);
  EXPECT_EQ(W.Hdr.nBlockAlign, 0);
  EXPECT_EQ(W.Hdr.wBitsPerSample, 0);
  EXPECT_TRUE(W.FmtExtension.empty());
  // The samples are still found and counted, 400 of 2 bytes; just their meaning is unknown.
  EXPECT_EQ(W.DataBlockSize, 800u);

  const std::string refusal =
      "Das Format der Datei  \"C:\\nofmt.wav\"  ist unbekannt (kein gültiger \"fmt \"-Chunk):\r"
      "sie wird nicht bearbeitet.";
  // Kept to show that the refused edits leave the file byte for byte as it was.
  const std::string source = Get("nofmt.wav");
  // Each of the three edits has to refuse by itself, with -1 and its own box. Both nChannels and
  // nBlockAlign are 0 here, so none of them could work out a frame.
  EXPECT_EQ(SplitWaveFile(W, 10), -1);
  EXPECT_EQ(StripSilence(W, 24), -1);
  EXPECT_EQ(WFextractClosedMultichannelFileToMono(W), -1);
  EXPECT_EQ(sink.Texts(), (std::vector<std::string>{refusal, refusal, refusal}));
  // The folder is listed as a whole, so a target file begun before the refusal would show up too.
  EXPECT_EQ(FolderContent(drive.native()), (std::vector<std::string>{"ext.wav", "nofmt.wav"}));
  EXPECT_EQ(Get("nofmt.wav"), source);
}

// Of two "fmt " chunks the first says what the samples are, as for "data" and as the report
// reads it; the second is named. A strip then writes the samples under their own format.
TEST_F(ReaderTest, OnlyTheFirstFormatChunkCountsAndASecondIsNamed) {
  // 5000 stereo frames, silent but for frames 2000 to 2999. The index counts samples, two to a
  // frame, hence the factor 2; the left channel gets -1000 and the right 1000.
  std::vector<std::int16_t> samples(2 * 5000, 0);
  for (std::size_t k = 2 * 2000; k < 2 * 3000; ++k) samples[k] = k % 2 ? 1000 : -1000;
  Put("two.wav",
      RiffImage(
          {{"fmt ", kFmt}, {"fmt ", FmtContent(8, 96000, 32)}, {"data", Samples16(samples)}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  EXPECT_EQ(W.Hdr.nChannels, 2);
  EXPECT_EQ(W.Hdr.wBitsPerSample, 16);
  EXPECT_EQ(W.Hdr.nSamplesPerSec, 44100u);
  // Offset 36 is where the second chunk's header starts, 12 + 24. The DebugMode message about a
  // second "data" chunk counts to the content instead. This note is shown without DebugMode.
  const std::string note =
      "Die Datei \"C:\\two.wav\" hat einen zweiten \"fmt \"-Chunk (16 Bytes bei Offset 36):\r"
      "Sonivue liest sie mit dem ersten.";
  EXPECT_EQ(sink.Texts(), (std::vector<std::string>{note}));

  sink.Clear();
  ASSERT_EQ(StripSilence(W, 24), 0);
  const std::string stripped = Get("two.wav");
  // Were the second format used, the strip would write 8 channels of 32 bits over samples that are
  // 16-bit stereo.
  EXPECT_EQ(ChunkContentOf(stripped, "fmt "), kFmt);
  // From the quiet frame before the sound to its last frame, as 16-bit stereo.
  EXPECT_EQ(DataChunkOf(stripped), Samples16(samples).substr(4 * 1999, 4 * 1001));
}

// Pad bytes are guessed from the headers around them; a cut "data" chunk, whose length
// runs past the end, must not spoil the guess either way.
TEST_F(ReaderTest, PadByteGuessBeforeACutDataChunk) {
  // 1,000,000 is 40 42 0F 00: a byte later, "ata@" with a short length looks like a header.
  const std::string samples(6000, '\0');
  // In the unpadded file, skipping a pad byte that is not there would give "ata@" and the length
  // bytes 42 0F 00 00, which is 3906. That fits into the 6000 bytes that follow, while the true
  // length of 1000000 does not, so a length that fits cannot settle the guess.
  for (const bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "padded" : "unpadded");
    Put("cut.wav", RiffImage({{"fmt ", kFmt}, {"note", "odd"}, {"data", samples, 1000000}}, pad));
    EXPECT_EQ(ReadWaveFile(W), 0);
    EXPECT_EQ(W.ChunkCount, 1u);
    EXPECT_EQ(lines, (ChunkLineList{"note\todd\r"}));
    // "note" takes 8 + 3 = 11 bytes, so the samples start at 55, or at 56 with the pad byte.
    EXPECT_EQ(W.DataOffset, 12u + 24 + 11 + (pad ? 1 : 0) + 8);
    EXPECT_EQ(W.DataBlockSize, samples.size());
    EXPECT_TRUE(sink.Boxes().empty());
  }
}

TEST_F(ReaderTest, UnknownChunkDiagnosticInDebugMode) {
  DebugMode = true;
  // "LIST" is here to show that a known chunk brings no such box. The id appears as a
  // little-endian number, so the last letter of "ixml", 6C, comes first.
  Put("u.wav", RiffImage({{"fmt ", kFmt}, {"ixml", "<a/>"}, {"LIST", "INFO"}, {"data", ""}}));
  EXPECT_EQ(ReadWaveFile(W), 0);
  EXPECT_EQ(sink.Texts(), (std::vector<std::string>{
                              "unknown chunk found:\r\r4\t\t= dTempOffset \r$6C6D7869\t = ixml\r"
                              "$00000004\t = Länge des Chunks"}));
}

TEST_F(ReaderTest, OpenFailureKeepsThePreviousFile) {
  Put("good.wav", RiffImage({{"fmt ", kFmt}, {"LIST", "INFO"}, {"data", std::string(8, 1)}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  W.FileName = drive.path("missing.wav");
  // The result is the I/O code itself: 2 for a missing file, and 3 further down for a missing
  // folder. Two boxes come, first the one of the failed call, then the one that sums it up.
  EXPECT_EQ(ReadWaveFile(W), 2);
  EXPECT_EQ(
      sink.Boxes(),
      (std::vector<RecordedBox>{
          {BoxKind::Warning, IoBox("function ReadWaveFile", "WaveFile IOerror 101 Reset", 2), ""},
          {BoxKind::Warning, "Error on OPEN (Code 2)", ""}}));
  // Nothing may be cleared before the file is open. A failed open leaves the old file in the
  // record, unlike a short header, which is found after the open and empties it.
  EXPECT_EQ(W.ChunkCount, 1u);
  EXPECT_EQ(W.DataBlockSize, 8u);
  EXPECT_EQ(W.Hdr.nChannels, 2);

  sink.Clear();
  W.FileName = "C:\\no folder\\x.wav";
  EXPECT_EQ(ReadWaveFile(W), 3);
  EXPECT_EQ(sink.Texts().back(), "Error on OPEN (Code 3)");
}

// The ids in file order. An empty chain gives an empty list, which relies on FirstpChunk giving
// null for a null chain.
std::vector<std::string> ChainIds(const RWave& W) {
  std::vector<std::string> ids;
  for (pChunk c = FirstpChunk(W.ChunkChain); c; c = c->Next) ids.push_back(ChunkIdToText(c->ID));
  return ids;
}

// The frame around a message about damage. The file name is fixed in it, so an image compared with
// this text has to be put as "a.wav".
std::string Damaged(const std::string& lines) {
  return "Die Datei \"C:\\a.wav\" ist möglicherweise beschädigt:\r" + lines +
         "\rSonivue liest sie, soweit ihre Angaben stimmen.";
}

// Offsets: "ds64" without a table ends at 48; "fmt " content at 56; "data" content at 80.
TEST_F(ReaderTest, Rf64AndStreamedFilesAreReadAsFarAsTheirLengthsAreTrue) {
  // One image with what the record must hold after it. Every case is readable, so the expected
  // result is 0 throughout and the differences are in the offsets, the chain and the messages.
  struct Case {
    const char* name;
    std::string image;
    std::uint64_t dataOffset;
    std::uint64_t dataBlockSize;
    std::vector<std::string> chain;
    std::vector<std::string> messages;
    // Whether the record keeps a "ds64". That is so even for one cut to 12 bytes; it is false just
    // where the file has none.
    bool ds64;
  };
  // Not printable at the start: a streamed "data" of length 0 is told from a chunk by it.
  const std::string samples =
      "\x01\x02"
      "cdefgh";
  // A header with this length says that the real one is not in it: an RF64 file gives it in
  // "ds64", and a plain file left it unset while streaming.
  const std::uint32_t unset = 0xFFFFFFFF;
  // More than 32 bits can hold and far more than these small files have. The RIFF size alone
  // brings no message, as the cases without one show.
  const std::uint64_t riff = 5000000000ULL;
  // A table entry is 12 bytes, which moves the samples from 80 to 92. Where "ds64" claims 4000
  // bytes, the scan still goes on at 48, behind its 28 real ones; the 68 bytes in the message are
  // 28 + 24 + 16. A "LIST" whose length is unknown ends the walk, so "note" behind it is not
  // chained either.
  const std::vector<Case> cases = {
      {"RF64 with a table entry",
       Rf64Image({{"ds64", Ds64Content(riff, 8, 2, {{"LIST", 4}})},
                  {"fmt ", kFmt},
                  {"data", samples, unset},
                  {"LIST", "INFO", unset}}),
       92,
       8,
       {"LIST"},
       {},
       true},
      {"BW64",
       Rf64Image({{"ds64", Ds64Content(riff, 8, 2)}, {"fmt ", kFmt}, {"data", samples, unset}},
                 "BW64"),
       80,
       8,
       {},
       {},
       true},
      {"ds64 missing",
       Rf64Image({{"fmt ", kFmt}, {"data", samples, unset}}),
       44,
       8,
       {},
       {Damaged("Der Abschnitt \"ds64\" mit den 64-Bit-Längen fehlt.")},
       false},
      {"ds64 cut",
       Rf64Image({{"ds64", Ds64Content(riff, 8, 2).substr(0, 12)},
                  {"fmt ", kFmt},
                  {"data", samples, unset}}),
       64,
       8,
       {},
       {Damaged("Der Abschnitt \"ds64\" ist unvollständig: 12 von 28 Bytes.")},
       true},
      {"ds64 table cut",
       Rf64Image(
           {{"ds64", Ds64Content(riff, 8, 2, {}, 2)}, {"fmt ", kFmt}, {"data", samples, unset}}),
       80,
       8,
       {},
       {Damaged("Die Tabelle in \"ds64\" nennt 2 Längen, die Datei enthält 0 davon.")},
       true},
      {"ds64 lies about the samples",
       Rf64Image({{"ds64", Ds64Content(riff, 6000000000ULL, 2)},
                  {"fmt ", kFmt},
                  {"data", samples, unset}}),
       80,
       8,
       {},
       {Damaged("\"ds64\" gibt 6000000000 Bytes Samples an, die Datei enthält 8 davon.")},
       true},
      {"ds64 larger than the file",
       Rf64Image(
           {{"ds64", Ds64Content(riff, 8, 2), 4000}, {"fmt ", kFmt}, {"data", samples, unset}}),
       80,
       8,
       {},
       {Damaged("Der Abschnitt \"ds64\" ist laut Kopf 4000 Bytes lang, die Datei enthält 68 "
                "davon.")},
       true},
      {"a length ds64 lacks",
       Rf64Image({{"ds64", Ds64Content(riff, 8, 2)},
                  {"fmt ", kFmt},
                  {"data", samples, unset},
                  {"LIST", "INFO", unset},
                  {"note", "abcd"}}),
       80,
       8,
       {},
       {Damaged("Die Länge des Abschnitts \"LIST\" steht nicht in \"ds64\"; was dahinter liegt, "
                "wird nicht gelesen.")},
       true},
      {"plain RIFF, data length 0xFFFFFFFF",
       RiffImage({{"fmt ", kFmt}, {"LIST", "INFO"}, {"data", samples, unset}}),
       56,
       8,
       {"LIST"},
       {},
       false},
      {"plain RIFF, data length 0",
       RiffImage({{"fmt ", kFmt}, {"data", samples, 0}}),
       44,
       8,
       {},
       {},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink.Clear();
    Put("a.wav", c.image);
    EXPECT_EQ(ReadWaveFile(W), 0);
    EXPECT_EQ(W.DataOffset, c.dataOffset);
    EXPECT_EQ(W.DataBlockSize, c.dataBlockSize);
    // The samples are the same 8 bytes in every case, so a DataOffset that is right while the page
    // was read from elsewhere would still fail here.
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 8), samples);
    EXPECT_EQ(ChainIds(W), c.chain) << "\"ds64\" never goes into the chain";
    EXPECT_EQ(W.ChunkLines->size(), c.chain.size());
    EXPECT_EQ(sink.Texts(), c.messages);
    EXPECT_EQ(W.Ds64.has_value(), c.ds64);
    EXPECT_EQ(W.Hdr.nChannels, 2);
  }

  // A plain file read next describes no "ds64" of the file before.
  Put("b.wav", RiffImage({{"fmt ", kFmt}, {"data", samples}}));
  // The case before it in the table is plain too, but the record has also held "ds64" values and
  // the ids of RF64 files in this test, and neither may remain.
  ASSERT_EQ(ReadWaveFile(W), 0);
  EXPECT_FALSE(W.Ds64);
  EXPECT_EQ(W.RiffId, wavefile::kIdRiff);
}

// The bytes this process has read so far, by every read call on any file.
std::uint64_t BytesReadSoFar() {
  // The kernel counts rchar at the read calls, so data served from the page cache counts as well
  // and the figure does not depend on what was read earlier.
  std::ifstream io("/proc/self/io");
  for (std::string key; io >> key;) {
    std::uint64_t value = 0;
    io >> value;
    if (key == "rchar:") return value;
  }
  // ASSERT_ macros need a function that returns void, so the failure is only recorded and 0 is
  // returned.
  ADD_FAILURE() << "/proc/self/io gives no rchar";
  return 0;
}

// Bytes at the end of a sparse file, as a recorder's last frames.
void WriteAt(const std::string& native, std::uint64_t offset, const std::string& bytes) {
  // Opened without O_TRUNC or O_CREAT: the file must exist already and keep its size, as pwrite
  // fills in just the few bytes at the offset.
  const int fd = open(native.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
            static_cast<ssize_t>(bytes.size()));
  close(fd);
}

TEST_F(ReaderTest, SparseFilesPastFourGibibytesOpenQuicklyAndPageToTheirEnd) {
  struct Case {
    const char* name;
    std::uint64_t size;
    bool rf64;
  };
  // Both sizes lie past 4294967296 bytes, where a 32-bit offset wraps. They are 5368709120 and
  // 4831838208.
  const std::vector<Case> cases = {
      {"RF64 of 5 GiB", 5ULL << 30, true},
      {"plain RIFF of 4.5 GiB with an unset data length", (9ULL << 30) / 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink.Clear();
    const std::uint64_t headBytes = c.rf64 ? 80 : 44;
    // Divisible by 4 in both cases, 5368709040 and 4831838164, so the file ends on a whole frame
    // and the last 8 bytes are its last two frames.
    const std::uint64_t dataBytes = c.size - headBytes;
    // The size in "ds64" leaves out the first 8 bytes, the id and the length, as the RIFF length
    // does. The plain file has no true length anywhere, so the reader has to take it from the file
    // size.
    const std::string head =
        c.rf64 ? Rf64Image({{"ds64", Ds64Content(c.size - 8, dataBytes, dataBytes / 4)},
                            {"fmt ", kFmt},
                            {"data", "", 0xFFFFFFFF}})
               : RiffImage({{"fmt ", kFmt}, {"data", "", 0xFFFFFFFF}});
    // The expected offsets rest on these header sizes, so a change in the image builders stops the
    // test here and not in a puzzling comparison later.
    ASSERT_EQ(head.size(), headBytes);
    Put("big.wav", head + "firstfra");
    const std::string native = drive.nativePath("big.wav");
    // Growing the file by truncate leaves a hole that reads as zeros and takes almost no disk
    // space.
    ASSERT_EQ(truncate(native.c_str(), static_cast<off_t>(c.size)), 0);
    WriteAt(native, c.size - 8, "lastfram");

    // What the reader reads, not how fast this machine reads it.
    const std::uint64_t readBefore = BytesReadSoFar();
    ASSERT_EQ(ReadWaveFile(W), 0);
    // Less than 1 MiB for a file of several GiB, so a scan through the samples cannot pass.
    EXPECT_LT(BytesReadSoFar() - readBefore, 1u << 20) << "headers and one page only";
    EXPECT_TRUE(sink.Texts().empty());
    EXPECT_EQ(W.FileSize, c.size);
    EXPECT_EQ(W.DataOffset, headBytes);
    EXPECT_EQ(W.DataBlockSize, dataBytes);
    EXPECT_EQ(W.DataBlockSize / W.Hdr.nBlockAlign, dataBytes / 4);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 8), "firstfra");

    // The last page of a 500-frame view holds the last two frames at its end.
    const std::int64_t frames = static_cast<std::int64_t>(dataBytes / 4);
    // The 1 taken off keeps a view that ends exactly on a page from getting an empty page behind
    // it. For 5 GiB there are 1342177260 frames, which gives page 2684354.
    const std::int64_t lastPage = (frames - 1) / 500;
    ASSERT_EQ(ReloadWaveData(W, lastPage, 500), 0);
    // On that page 260 frames are left, 1040 bytes, so "lastfram" has to stand at bytes 1032 to
    // 1039.
    const std::uint64_t onPage = static_cast<std::uint64_t>(frames - lastPage * 500) * 4;
    EXPECT_EQ(std::string(buffer.begin() + onPage - 8, buffer.begin() + onPage), "lastfram");
    EXPECT_TRUE(sink.Texts().empty());
  }
}

TEST_F(ReaderTest, MissingSampleBufferIsAnInternalError) {
  // Taken away before the read: a good file must still end in -1 and a message, not in a write
  // through a null pointer.
  W.DataBuffer = nullptr;
  Put("a.wav", RiffImage({{"fmt ", kFmt}, {"data", "abcd"}}));
  EXPECT_EQ(ReadWaveFile(W), -1);
  EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"Internal Error:\rPointer is NIL"}));
}

// Tests of paging within a file that ReadWaveFile has already read, as ReloadWaveData uses the
// name, size and format the record got from it.
class ReloadTest : public WaveTest {
 protected:
  void SetUp() override {
    std::vector<std::int16_t> samples(3000);
    // Each sample holds its own index, 0 to 2999, so a value on the page tells where it came from:
    // frame f has 2f and 2f + 1.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i);
    Put("r.wav", PcmFile(2, samples));  // 1500 frames of 4 bytes
    ASSERT_EQ(ReadWaveFile(W), 0);
  }
  // Puts a sample together from its low and high byte, so the result does not depend on the byte
  // order or alignment of this machine.
  std::int16_t SampleAt(std::size_t index) const {
    return static_cast<std::int16_t>(buffer[2 * index] | (buffer[2 * index + 1] << 8));
  }
};

TEST_F(ReloadTest, LastPageIsReadToTheEndAndZeroFilled) {
  // Page 2 of a 500-frame-wide view starts at frame 1000: 500 frames, 2000 bytes left.
  EXPECT_EQ(ReloadWaveData(W, 2, 500), 0);
  // Frame 1000 starts with sample 2000, and the 1000 samples left end with 2999 at index 999.
  EXPECT_EQ(SampleAt(0), 2000);
  EXPECT_EQ(SampleAt(999), 2999);
  // This place held sample 1000 after the read in SetUp, so a zero shows that the rest of the page
  // was cleared and not left over.
  EXPECT_EQ(SampleAt(1000), 0);
  EXPECT_EQ(buffer[4095], 0);
  EXPECT_TRUE(sink.Boxes().empty());
  EXPECT_FALSE(W.f.IsOpen());
}

TEST_F(ReloadTest, ChangedOrMissingFileIsReported) {
  // Four more bytes change the size of the file, and that is what a reload compares with the size
  // in the record.
  WriteNative(drive.nativePath("r.wav"), Get("r.wav") + "more");
  // A mark that is not in the file at this place, where sample 0 has a zero byte, so even a
  // partial read would show.
  buffer[0] = 0x55;
  EXPECT_EQ(ReloadWaveData(W, 0, 500), -1);
  EXPECT_EQ(buffer[0], 0x55) << "buffer untouched";
  EXPECT_EQ(sink.Boxes(),
            (std::vector<RecordedBox>{
                {BoxKind::Warning,
                 "Error on RELOAD FILESIZE:\ranother application has changed this file", ""}}));

  sink.Clear();
  unlink(drive.nativePath("r.wav").c_str());
  // A missing file gives the I/O code 2, unlike the -1 of a changed one. The record is still the
  // one from SetUp.
  EXPECT_EQ(ReloadWaveData(W, 0, 500), 2);
  EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"Error on RELOAD OPEN (Code 2)"}));

  // Without a name the reload gives up with -1, not with the code of a failed open.
  W.FileName.clear();
  EXPECT_EQ(ReloadWaveData(W, 0, 500), -1);
}

}  // namespace
