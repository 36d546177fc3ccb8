// Edits refuse a file whose format or data they cannot make sense of, before they write.
#include "wavefile/format_check.h"

#include "wavefile/extract.h"
#include "wavefile/reader.h"
#include "wavefile/split.h"
#include "wavefile/strip_silence.h"
#include "wavefile/wave_builder.h"
#include "wavefile/wave_fixture.h"

using namespace testing_support;

namespace {

using FormatCheckTest = WaveTest;

// Builds a 16-byte fmt content whose fields may contradict each other: the byte rate follows from
// blockAlign, but blockAlign is not derived from channels and bits. That lets a case put 24-bit
// stereo, which needs 6 bytes, in frames of 8.
std::string RawFmt(std::uint16_t channels, std::uint16_t blockAlign, std::uint16_t bits) {
  return U16(1) + U16(channels) + U32(44100) + U32(44100u * blockAlign) + U16(blockAlign) +
         U16(bits);
}

TEST_F(FormatCheckTest, EveryEditRefusesWhatItCannotUnderstandAndWritesNothing) {
  struct Case {
    const char* what;
    std::string image;
    std::string fault;
  };
  // 96 is a multiple of each nonzero frame size below (1, 2, 4 and 8), so a partial last frame
  // cannot be what gets a case refused.
  const std::string samples(96, '\x01');
  const auto file = [&](const std::string& fmt) {
    return RiffImage({{"fmt ", fmt}, {"data", samples}});
  };
  const std::vector<Case> cases = {
      {"no channels", file(RawFmt(0, 2, 16)), "ihr Format ist ungültig (0 Kanäle)"},
      {"no frame size", file(RawFmt(2, 0, 16)), "ihr Format ist ungültig (Blockgröße 0)"},
      {"1-bit samples", file(RawFmt(2, 1, 1)), "ihr Format ist ungültig (1 Bit je Sample)"},
      {"65,535 channels in 4 bytes", file(RawFmt(65535, 4, 16)),
       "ihr Format ist ungültig (Blockgröße 4 bei 65535 Kanälen zu 16 Bit)"},
      {"24-bit stereo in 8 bytes", file(RawFmt(2, 8, 24)),
       "ihr Format ist ungültig (Blockgröße 8 bei 2 Kanälen zu 24 Bit)"},
      {"no data chunk", RiffImage({{"fmt ", FmtContent(2, 44100, 16)}, {"LIST", "INFO"}}),
       "sie hat keinen \"data\"-Chunk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put("odd.wav", c.image);
    sink.Clear();
    // Reading must succeed, so that the refusals come from the edits and not from the reader.
    ASSERT_EQ(ReadWaveFile(W), 0);
    EXPECT_FALSE(ExtractionTakes(W)) << "the window offers no extraction";
    EXPECT_EQ(SplitWaveFile(W, 1), -1);
    EXPECT_EQ(StripSilence(W, 24), -1);
    EXPECT_EQ(WFextractClosedMultichannelFileToMono(W), -1);
    const std::string refusal =
        "Die Datei  \"C:\\odd.wav\"  wird nicht bearbeitet:\r" + c.fault + ".";
    // One text from each of the three edits, none from the read or from ExtractionTakes. The sink
    // is emptied for each case, so earlier refusals do not count.
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{refusal, refusal, refusal}));
    EXPECT_EQ(FolderContent(drive.native()), (std::vector<std::string>{"odd.wav"}));
    EXPECT_EQ(Get("odd.wav"), c.image);
  }
}

// Formats whose frames the edits do understand pass, coded ones among them (split copies
// their bytes).
TEST_F(FormatCheckTest, FormatsOfWholeFramesPass) {
  for (const std::string& fmt :
       {FmtContent(1, 8000, 8), FmtContent(2, 44100, 24), FmtContent(6, 48000, 32, 3),
        ExtensibleFmtContent(2, 48000, 24, 0x3, 1, 20), FmtContent(2, 8000, 8, 7)}) {
    // 48 bytes are whole frames in each of these formats, for instance 8 frames of 24-bit stereo
    // at 6 bytes.
    Put("fine.wav", RiffImage({{"fmt ", fmt}, {"data", std::string(48, '\0')}}));
    ASSERT_EQ(ReadWaveFile(W), 0);
    EXPECT_EQ(FormatFault(W), std::nullopt) << testing::PrintToString(fmt);
  }
}

}  // namespace
