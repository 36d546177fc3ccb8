// The small shared routines: chunk IDs and contents as text, derived names, empty files,
// free space, and the I/O error box.
#include "platform/error_text.h"
#include "platform/file_ops.h"
#include "platform/io_status.h"
#include "wavefile/file_helpers.h"
#include "wavefile/io_check.h"
#include "wavefile/wave_builder.h"
#include "wavefile/wave_fixture.h"
#include "wavefile/wave_text.h"

using namespace testing_support;

namespace {

TEST(WaveTextTest, ChunkIdsAndPrintableContent) {
  // The ID is a number whose lowest byte is the first character: 0x66 'f', 0x6D 'm', 0x74 't',
  // 0x20 ' '.
  EXPECT_EQ(ChunkIdToText(0x20746D66), "fmt ");
  EXPECT_EQ(ChunkIdToText(0x5453494C), "LIST");
  const unsigned char bytes[] = {'a', 0, 9, 10, 13, 31, 32, 127, 200, 1};
  // Tab, line feed and carriage return survive; the other control bytes (0, 31, 1) each become one
  // space, so the length stays 10. Bytes from 127 up pass unchanged.
  EXPECT_EQ(PrintableText(bytes, sizeof bytes), std::string("a \t\n\r  \x7F\xC8 "));
  EXPECT_EQ(PrintableText(bytes, 0), "");
}

TEST(WaveTextTest, PathWithoutExt) {
  // Only the last dot behind the last backslash starts an extension, so "my.folder" keeps its dot.
  // The 300-character name must come back uncut.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:\\Music\\take7.wav", "C:\\Music\\take7"},
      {"C:\\Music\\take.7.wav", "C:\\Music\\take.7"},
      {"C:\\Music\\take7", "C:\\Music\\take7"},
      {"C:\\my.folder\\take7", "C:\\my.folder\\take7"},
      {"C:\\" + std::string(300, 'a') + ".wav", "C:\\" + std::string(300, 'a')},
      {"", ""},
  };
  for (const auto& [path, base] : cases) EXPECT_EQ(PathWithoutExt(path), base) << path;
}

class FileHelpersTest : public WaveTest {};

TEST_F(FileHelpersTest, CreateEmptyFile) {
  WriteNative(drive.nativePath("x.wav"), "content");
  // Without leave to replace, an existing file is refused with -1 and keeps its content; with it,
  // the same file is emptied.
  EXPECT_EQ(CreateEmptyFile(drive.path("x.wav"), false), -1);
  EXPECT_EQ(Get("x.wav"), "content");
  EXPECT_EQ(CreateEmptyFile(drive.path("x.wav"), true), 0);
  EXPECT_TRUE(Exists("x.wav"));
  EXPECT_EQ(Get("x.wav"), "");
  EXPECT_EQ(CreateEmptyFile(drive.path("new.wav"), false), 0);
  EXPECT_TRUE(Exists("new.wav"));
  EXPECT_EQ(CreateEmptyFile(drive.path("no folder\\y.wav"), true), 2001);
  EXPECT_EQ(platform::IOResult(), 0) << "no status is left pending";
}

TEST_F(FileHelpersTest, DriveFreeBytesAsksTheDriveOfThePath) {
  EXPECT_EQ(DriveFreeBytes(""), 0);
  // Drive numbers count from A = 1, so 3 is the C: drive that the path below names.
  const std::int64_t free = platform::DiskFree(3);
  EXPECT_GT(free, 0);
  // Lower case names the same drive; the figure may move a little between the calls.
  EXPECT_NEAR(static_cast<double>(DriveFreeBytes("c:\\x.wav")), static_cast<double>(free),
              64.0 * 1024 * 1024);
  EXPECT_EQ(DriveFreeBytes("Q:\\x.wav"), -1) << "a drive that is not mapped";
}

TEST_F(FileHelpersTest, CheckIOShowsTheBoxAndClearsTheStatus) {
  EXPECT_EQ(CheckIO("function X", "Step"), 0);
  EXPECT_TRUE(sink.Boxes().empty());
  // Plants a pending status, which CheckIO must return, show and clear.
  platform::SetIoStatus(112);
  EXPECT_EQ(CheckIO("function X", "BlockWrite"), 112);
  EXPECT_EQ(platform::IOResult(), 0);
  std::string text = platform::SysErrorMessage(112);
  // A text shorter than two bytes would make the unsigned subtraction below wrap to a huge size,
  // so the test stops here first.
  ASSERT_GE(text.size(), 2u);
  text.resize(text.size() - 2);  // without its trailing line break
  EXPECT_EQ(
      sink.Boxes(),
      (std::vector<platform::RecordedBox>{
          {platform::BoxKind::Warning, "function X\rBlockWrite  (Code 112)\r\r" + text, ""}}));
}

}  // namespace
