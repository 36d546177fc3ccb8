// The Broadcast Wave description: read from the chunk's content, written back in place.
#include "wavefile/bext_description.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/io_status.h"
#include "support/temp_drive.h"
#include "wavefile/reader.h"
#include "wavefile/wave_builder.h"
#include "wavefile/wave_fixture.h"

using namespace testing_support;
using namespace std::string_literals;

namespace {

// Checks how a description is cut out of the chunk's bytes, which encoding those bytes are taken
// for, how edited text is turned back into bytes, and how the result is written into a file. The
// text functions are tested on plain strings. The file tests build whole images, read them into
// the record W with ReadWaveFile, and write from that record, so reading has to come first. They
// then compare the whole file, which also shows any change outside the field.
TEST(BextDescriptionText, StopsAtZeroAt256BytesAndAtTheContentsEnd) {
  const std::string withZero("abc\0def", 7);
  const std::string long300(300, 'q');
  const auto bytes = [](const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
  };
  EXPECT_EQ(wavefile::BextDescriptionText(bytes(withZero), 7), "abc");
  EXPECT_EQ(wavefile::BextDescriptionText(bytes(long300), 300), std::string(256, 'q'));
  EXPECT_EQ(wavefile::BextDescriptionText(bytes(long300), 5), "qqqqq");
  EXPECT_EQ(wavefile::BextDescriptionText(nullptr, 10), "");
}

// The text is judged as a whole. In "Latin-1 after UTF-8" the lone F6 is not valid UTF-8, so the
// valid pair C3 B6 before it is also shown as two Latin-1 characters.
TEST(BextTextAsUtf8, ReadsWellFormedUtf8AsUtf8AndEveryOtherTextAsLatin1) {
  struct Case {
    std::string what;
    std::string bytes;
    std::string shown;  // UTF-8
    wavefile::BextEncoding encoding;
  };
  using enum wavefile::BextEncoding;
  // The malformed rows would decode to something if taken bit by bit: C0 AF to U+002F, ED A0 80 to
  // U+D800, F4 90 80 80 to U+110000. UTF-8 forbids all three, and E2 82 lacks its third byte.
  const Case cases[] = {
      {"empty", "", "", Utf8},
      {"ASCII", "Take 7", "Take 7", Utf8},
      {"UTF-8", "K\xC3\xB6nig \xE2\x82\xAC \xF0\x9F\x8E\xB5", "König € 🎵", Utf8},
      {"Latin-1", "K\xF6nig", "König", Latin1},
      {"Latin-1 after UTF-8", "\xC3\xB6 \xF6", "Ã¶ ö", Latin1},
      {"overlong slash", "\xC0\xAF", "À¯", Latin1},
      {"surrogate", "\xED\xA0\x80", "í\xC2\xA0\xC2\x80", Latin1},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "ô\xC2\x90\xC2\x80\xC2\x80", Latin1},
      {"sequence cut at the end", "ab\xE2\x82", "abâ\xC2\x82", Latin1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(wavefile::BextTextEncoding(c.bytes), c.encoding);
    EXPECT_EQ(wavefile::BextTextAsUtf8(c.bytes), c.shown);
  }
}

// The field's previous bytes steer both choices: UTF-8 stays UTF-8, and the kind of line end
// already there is used for every line. Without earlier line ends, CR LF is expected.
TEST(BextTextBytes, LatinOneWhereItFitsUtf8WhereItMustLineEndsAsTheFieldHadThem) {
  struct Case {
    std::string what;
    std::string text;  // UTF-8, as the window holds it
    std::string previous;
    std::string bytes;
    // Left empty when the text comes back unchanged.
    std::string readBack;  // the text as read again, where its line ends differ
  };
  // In the CR LF row the literal is split after \xDF because a hex escape takes in every hex digit
  // that follows, and the "e" would become part of it.
  const Case cases[] = {
      {"Latin-1 field", "König Ludwig", "K\xF6nig", "K\xF6nig Ludwig", ""},
      {"UTF-8 field", "König", "K\xC3\xB6nig", "K\xC3\xB6nig", ""},
      {"ASCII field", "König", "King", "K\xF6nig", ""},
      {"no field", "Tür", "", "T\xFCr", ""},
      {"a character Latin-1 lacks", "5 €", "K\xF6nig", "5 \xE2\x82\xAC", ""},
      {"a character Latin-1 lacks, ASCII field", "5 €", "King", "5 \xE2\x82\xAC", ""},
      // As Latin-1 these two bytes would read back as "ä".
      {"Latin-1 bytes that form UTF-8", "Ã¤", "K\xF6nig", "\xC3\x83\xC2\xA4", ""},
      {"ASCII into a Latin-1 field", "King", "K\xF6nig", "King", ""},
      {"CR LF field", "sTAKE=01\nGröße\n", "sTAKE=01\r\n",
       "sTAKE=01\r\nGr\xF6\xDF"
       "e\r\n",
       "sTAKE=01\r\nGröße\r\n"},
      {"CR LF field, CR LF kept", "a\r\nb", "x\r\ny", "a\r\nb", ""},
      {"field without line ends", "a\nb", "x", "a\r\nb", "a\r\nb"},
      {"LF field", "a\r\nb\nc", "x\ny", "a\nb\nc", "a\nb\nc"},
      {"a lone CR", "a\rb", "x\r\ny", "a\r\nb", "a\r\nb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = wavefile::BextTextBytes(c.text, c.previous);
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(wavefile::BextTextAsUtf8(bytes), c.readBack.empty() ? c.text : c.readBack);
  }
}

class ChainBextDescriptionTest : public WaveTest {};

TEST_F(ChainBextDescriptionTest, TakesTheFirstBextChunksDescription) {
  // The s suffix keeps the zero byte in the string. Without it the x filler would follow the name
  // directly and be read as part of the description.
  std::string first = "Erster\0"s;
  first.resize(602, 'x');
  std::string second = "Zweiter";
  second.resize(602, '\0');
  Put("two.wav", RiffImage({{"fmt ", FmtContent(1, 8000, 16)},
                            {"bext", first},
                            {"bext", second},
                            {"data", Samples16({1})}}));
  ASSERT_EQ(ReadWaveFile(W), 0);
  EXPECT_EQ(wavefile::ChainBextDescription(W.ChunkChain), "Erster");
  EXPECT_EQ(wavefile::ChainBextDescription(nullptr), "");
}

// A Broadcast Wave file: "fmt ", an odd-length chunk with its pad byte, "bext", "data".
std::string BwfImage(const std::string& description, std::size_t bextSize = 602) {
  // The description is zero-padded to 256 bytes, and what follows is filled with non-zero bytes,
  // so zeros written past the field would show in a comparison. A bextSize of 100 cuts the content
  // inside the field itself.
  std::string bext = description;
  bext.resize(256, '\0');
  bext += std::string("Originator");
  bext.resize(bextSize, '\x07');
  return RiffImage({{"fmt ", FmtContent(2, 44100, 16)},
                    {"note", "odd"},
                    {"bext", bext},
                    {"data", Samples16({1, -1, 2, -2})}},
                   true);
}

class WriteBextDescriptionTest : public WaveTest {
 protected:
  void SetUp() override { Put("b.wav", BwfImage("Alte Beschreibung")); }
  // Reads `name` as the window does when it is selected, then saves `text` from its record.
  wavefile::BextWriteOutcome ReadAndWrite(const std::string& name, const std::string& text) {
    W.FileName = drive.path(name);
    // EXPECT rather than ASSERT, because ASSERT_ macros return without a value and do not compile
    // in a function that returns one.
    EXPECT_EQ(ReadWaveFile(W), 0);
    return wavefile::WriteBextDescription(W, text);
  }
  std::string OnDisk() { return Get("b.wav"); }
};

// The new text has 9 bytes and the old one 17, so the old tail must be replaced by zeros. The
// bytes are expected just as they were passed, with no change of encoding. A text of 256 bytes
// fills the field and leaves no room for a closing zero.
TEST_F(WriteBextDescriptionTest, RewritesOnlyTheDescriptionFieldZeroPadded) {
  const auto outcome = ReadAndWrite("b.wav", "Neu: Tür");
  EXPECT_EQ(outcome.result, wavefile::BextWriteResult::Written);
  EXPECT_EQ(OnDisk(), BwfImage("Neu: Tür"));
  EXPECT_EQ(ReadAndWrite("b.wav", std::string(256, 'x')).result,
            wavefile::BextWriteResult::Written);
  EXPECT_EQ(OnDisk(), BwfImage(std::string(256, 'x')));
}

TEST_F(WriteBextDescriptionTest, RefusesWhatItCannotWriteAndLeavesTheFile) {
  const std::string before = OnDisk();
  // One byte more than the field holds.
  EXPECT_EQ(ReadAndWrite("b.wav", std::string(257, 'x')).result,
            wavefile::BextWriteResult::TooLong);
  EXPECT_EQ(OnDisk(), before);

  Put("gone.wav", before);
  W.FileName = drive.path("gone.wav");
  ASSERT_EQ(ReadWaveFile(W), 0);
  // Removed only after reading, so the record still describes a file that is no longer there.
  std::filesystem::remove(drive.nativePath("gone.wav"));
  const auto missing = wavefile::WriteBextDescription(W, "x");
  EXPECT_EQ(missing.result, wavefile::BextWriteResult::IoError);
  EXPECT_EQ(missing.ioCode, platform::kErrFileNotFound);
  EXPECT_EQ(platform::IOResult(), 0) << "no status may stay pending";

  WriteNative(drive.nativePath("plain.wav"), PcmFile(1, {1, 2, 3}));
  EXPECT_EQ(ReadAndWrite("plain.wav", "x").result, wavefile::BextWriteResult::NoBextChunk);
  // A chunk of 100 bytes cannot hold the 256-byte field and counts as no chunk at all.
  const std::string shortBext = BwfImage("kurz", 100);
  WriteNative(drive.nativePath("short.wav"), shortBext);
  EXPECT_EQ(ReadAndWrite("short.wav", "x").result, wavefile::BextWriteResult::NoBextChunk);
  EXPECT_EQ(Get("short.wav"), shortBext);
}

// The field is found where the reader found the chunk, whatever form of RIFF holds it.
TEST_F(WriteBextDescriptionTest, WritesIntoRf64AndBw64Files) {
  const auto image = [](const std::string& form, const std::string& description) {
    std::string bext = description;
    bext.resize(602, '\0');
    const std::string samples = Samples16({1, -1, 2, -2});
    return Rf64Image({{"ds64", Ds64Content(0, samples.size(), 4, {})},
                      {"fmt ", FmtContent(2, 44100, 16)},
                      {"bext", bext},
                      {"data", samples}},
                     form);
  };
  for (const std::string form : {"RF64", "BW64"}) {
    SCOPED_TRACE(form);
    Put("64.wav", image(form, "Alt"));
    EXPECT_EQ(ReadAndWrite("64.wav", "Neu").result, wavefile::BextWriteResult::Written);
    // Both images differ only in the description, so equality shows that the headers and samples
    // were left alone.
    EXPECT_EQ(Get("64.wav"), image(form, "Neu"));
  }
}

// Another program rewrote the file after it was read, with the chunk elsewhere: the field
// is written where it stands now, and nothing of the other program's file is overwritten.
TEST_F(WriteBextDescriptionTest, AFileChangedSinceItWasReadIsReadAgainFirst) {
  // ReadAndWrite would read the file again after the change, so the steps are done one by one
  // here.
  W.FileName = drive.path("b.wav");
  ASSERT_EQ(ReadWaveFile(W), 0);
  // The JUNK chunk takes 1008 bytes where the "note" chunk took 12, so "bext" lies 996 bytes
  // further on. A write at the old place would land among the j bytes.
  const auto moved = [](const std::string& description) {
    std::string bext = description;
    bext.resize(602, '\0');
    return RiffImage({{"fmt ", FmtContent(2, 44100, 16)},
                      {"JUNK", std::string(1000, 'j')},
                      {"bext", bext},
                      {"data", Samples16({3, -3})}});
  };
  ChangeBehindTheProgramsBack(drive.nativePath("b.wav"), moved("Fremd"));
  EXPECT_EQ(wavefile::WriteBextDescription(W, "Neu").result, wavefile::BextWriteResult::Written);
  EXPECT_EQ(OnDisk(), moved("Neu"));

  // Brings the record up to date with the moved layout, so that the cut below is the only
  // difference.
  ASSERT_EQ(ReadWaveFile(W), 0);
  // Cut to a header by now: nothing is written into what is left.
  ChangeBehindTheProgramsBack(drive.nativePath("b.wav"), "RIFF");
  // Leaves open which failure is reported.
  EXPECT_NE(wavefile::WriteBextDescription(W, "Neu").result, wavefile::BextWriteResult::Written);
  EXPECT_EQ(OnDisk(), "RIFF");
}

}  // namespace
