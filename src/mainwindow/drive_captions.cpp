// Drive captions, volume texts and node paths.
#include "mainwindow/drive_captions.h"

namespace mainwindow {

namespace {

// Turns drive letters, types and volume data into tree captions, and captions back into folder
// paths. The two directions depend on each other: a root caption must begin with the letter and
// colon, because the path keeps just those two characters and drops the volume text.
bool IsBlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

std::string Trimmed(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsBlankOrControl(text[first])) ++first;
  while (last > first && IsBlankOrControl(text[last - 1])) --last;
  return text.substr(first, last - first);
}

}  // namespace

std::string VolumeCaptionText(const std::string& volumeName, const std::string& fileSystemName) {
  // A second character below 32 also counts as no file system; the length is tested first so that
  // it can be read.
  if (fileSystemName.size() < 2 || static_cast<unsigned char>(fileSystemName[1]) < 32) return "";
  return Trimmed(volumeName) + "  (" + Trimmed(fileSystemName) + ")";
}

std::string VolumeText(char letter) {
  std::string volumeName;
  std::string fileSystemName;
  // A volume that cannot be read gives an empty text, so its drive still gets a node, captioned
  // with letter, colon and a space.
  if (platform::GetVolumeInformation(letter, volumeName, fileSystemName) != 0) return "";
  return VolumeCaptionText(volumeName, fileSystemName);
}

std::optional<DriveNode> DriveNodeFor(char letter, platform::DriveType type) {
  const std::string bare = std::string(1, letter) + ":";
  switch (type) {
    case platform::DriveType::Removable:
      return DriveNode{bare + " " + VolumeText(letter), kImageRemovable};
    case platform::DriveType::Fixed:
      return DriveNode{bare + " " + VolumeText(letter), kImageFixedDisk};
    case platform::DriveType::Remote:
      return DriveNode{bare, kImageNetwork};
    case platform::DriveType::CdRom:
      return DriveNode{bare, kImageCdRom};
    case platform::DriveType::RamDisk:
      return DriveNode{bare, kImageFixedDisk};
    case platform::DriveType::Unknown:
    case platform::DriveType::NoRootDir:
      break;
  }
  return std::nullopt;
}

std::string NodePathFromCaptions(const std::vector<std::string>& captionsFromRoot) {
  if (captionsFromRoot.empty()) return "";
  // "C: Data  (NTFS)" followed by "Music" becomes "C:\Music\".
  std::string path = captionsFromRoot.front().substr(0, 2) + "\\";
  for (std::size_t i = 1; i < captionsFromRoot.size(); ++i) path += captionsFromRoot[i] + "\\";
  return path;
}

}  // namespace mainwindow
