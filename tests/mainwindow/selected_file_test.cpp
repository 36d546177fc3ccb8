// The main window's model of the selected file, without a window: the path and the record
// move together through selecting, reading again, forgetting and renaming.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mainwindow/selected_file.h"
#include "support/recording_sink.h"
#include "support/temp_drive.h"
#include "wavefile/wave_builder.h"

using namespace testing_support;
using mainwindow::SelectedFile;

namespace {

// Writes small wave images to a temporary drive and checks that the model's path and record agree
// after each operation. The tests create their files through Put, select them, and then read the
// model's state; a file is written under the drive's native path while the model is given the
// drive path. Nothing hands the sink to the model, yet boxes raised while reading arrive in it, so
// it must exist before a file is selected.
class SelectedFileTest : public ::testing::Test {
 protected:
  void Put(const std::string& name, const std::string& bytes) {
    WriteNative(drive_.nativePath(name), bytes);
  }
  // The model with `name` selected and read.
  void SelectRead(const std::string& name) {
    // A fatal assertion leaves only this helper, so the calling test still runs its remaining
    // checks.
    ASSERT_EQ(model_.Select(drive_.path(name)), 0) << name;
  }

  // Members are destroyed in reverse order: the model goes first, while the sink and the drive
  // still exist.
  TempDrive drive_;
  platform::RecordingSink sink_;
  SelectedFile model_;
};

TEST_F(SelectedFileTest, StartsWithNothingSelectedAndItsSamplePage) {
  EXPECT_TRUE(model_.Empty());
  EXPECT_EQ(model_.CurrentFile(), "");
  EXPECT_EQ(model_.PreviousFile(), "");
  EXPECT_NE(model_.Wave().DataBuffer, nullptr);
  EXPECT_EQ(model_.Wave().DataBufferSize, mainwindow::kWaveDisplayBufferSize);
  // Fatal, because the next line dereferences the pointer.
  ASSERT_NE(model_.Wave().ChunkLines, nullptr);
  EXPECT_TRUE(model_.Wave().ChunkLines->empty());
}

TEST_F(SelectedFileTest, SelectReadsTheFileAndDerivesItsFacts) {
  struct Case {
    const char* name;
    std::uint16_t channels;
    bool stereo;
  };
  // Four channels are in the list because stereo means exactly two, not more than one.
  const Case cases[] = {{"mono.wav", 1, false}, {"stereo.wav", 2, true}, {"quad.wav", 4, false}};
  // Eight frames each: stereo.wav gets 16 samples of 2 bytes, so its data block is 32 bytes.
  for (const Case& c : cases) Put(c.name, PcmFile(c.channels, DistinctSamples(c.channels * 8u)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SelectRead(c.name);
    EXPECT_EQ(model_.CurrentFile(), drive_.path(c.name));
    EXPECT_EQ(model_.Wave().FileName, drive_.path(c.name));
    EXPECT_EQ(model_.Wave().DataBlockSize, 2u * c.channels * 8u);
    EXPECT_EQ(model_.Channels(), c.channels);
    EXPECT_EQ(model_.IsStereo(), c.stereo);
    EXPECT_TRUE(model_.Holds(drive_.path(c.name)));
  }
  // Names are compared exactly: another case is another file.
  EXPECT_FALSE(model_.Holds(drive_.path("QUAD.wav")));
  EXPECT_TRUE(sink_.Boxes().empty());
}

TEST_F(SelectedFileTest, AFileThatCannotBeReadStaysSelected) {
  EXPECT_NE(model_.Select(drive_.path("missing.wav")), 0);
  EXPECT_EQ(model_.CurrentFile(), drive_.path("missing.wav"));
  EXPECT_TRUE(model_.Holds(drive_.path("missing.wav")));
  ASSERT_FALSE(sink_.Boxes().empty()) << "the reader says why";
  EXPECT_EQ(sink_.Boxes().back().text, "Error on OPEN (Code 2)");
}

TEST_F(SelectedFileTest, ReloadShowsTheFileAsItIsOnDiskNow) {
  Put("take.wav", PcmFile(2, DistinctSamples(2 * 100)));
  SelectRead("take.wav");
  // The new content differs in channels, rate and length, so a record kept from the first read
  // fails below: 30 mono samples of 2 bytes make 60 bytes, where the first file had 400.
  Put("take.wav", PcmFile(1, DistinctSamples(30), 8000));
  EXPECT_EQ(model_.Reload(), 0);
  EXPECT_EQ(model_.Channels(), 1);
  EXPECT_EQ(model_.Wave().Hdr.nSamplesPerSec, 8000u);
  EXPECT_EQ(model_.Wave().DataBlockSize, 60u);
  EXPECT_EQ(model_.CurrentFile(), drive_.path("take.wav"));
}

TEST_F(SelectedFileTest, ForgetLeavesNothingOfTheFile) {
  Put("bwf.wav", RiffImage({{"fmt ", FmtContent(2, 48000, 16)},
                            {"bext", std::string(602, 'd')},
                            {"data", Samples16({1, -1, 2, -2})}}));
  SelectRead("bwf.wav");
  // Shows that a chain was there, so the null after Forget means it was dropped.
  ASSERT_NE(model_.Wave().ChunkChain, nullptr);
  // Makes bwf.wav the previous file, which Forget must leave alone.
  model_.NoteClick();
  model_.Forget();
  EXPECT_TRUE(model_.Empty());
  EXPECT_EQ(model_.Wave().FileName, "");
  EXPECT_EQ(model_.Wave().Hdr.nChannels, 0);
  EXPECT_EQ(model_.Wave().ChunkChain, nullptr);
  EXPECT_EQ(model_.Wave().DataBlockSize, 0u);
  EXPECT_FALSE(model_.IsStereo());
  EXPECT_EQ(model_.PreviousFile(), drive_.path("bwf.wav")) << "the last click is history";
  EXPECT_NE(model_.Wave().DataBuffer, nullptr) << "the sample page stays for the next file";
}

TEST_F(SelectedFileTest, ForgetIfGoneForgetsOnlyAFileThatIsGone) {
  Put("a.wav", PcmFile(2, DistinctSamples(8)));
  EXPECT_FALSE(model_.ForgetIfGone()) << "nothing selected, nothing gone";
  SelectRead("a.wav");
  EXPECT_FALSE(model_.ForgetIfGone());
  EXPECT_EQ(model_.Channels(), 2);
  std::filesystem::remove(drive_.nativePath("a.wav"));
  EXPECT_TRUE(model_.ForgetIfGone());
  EXPECT_TRUE(model_.Empty());
  EXPECT_EQ(model_.Wave().Hdr.nChannels, 0);
  // The selection is already empty, so the second call has nothing to report.
  EXPECT_FALSE(model_.ForgetIfGone()) << "told once";
}

TEST_F(SelectedFileTest, RenameMovesWhatNamedTheOldPath) {
  struct Case {
    const char* label;
    const char* renamed;  // the file renamed, of a.wav (selected) and b.wav
    const char* clicked;  // the file of the last left click
    bool selectedMoves;
    const char* expectedCurrent;
    const char* expectedPrevious;
  };
  const Case cases[] = {
      {"the selected file", "a.wav", "a.wav", true, "new.wav", "new.wav"},
      {"the selected file, another clicked before", "a.wav", "b.wav", true, "new.wav", "b.wav"},
      {"another file", "b.wav", "a.wav", false, "a.wav", "a.wav"},
      {"the file clicked before", "b.wav", "b.wav", false, "a.wav", "new.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SelectedFile model;
    // Written anew for each case, since the case before renamed one of them and removed it.
    for (const char* name : {"a.wav", "b.wav"}) Put(name, PcmFile(1, DistinctSamples(4)));
    // The click is noted before a.wav is selected, so the previous and the current file can
    // differ. In the last case b.wav becomes new.wav: the selection stays on a.wav and only the
    // previous path follows.
    ASSERT_EQ(model.Select(drive_.path(c.clicked)), 0);
    model.NoteClick();
    ASSERT_EQ(model.Select(drive_.path("a.wav")), 0);
    std::filesystem::rename(drive_.nativePath(c.renamed), drive_.nativePath("new.wav"));

    EXPECT_EQ(model.Rename(drive_.path(c.renamed), drive_.path("new.wav")), c.selectedMoves);
    EXPECT_EQ(model.CurrentFile(), drive_.path(c.expectedCurrent));
    EXPECT_EQ(model.Wave().FileName, drive_.path(c.expectedCurrent));
    EXPECT_EQ(model.Wave().f.Name(), drive_.path(c.expectedCurrent)) << "bound to its name";
    EXPECT_EQ(model.PreviousFile(), drive_.path(c.expectedPrevious));
    std::filesystem::remove(drive_.nativePath("new.wav"));
  }
}

TEST_F(SelectedFileTest, OnlyTheFirstClickOnAFileCounts) {
  for (const char* name : {"a.wav", "b.wav"}) Put(name, PcmFile(1, DistinctSamples(4)));
  struct Step {
    const char* selected;  // nullptr: no file selected
    bool firstClick;
  };
  // Only the last noted click is compared: a.wav counts again after b.wav, and having no file is a
  // state of its own whose first click counts once.
  const std::vector<Step> steps = {{"a.wav", true}, {"a.wav", false}, {"b.wav", true},
                                   {"a.wav", true}, {nullptr, true},  {nullptr, false},
                                   {"a.wav", true}};
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(++n);
    if (step.selected)
      SelectRead(step.selected);
    else
      model_.Forget();
    // Asked before NoteClick, which makes the current path the previous one and would turn the
    // answer to false.
    EXPECT_EQ(model_.FirstClick(), step.firstClick);
    model_.NoteClick();
    EXPECT_EQ(model_.PreviousFile(), model_.CurrentFile());
  }
}

}  // namespace
