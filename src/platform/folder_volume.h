// What kind of volume holds a folder: drive type, label and file-system name, from the
// mount table, or from the file system itself where the table knows no mount for it.
#pragma once

#include <string>
#include <vector>

#include "platform/drive_map.h"
#include "platform/mount_table.h"

namespace platform {

struct FolderVolume {
  DriveType type = DriveType::Fixed;
  std::string volumeName;
  std::string fileSystemName;
};

// `nativeFolder` exists. The mount that covers it decides; where none does (a chroot, some
// sandboxes), statfs names the file system and the device says whether it is removable.
FolderVolume DescribeFolder(const std::string& nativeFolder, const std::vector<MountEntry>& mounts);

// The name the kernel gives the file system with this statfs magic number ("ext4",
// "tmpfs", ...); for a number we do not know, the number itself ("0x1234abcd").
std::string FileSystemNameOfMagic(unsigned long magic);

}  // namespace platform
