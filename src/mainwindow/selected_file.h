// The file selected in the main window: its path, the file of the last left click, the one
// record read from it with the sample page it keeps, and the facts the window shows of it.
// No widgets here: the window asks this model and places what it says.
#pragma once

#include <cstdint>
#include <string>

#include "wavefile/paged_record.h"
#include "wavefile/rwave.h"

namespace mainwindow {

// The size of the sample page the waveform view draws from, at least: it grows to a page
// that fills the view, one frame a column.
inline constexpr std::uint32_t kWaveDisplayBufferSize = 4096;

class SelectedFile {
 public:
  // No file selected; the record has its sample page and an empty line list.
  SelectedFile();
  SelectedFile(const SelectedFile&) = delete;
  SelectedFile& operator=(const SelectedFile&) = delete;

  // CurrentFile: the selected file's path; empty while none is selected.
  const std::string& CurrentFile() const { return currentFile_; }
  bool Empty() const { return currentFile_.empty(); }
  // PreviousFile: CurrentFile as it was at the last left click in the list.
  const std::string& PreviousFile() const { return previousFile_; }

  // The record of the selected file. The engine's edits, the view's paging and the other
  // windows work on this one; its name is kept equal to CurrentFile here.
  RWave& Wave() { return record_.Wave(); }
  const RWave& Wave() const { return record_.Wave(); }

  // --- Facts of the selected file, from the record as it was last read.
  int Channels() const { return Wave().Hdr.nChannels; }
  bool IsStereo() const { return Channels() == 2; }

  // True when the record already holds `path`, so that selecting it reads nothing. Names
  // that differ only in case are different files here.
  bool Holds(const std::string& path) const { return Wave().FileName == path; }
  // Makes `path` the selected file and reads it: ReadWaveFile's result.
  int Select(const std::string& path);
  // Reads the selected file again, after an edit has rewritten it: ReadWaveFile's result.
  int Reload();
  // The view is `columns` wide: from now on the page holds a frame for each column (see
  // PageBytesFor). True when the page grew; it then holds nothing of it read yet.
  bool SetPageWidth(int columns);
  // No file is selected any more; nothing of the last one may still be drawn or played.
  void Forget();
  // True, after forgetting it, when the selected file is no longer on disk.
  bool ForgetIfGone();
  // The file at `oldPath` is now called `newPath`; the selection and the last click follow
  // it. True when it was the selected file.
  bool Rename(const std::string& oldPath, const std::string& newPath);

  // A left click on the selected file: the multichannel question is asked only at the
  // first click on a file.
  bool FirstClick() const { return currentFile_ != previousFile_; }
  void NoteClick() { previousFile_ = currentFile_; }

 private:
  std::string currentFile_;
  std::string previousFile_;
  // Declared before the record, so that they outlive it.
  // Gives the page room for the record's frames across the view; true when it grew.
  bool FitPage();
  // Reads page 0 again when the page grew for the file just read.
  int ReadFirstPage(int readResult);

  int pageWidth_ = 0;
  ChunkLineList lines_;
  wavefile::PagedRecord record_;
};

}  // namespace mainwindow
