// The edit cycle: every result code, and that the user's audio is always complete at its
// path or in the backup afterwards.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "platform/file_ops.h"
#include "platform/io_status.h"
#include "support/immutable_flag.h"
#include "support/small_tmpfs.h"
#include "wavefile/edit_cycle.h"
#include "wavefile/reader.h"
#include "wavefile/wave_builder.h"
#include "wavefile/wave_fixture.h"

using namespace testing_support;

namespace {

const std::string kTake = PcmFile(2, std::vector<std::int16_t>(2000, 300));

std::string BoxFor(const std::string& step, int code) {
  return IoBox("function BeforeEditing", step, code);
}

class EditCycleTest : public WaveTest {
 protected:
  void SetUp() override {
    Put("take7.wav", kTake);
    ASSERT_EQ(ReadWaveFile(W), 0);
  }
  // Runs a whole cycle with an edit that copies the sample data or fails.
  int Edit(int editError) {
    platform::BinFile old;
    std::string oldName, newName;
    if (const int rc = BeforeEditing(W, old, oldName, newName)) return rc;
    EXPECT_EQ(oldName, drive.path("take7_OLD.wav"));
    EXPECT_EQ(newName, drive.path("take7.wav"));
    EXPECT_EQ(W.FileName, newName);
    std::vector<unsigned char> samples(W.DataBlockSize);
    old.Read(samples.data(), samples.size());
    W.f.Write(samples.data(), samples.size());
    EXPECT_EQ(platform::IOResult(), 0);
    return AfterEditing(W, old, oldName, newName, W.DataBlockSize, editError);
  }
};

TEST_F(EditCycleTest, SuccessfulEditKeepsTheBackup) {
  EXPECT_EQ(Edit(0), 0);
  EXPECT_EQ(Get("take7.wav"), WrittenImage(FmtContent(2, 44100, 16), {},
                                           Samples16(std::vector<std::int16_t>(2000, 300))));
  EXPECT_EQ(Get("take7_OLD.wav"), kTake);
  EXPECT_TRUE(sink.Boxes().empty());
  EXPECT_FALSE(W.f.IsOpen());
}

// The stale backup may be the user's original recording: it goes to the desktop's trash,
// which is made for it where the account has none yet.
TEST_F(EditCycleTest, StaleBackupGoesToTheTrashFirst) {
  WriteNative(drive.nativePath("take7_OLD.wav"), "stale");
  ASSERT_FALSE(NativeExists(dataHome.trash()));
  EXPECT_EQ(Edit(0), 0);
  EXPECT_EQ(sink.Texts(), (std::vector<std::string>{
                              "An Error occured:\rThe file  \"C:\\take7_OLD.wav\"  does still "
                              "exist !\r\rI delete it for You now..."}));
  EXPECT_EQ(Get("take7_OLD.wav"), kTake);
  EXPECT_EQ(ReadNative(dataHome.Trashed("take7_OLD.wav")), "stale");
  EXPECT_NE(ReadNative(dataHome.trash() + "/info/take7_OLD.wav.trashinfo")
                .find("\nPath=" + drive.native() + "/take7_OLD.wav\n"),
            std::string::npos);

  // The next edit's stale backup goes there too, beside the first.
  sink.Clear();
  ASSERT_EQ(ReadWaveFile(W), 0);
  EXPECT_EQ(Edit(0), 0);
  EXPECT_EQ(ReadNative(dataHome.Trashed("take7_OLD.2.wav")), kTake);
  EXPECT_EQ(ReadNative(dataHome.Trashed("take7_OLD.wav")), "stale");
}

// An edit cut short leaves a partial file at the path and the only whole copy in the
// backup: the next edit must keep both, and say why.
TEST_F(EditCycleTest, StaleBackupBesideAnIncompleteFileIsKept) {
  std::string unfinished = kTake;  // as our writer leaves it before the lengths are fixed
  unfinished.replace(4, 4, U32(36));
  unfinished.replace(40, 4, U32(0));
  const std::string previous = PcmFile(1, std::vector<std::int16_t>(3000, 77));
  struct Case {
    const char* what;
    std::string atPath;
  };
  const std::vector<Case> cases = {
      {"lengths not yet fixed", unfinished},
      {"empty file", ""},
      {"header only, cut", kTake.substr(0, 30)},
      {"cut in the sample data", kTake.substr(0, kTake.size() - 100)},
      {"no data chunk", RiffImage({{"fmt ", FmtContent(2, 44100, 16)}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sink.Clear();
    Put("take7.wav", c.atPath);
    WriteNative(drive.nativePath("take7_OLD.wav"), previous);
    platform::BinFile old;
    std::string oldName, newName;
    EXPECT_EQ(BeforeEditing(W, old, oldName, newName), kStaleBackupKept);
    EXPECT_EQ(sink.Texts(),
              (std::vector<std::string>{
                  "Die Datei  \"C:\\take7.wav\"  ist nicht vollständig, und die Sicherung  "
                  "\"C:\\take7_OLD.wav\"  einer früheren Bearbeitung ist noch da.\r\r"
                  "Die Sicherung ist vielleicht die einzige vollständige Fassung: beide Dateien "
                  "bleiben, wie sie sind.\rBitte prüfen Sie beide, bevor Sie die Datei "
                  "bearbeiten."}));
    EXPECT_EQ(Get("take7.wav"), c.atPath);
    EXPECT_EQ(Get("take7_OLD.wav"), previous);
    EXPECT_FALSE(W.f.IsOpen());
    EXPECT_EQ(W.FileName, drive.path("take7.wav"));
  }
  // A padded file from another program with an odd chunk is whole: its stale backup goes.
  sink.Clear();
  Put("take7.wav",
      RiffImage(
          {{"fmt ", FmtContent(2, 44100, 16)}, {"note", "odd"}, {"data", Samples16({1, 2, 3, 4})}},
          /*pad=*/true));
  ASSERT_EQ(ReadWaveFile(W), 0);
  WriteNative(drive.nativePath("take7_OLD.wav"), previous);
  EXPECT_EQ(Edit(0), 0);
  EXPECT_EQ(sink.Texts().size(), 1u) << "only the note that the stale backup goes";
}

TEST_F(EditCycleTest, FailedEditIsUndone) {
  EXPECT_EQ(Edit(-1), 3);
  EXPECT_EQ(Get("take7.wav"), kTake);
  EXPECT_FALSE(Exists("take7_OLD.wav"));
  EXPECT_EQ(W.FileName, drive.path("take7.wav"));
}

TEST_F(EditCycleTest, PreparationFailuresLeaveTheFileAlone) {
  struct Case {
    const char* name;
    void (*arrange)(EditCycleTest&);
    int code;
  };
  const Case cases[] = {
      {"file still open", [](EditCycleTest& t) { t.W.f.Reset(); }, 1},
      {"file deleted by another program",
       [](EditCycleTest& t) { unlink(t.drive.nativePath("take7.wav").c_str()); }, 2},
      {"backup name taken by a folder",
       [](EditCycleTest& t) { mkdir(t.drive.nativePath("take7_OLD.wav").c_str(), 0755); }, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Put("take7.wav", kTake);
    ASSERT_EQ(ReadWaveFile(W), 0);
    sink.Clear();
    c.arrange(*this);
    const bool existed = Exists("take7.wav");
    platform::BinFile old;
    std::string oldName, newName;
    EXPECT_EQ(BeforeEditing(W, old, oldName, newName), c.code);
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{BoxFor("CreateEmptyWaveFileSUB", c.code)}));
    EXPECT_EQ(Exists("take7.wav"), existed);
    if (existed) {
      EXPECT_EQ(Get("take7.wav"), kTake);
    }
    EXPECT_FALSE(std::filesystem::is_regular_file(drive.nativePath("take7_OLD.wav")));
    if (W.f.IsOpen()) W.f.Close();
    rmdir(drive.nativePath("take7_OLD.wav").c_str());
  }
}

// A stale backup that the trash cannot take stays, and so does the file; the user is told
// why in words, once.
TEST_F(EditCycleTest, StaleBackupThatCannotGoToTheTrashStopsTheEdit) {
  const std::string stale = drive.nativePath("take7_OLD.wav");
  WriteNative(stale, "stale");
  if (!SetImmutable(stale, true)) GTEST_SKIP() << "no immutable flag on this file system";
  platform::BinFile old;
  std::string oldName, newName;
  EXPECT_EQ(BeforeEditing(W, old, oldName, newName), kStaleBackupNotTrashed);
  SetImmutable(stale, false);
  EXPECT_EQ(sink.Texts(),
            (std::vector<std::string>{
                "An Error occured:\rThe file  \"C:\\take7_OLD.wav\"  does still "
                "exist !\r\rI delete it for You now...",
                "Die Sicherung  \"C:\\take7_OLD.wav\"  kann nicht in den Papierkorb verschoben "
                "werden:\rDie Datei kann nicht in den Papierkorb \"" +
                    dataHome.trash() +
                    "\" gebracht werden: Der Zugriff wurde verweigert.\r\rDie Datei wird nicht "
                    "bearbeitet."}));
  EXPECT_EQ(Get("take7.wav"), kTake);
  EXPECT_EQ(Get("take7_OLD.wav"), "stale");
  EXPECT_EQ(FolderContent(drive.native()),
            (std::vector<std::string>{"take7.wav", "take7_OLD.wav"}));
  EXPECT_TRUE(FolderContent(dataHome.trash() + "/info").empty());
}

TEST_F(EditCycleTest, RenameBackReportsWhatItCouldNotDo) {
  // The new file cannot be deleted (a folder stands at its name): code 1, backup kept.
  mkdir(drive.nativePath("busy").c_str(), 0755);
  WriteNative(drive.nativePath("busy/x"), "");
  W.FileName = drive.path("busy");
  EXPECT_EQ(RenameBack(W, drive.path("take7.wav"), drive.path("busy"), 3), 1);
  EXPECT_EQ(sink.Texts(),
            (std::vector<std::string>{"An Error occured:\rDeleteFile  \"NewFileName\"  failed"}));
  EXPECT_EQ(Get("take7.wav"), kTake);

  // The backup cannot be renamed back: code 2, the message names both paths.
  sink.Clear();
  WriteNative(drive.nativePath("new.wav"), "partial");
  W.FileName = drive.path("new.wav");
  EXPECT_EQ(RenameBack(W, drive.path("gone_OLD.wav"), drive.path("new.wav"), -1), 2);
  EXPECT_EQ(sink.Texts(),
            (std::vector<std::string>{"An Error occured:\rI couldn't rename back the file  "
                                      "\"C:\\gone_OLD.wav\"  to  \"C:\\new.wav\""}));
  EXPECT_EQ(RenameBack(W, "", "", 0), 0);
}

// Real full disks, on a tmpfs the test mounts.
class EditCycleDiskFullTest : public ::testing::Test {
 protected:
  platform::RecordingSink sink;
  std::vector<unsigned char> buffer = std::vector<unsigned char>(4096);
  RWave W;
  platform::BinFile old;
  std::string oldName, newName;
  EditCycleDiskFullTest() {
    W.DataBuffer = buffer.data();
    W.DataBufferSize = 4096;
  }
  // Puts the file on the small disk as C:\take7.wav and reads it.
  void Load(const SmallTmpfs& fs, const std::string& take) {
    WriteNative(fs.nativePath("take7.wav"), take);
    W.FileName = fs.path("take7.wav");
    ASSERT_EQ(ReadWaveFile(W), 0);
  }
  // Afterwards the file is whole at its path and no backup is left.
  void ExpectRestored(const SmallTmpfs& fs, const std::string& take) {
    EXPECT_EQ(ReadNative(fs.nativePath("take7.wav")), take);
    EXPECT_FALSE(NativeExists(fs.nativePath("take7_OLD.wav")));
  }
};

// Keeps, for each warning box, what the file and its backup were while it was open.
class FolderAtBox : public platform::RecordingSink {
 public:
  explicit FolderAtBox(const SmallTmpfs& fs) : fs_(fs) {}
  void WarningBox(const std::string& text) override {
    seen.push_back(
        {ReadNative(fs_.nativePath("take7.wav")), NativeExists(fs_.nativePath("take7_OLD.wav"))});
    RecordingSink::WarningBox(text);
  }
  std::vector<std::pair<std::string, bool>> seen;

 private:
  const SmallTmpfs& fs_;
};

TEST_F(EditCycleDiskFullTest, TooLittleRoomForASecondCopyIsRefusedAndUndone) {
  SmallTmpfs fs(64 * 1024);
  REQUIRE_TMPFS(fs);
  const std::string take = PcmFile(1, std::vector<std::int16_t>(20000, 500));  // ~40 KB
  ASSERT_NO_FATAL_FAILURE(Load(fs, take));
  const std::int64_t free = platform::FolderFreeBytes(fs.path("take7.wav"));
  FolderAtBox boxes(fs);
  EXPECT_EQ(BeforeEditing(W, old, oldName, newName), -1);
  // While the box was open the file was whole under its own name and had no backup: a
  // process killed then leaves it as it was.
  const std::vector<std::pair<std::string, bool>> whole = {{take, false}};
  EXPECT_EQ(boxes.seen, whole);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{
                               "function BeforeEditing\rFreeBytes < W.FileSize  (Code -1)\r\r"
                               "Auf dem Datenträger ist nicht genug Platz frei: gebraucht werden " +
                               std::to_string(take.size()) + " Bytes, frei sind " +
                               std::to_string(free) + " Bytes."}));
  ExpectRestored(fs, take);
  EXPECT_EQ(W.FileName, fs.path("take7.wav"));
}

// The free space that counts is that of the folder written to, not of the drive's root.
TEST_F(EditCycleDiskFullTest, FreeSpaceIsMeasuredWhereTheFileIs) {
  const std::string take = PcmFile(1, std::vector<std::int16_t>(20000, 500));  // ~40 KB
  struct Case {
    const char* what;
    std::size_t rootBytes;    // 0: an ordinary folder on the disk
    std::size_t volumeBytes;  // the volume mounted at C:\vol
    int result;
  };
  const std::vector<Case> cases = {
      {"small volume below a roomy root", 0, 64 * 1024, -1},
      {"roomy volume below a full root", 64 * 1024, 1024 * 1024, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sink.Clear();
    TempDrive disk;
    std::optional<SmallTmpfs> root;
    std::string rootNative = disk.native();
    if (c.rootBytes != 0) {
      root.emplace(c.rootBytes);
      REQUIRE_TMPFS(*root);
      rootNative = root->nativePath("");
      WriteNative(root->nativePath("filler"), std::string(60 * 1024, 'f'));
    }
    ASSERT_EQ(mkdir((rootNative + "/vol").c_str(), 0755), 0);
    SmallTmpfs volume(c.volumeBytes, rootNative + "/vol");
    REQUIRE_TMPFS(volume);
    WriteNative(rootNative + "/vol/take7.wav", take);
    W.FileName = "C:\\vol\\take7.wav";
    ASSERT_EQ(ReadWaveFile(W), 0);
    EXPECT_EQ(BeforeEditing(W, old, oldName, newName), c.result);
    if (c.result == 0) {
      EXPECT_TRUE(sink.Texts().empty());
      EXPECT_EQ(AfterEditing(W, old, oldName, newName, 0, -1), 3) << "put back untouched";
    } else {
      ASSERT_EQ(sink.Texts().size(), 1u);
      EXPECT_NE(sink.Texts()[0].find("nicht genug Platz"), std::string::npos);
    }
    EXPECT_EQ(ReadNative(rootNative + "/vol/take7.wav"), take);
    EXPECT_FALSE(NativeExists(rootNative + "/vol/take7_OLD.wav"));
  }
}

TEST_F(EditCycleDiskFullTest, NoRoomForTheEmptyFileGives2001) {
  SmallTmpfs fs(64 * 1024, /*inodes=*/2);  // the root and the file itself
  REQUIRE_TMPFS(fs);
  const std::string take = PcmFile(1, std::vector<std::int16_t>(100, 500));
  ASSERT_NO_FATAL_FAILURE(Load(fs, take));
  EXPECT_EQ(BeforeEditing(W, old, oldName, newName), 2001);
  EXPECT_EQ(
      sink.Texts(),
      (std::vector<std::string>{IoBox("function BeforeEditing", "CreateEmptyWaveFileSUB", 2001)}));
  ExpectRestored(fs, take);
}

TEST_F(EditCycleDiskFullTest, DiskFillingUpWhileWritingIsUndone) {
  // The free-space test passes, but the rewritten file is a little longer than the
  // source (its odd chunks gain pad bytes) and runs over the last page of the disk.
  std::vector<Chunk> chunks = {{"fmt ", FmtContent(1, 8000, 16)}};
  for (int i = 0; i < 200; ++i) chunks.push_back({"note", "x"});
  const std::size_t overhead = RiffImage(chunks).size() + 8;
  const std::size_t sampleBytes = (10 * 4096 - 50 - overhead) & ~std::size_t{1};
  chunks.push_back({"data", std::string(sampleBytes, '\x10')});
  const std::string take = RiffImage(chunks);
  ASSERT_LE(take.size(), 10u * 4096);
  ASSERT_GT(take.size() + 200, 10u * 4096);

  SmallTmpfs fs(20 * 4096);
  REQUIRE_TMPFS(fs);
  ASSERT_NO_FATAL_FAILURE(Load(fs, take));
  ASSERT_EQ(BeforeEditing(W, old, oldName, newName), 0);
  std::vector<unsigned char> samples(W.DataBlockSize);
  old.Read(samples.data(), samples.size());
  W.f.Write(samples.data(), samples.size());
  platform::IOResult();
  EXPECT_EQ(AfterEditing(W, old, oldName, newName, W.DataBlockSize, 0), 3);
  ASSERT_FALSE(sink.Texts().empty());
  EXPECT_EQ(sink.Texts().front(), IoBox("function WFcloseFile", "seek Data 1", 112));
  ExpectRestored(fs, take);
}

}  // namespace
