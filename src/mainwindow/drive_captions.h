// What the tree shows for drives and folders: captions, image numbers and folder paths,
// computed from the drive map without a widget.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/drive_map.h"

namespace mainwindow {

// Image numbers of the tree's image list.
enum TreeImage {
  kImageFolder = 0,
  kImageFixedDisk = 1,
  kImageCdRom = 2,
  kImageNetwork = 3,
  kImageRemovable = 4,
  kImageOpenFolder = 5
};

inline constexpr const char* kPlaceholderCaption = "y";

struct DriveNode {
  std::string caption;
  int image = kImageFolder;
};

// "label  (fs)" with both parts trimmed; empty when the file-system name is shorter than
// two characters.
std::string VolumeCaptionText(const std::string& volumeName, const std::string& fileSystemName);
// The volume text of a drive root as the drive map reports it.
std::string VolumeText(char letter);
// The root node of a drive, or nothing for a drive without a root or of unknown type.
// Only removable and fixed drives are asked for their volume.
std::optional<DriveNode> DriveNodeFor(char letter, platform::DriveType type);
// The folder of a node from its captions, root first: a drive caption counts with its
// first two characters; the result ends in a backslash, and is empty without captions.
std::string NodePathFromCaptions(const std::vector<std::string>& captionsFromRoot);

}  // namespace mainwindow
