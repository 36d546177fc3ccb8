// What the main window computes without a widget: status texts, drive captions, folder
// paths, rename names, the sorted file list, and the BWF description in and out of a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "mainwindow/backup_names.h"
#include "mainwindow/drive_captions.h"
#include "mainwindow/file_listing.h"
#include "mainwindow/rename_rules.h"
#include "mainwindow/status_bar_text.h"
#include "platform/drive_map.h"
#include "platform/io_status.h"
#include "support/recording_sink.h"
#include "support/temp_drive.h"
#include "wavefile/wave_builder.h"

using namespace testing_support;
using platform::DriveType;

namespace {

// Checks the texts, paths and lists behind the main window by calling the functions directly, so
// no window is ever created. The caption, extension and backup-name rules run as tables through
// one loop, with the input streamed into the failure message to name the broken row. The drive
// cases install a drive table of their own and clear it at the end. The folder-list cases create
// real files in a temporary drive that belongs to the fixture, then ask for them by C: paths.
// Messages are caught by a recording sink that has to exist before the call it watches.
TEST(StatusPanelTexts, ShowFormatPathAndSizeOrDotsWithoutFile) {
  RWave wave;
  wave.Hdr.wBitsPerSample = 8;
  // The largest unsigned 32-bit value; formatted through a signed int it would come out as -1 Hz.
  wave.Hdr.nSamplesPerSec = 4294967295u;
  wave.FileSize = 3000000000u;  // beyond a signed 32-bit number
  const auto texts = mainwindow::StatusPanelTexts(wave, "C:\\a\\x.wav", false);
  EXPECT_EQ(texts, (std::array<std::string, 5>{"8 Bit", "Mono", "4294967295 Hz", "C:\\a\\x.wav",
                                               "3000000000 Bytes"}));
  EXPECT_EQ(mainwindow::StatusPanelTexts(wave, "C:\\x.wav", true)[1], "Stereo");
  // An empty path means no file. All five texts turn to dots even though the wave still holds 8
  // bits and a size from above.
  EXPECT_EQ(mainwindow::StatusPanelTexts(wave, "", true),
            (std::array<std::string, 5>{"...", "...", "...", "...", "..."}));
}

TEST(VolumeCaptionText, JoinsTrimmedLabelAndFileSystem) {
  struct Case {
    std::string volume, fileSystem, expected;
  };
  // The two spaces before the bracket stay even without a label, so "" and "ext4" give "  (ext4)".
  // A file system of one character, of none, or of "a" plus a control character empties the whole
  // caption, label included.
  for (const Case& c : std::vector<Case>{{"System", "NTFS", "System  (NTFS)"},
                                         {"", "ext4", "  (ext4)"},
                                         {" Musik\t", " btrfs\n", "Musik  (btrfs)"},
                                         {"Label", "x", ""},
                                         {"Label", "", ""},
                                         {"Label", std::string("a\x01", 2), ""}})
    EXPECT_EQ(mainwindow::VolumeCaptionText(c.volume, c.fileSystem), c.expected) << c.volume;
}

TEST(DriveNodeFor, GivesCaptionAndImageByDriveType) {
  // All six letters can share /tmp because only type, label and file system count here, not what
  // the folder holds.
  platform::InstallTestDrives({{'C', "/tmp", DriveType::Fixed, "System", "NTFS", false},
                               {'D', "/tmp", DriveType::Fixed, "", "ext4", false},
                               {'E', "/tmp", DriveType::CdRom, "Disc", "iso9660", true},
                               {'N', "/tmp", DriveType::Remote, "Share", "nfs", false},
                               {'R', "/tmp", DriveType::RamDisk, "", "tmpfs", false},
                               {'U', "/tmp", DriveType::Removable, "Stick", "vfat", false}});
  struct Case {
    char letter;
    std::string caption;
    int image;
  };
  // Only fixed and removable drives show their volume. E, N and R have a label or a file system in
  // the table too, yet their caption stops after the colon; R also borrows the fixed-disk image.
  for (const Case& c : std::vector<Case>{{'C', "C: System  (NTFS)", mainwindow::kImageFixedDisk},
                                         {'D', "D:   (ext4)", mainwindow::kImageFixedDisk},
                                         {'E', "E:", mainwindow::kImageCdRom},
                                         {'N', "N:", mainwindow::kImageNetwork},
                                         {'R', "R:", mainwindow::kImageFixedDisk},
                                         {'U', "U: Stick  (vfat)", mainwindow::kImageRemovable}}) {
    const auto node = mainwindow::DriveNodeFor(c.letter, platform::GetDriveType(c.letter));
    // ASSERT rather than EXPECT, because the next lines dereference the node.
    ASSERT_TRUE(node) << c.letter;
    EXPECT_EQ(node->caption, c.caption);
    EXPECT_EQ(node->image, c.image) << c.letter;
  }
  // Q is not in the installed table, and neither the type looked up for it nor an explicit Unknown
  // yields a node.
  EXPECT_FALSE(mainwindow::DriveNodeFor('Q', platform::GetDriveType('Q')));
  EXPECT_FALSE(mainwindow::DriveNodeFor('Q', DriveType::Unknown));
  platform::ClearTestDrives();
}

TEST(NodePathFromCaptions, CutsDriveCaptionAndEndsInBackslash) {
  EXPECT_EQ(mainwindow::NodePathFromCaptions({}), "");
  // The drive caption is cut after the colon: "C: System  (NTFS)" becomes "C:" and then gets its
  // backslash.
  EXPECT_EQ(mainwindow::NodePathFromCaptions({"C: System  (NTFS)"}), "C:\\");
  // Only the first caption is cut; "Take 2" further down keeps its space.
  EXPECT_EQ(mainwindow::NodePathFromCaptions({"D:", "Music", "Take 2"}), "D:\\Music\\Take 2\\");
}

TEST(NameWithWavExtension, AppendsUnlessItAlreadyEndsInWavOfAnyCase) {
  struct Case {
    std::string edited, expected;
  };
  // The ending counts only with a name in front of it, so ".wav" becomes ".wav.wav". An accepted
  // ending keeps its own case, as in "x.WAV".
  for (const Case& c : std::vector<Case>{{"Take 2", "Take 2.wav"},
                                         {"x.WAV", "x.WAV"},
                                         {"Take 1 Größe.Wav", "Take 1 Größe.Wav"},
                                         {"x.wa", "x.wa.wav"},
                                         {"x.wavs", "x.wavs.wav"},
                                         {".wav", ".wav.wav"},
                                         {".WAV", ".WAV.wav"},
                                         {"a.wav", "a.wav"},
                                         {"", ".wav"}})
    EXPECT_EQ(mainwindow::NameWithWavExtension(c.edited), c.expected) << c.edited;
}

TEST(BackedUpFileName, OnlyTheEditsOwnSuffixMarksABackup) {
  struct Case {
    std::string name;
    // No value means that the name is not a backup.
    std::optional<std::string> original;
  };
  // The suffix must match in exact case and have something before it. Only the last one comes off,
  // so "x_OLD_OLD.wav" leads back to "x_OLD.wav", itself a backup name.
  for (const Case& c : std::vector<Case>{{"take7_OLD.wav", "take7.wav"},
                                         {"a b_OLD.wav", "a b.wav"},
                                         {"x_OLD_OLD.wav", "x_OLD.wav"},
                                         {"take7_old.wav", std::nullopt},
                                         {"take7_OLD.WAV", std::nullopt},
                                         {"_OLD.wav", std::nullopt},
                                         {"OLD.wav", std::nullopt},
                                         {"take7.wav", std::nullopt}})
    EXPECT_EQ(mainwindow::BackedUpFileName(c.name), c.original) << c.name;
}

// Gives each test a temporary drive of its own. Files are created by native path and listed by C:
// path, so the path mapping is exercised as well.
class GetFileListTest : public ::testing::Test {
 protected:
  // One byte of content is enough, since the listing goes by name and never needs a valid wave
  // file.
  void Touch(const std::string& name) { WriteNative(drive_.nativePath(name), "x"); }
  TempDrive drive_;
};

TEST_F(GetFileListTest, ListsWaveFilesOnlySortedWithoutRegardToCase) {
  // The last name, "wav", has no dot and so no extension; it must stay out of the list.
  for (const char* name : {"b.wav", "A.WAV", "c.txt", "Zebra.Wav", ".hidden.wav", "wav"})
    Touch(name);
  // A folder whose name would match, to show that only files are listed.
  std::filesystem::create_directory(drive_.nativePath("d.wav"));
  std::vector<std::string> list{"left over"};
  // The final true empties the list first, so "left over" must be gone.
  EXPECT_EQ(GetFileList(list, "C:\\", "", "wav", true), 4);
  // Plain byte order would put "Zebra.Wav" before "b.wav".
  EXPECT_EQ(list, (std::vector<std::string>{".hidden.wav", "A.WAV", "b.wav", "Zebra.Wav"}));

  // Without a trailing backslash, with a prefix (compared exactly), keeping what was there.
  std::vector<std::string> kept{"z.wav"};
  // Only b.wav fits the prefix. The result is 2 because it counts the whole list, including the
  // kept "z.wav", and the new name is sorted in among the old.
  EXPECT_EQ(GetFileList(kept, "C:", "b", "wav", false), 2);
  EXPECT_EQ(kept, (std::vector<std::string>{"b.wav", "z.wav"}));
  EXPECT_EQ(GetFileList(kept, "C:", "B", "wav", true), 0);
}

TEST_F(GetFileListTest, EmptyExtensionListsEveryFile) {
  Touch("b.wav");
  Touch("a.txt");
  std::vector<std::string> list;
  EXPECT_EQ(GetFileList(list, "C:\\", "", "", true), 2);
  EXPECT_EQ(list, (std::vector<std::string>{"a.txt", "b.wav"}));
}

TEST_F(GetFileListTest, EmptyPathSaysSoAndListsNothing) {
  platform::RecordingSink sink;
  std::vector<std::string> list{"old"};
  // An empty path still clears the list, and it is reported, unlike the missing folder below.
  EXPECT_EQ(GetFileList(list, "", "", "wav", true), 0);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(sink.Texts(), std::vector<std::string>{"GetFileList()   ...  Error ?\r\rPath = "});
}

TEST_F(GetFileListTest, MissingFolderListsNothingSilently) {
  platform::RecordingSink sink;
  std::vector<std::string> list;
  EXPECT_EQ(GetFileList(list, "C:\\nowhere\\", "", "wav", true), 0);
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(sink.Boxes().empty());
}

}  // namespace
