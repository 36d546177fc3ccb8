// The selected file's model: what selecting, reading again, forgetting and renaming do to
// the path and the record together.
#include "mainwindow/selected_file.h"

#include <algorithm>

#include "mainwindow/waveform_trace.h"
#include "platform/file_ops.h"
#include "wavefile/reader.h"

namespace mainwindow {

SelectedFile::SelectedFile() : record_(kWaveDisplayBufferSize) {
  Wave().ChunkLines = &lines_;
}

int SelectedFile::Select(const std::string& path) {
  currentFile_ = path;
  Wave().FileName = path;
  return ReadFirstPage(ReadWaveFile(Wave()));
}

int SelectedFile::Reload() {
  // The record's own name: an edit that failed half-way may have left it on the backup,
  // and the check for a vanished file then finds CurrentFile gone.
  return ReadFirstPage(ReadWaveFile(Wave()));
}

bool SelectedFile::SetPageWidth(int columns) {
  pageWidth_ = columns;
  return FitPage();
}

bool SelectedFile::FitPage() {
  const std::uint32_t bytes =
      std::max(kWaveDisplayBufferSize, PageBytesFor(Wave().Hdr.nBlockAlign, pageWidth_));
  const bool grew = bytes > Wave().DataBufferSize;
  // A smaller page than before is read the next time: what the page holds stays true.
  record_.SetPageBytes(bytes);
  return grew;
}

int SelectedFile::ReadFirstPage(int readResult) {
  if (readResult != 0 || !FitPage()) return readResult;
  return ReloadWaveData(Wave(), 0, static_cast<int>(PageFrames(Wave(), pageWidth_)));
}

void SelectedFile::Forget() {
  currentFile_.clear();
  ForgetWaveFile(Wave());
}

bool SelectedFile::ForgetIfGone() {
  if (Empty() || platform::FileExists(currentFile_)) return false;
  Forget();
  return true;
}

bool SelectedFile::Rename(const std::string& oldPath, const std::string& newPath) {
  const bool selected = oldPath == currentFile_;
  if (selected) {
    currentFile_ = newPath;
    Wave().FileName = newPath;
  }
  if (oldPath == previousFile_) previousFile_ = newPath;
  // Bound again, so that the record opens the file under the name it now has.
  Wave().f.Assign(Wave().FileName);
  return selected;
}

}  // namespace mainwindow
