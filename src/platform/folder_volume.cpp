// Describing the volume of a folder through the mount table, with statfs as the fallback.
#include "platform/folder_volume.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <cstdio>

namespace platform {

namespace {

struct MagicName {
  unsigned long magic;
  const char* name;
};

// The magic numbers of linux/magic.h for the file systems a user may keep audio on.
constexpr MagicName kMagicNames[] = {
    // The ext4 driver serves ext2 and ext3 as well; statfs cannot tell them apart.
    {0xEF53, "ext4"},      {0x9123683E, "btrfs"},    {0x58465342, "xfs"},
    {0x01021994, "tmpfs"}, {0x858458F6, "ramfs"},    {0x6969, "nfs"},
    {0xFF534D42, "cifs"},  {0xFE534D42, "smb3"},     {0x517B, "smbfs"},
    {0x9660, "iso9660"},   {0x15013346, "udf"},      {0x4D44, "vfat"},
    {0x2011BAB0, "exfat"}, {0x5346544E, "ntfs"},     {0xF2F52010, "f2fs"},
    {0x2FC12FC1, "zfs"},   {0x73717368, "squashfs"}, {0x794C7630, "overlay"},
    {0x65735546, "fuse"},  {0x01021997, "9p"},       {0x00C36400, "ceph"},
    {0x3153464A, "jfs"},   {0x52654973, "reiserfs"},
};

// The file system holding a folder as a mount entry of its own making.
bool StatfsEntry(const std::string& folder, MountEntry& entry) {
  struct statfs fs;
  struct stat st;
  if (statfs(folder.c_str(), &fs) != 0 || stat(folder.c_str(), &st) != 0) return false;
  entry.devMajor = major(st.st_dev);
  entry.devMinor = minor(st.st_dev);
  entry.mountPoint = folder;
  entry.fsType = FileSystemNameOfMagic(static_cast<unsigned long>(fs.f_type));
  return true;
}

}  // namespace

std::string FileSystemNameOfMagic(unsigned long magic) {
  magic &= 0xFFFFFFFFUL;  // statfs gives it sign-extended on some architectures
  for (const MagicName& known : kMagicNames)
    if (known.magic == magic) return known.name;
  char text[16];
  std::snprintf(text, sizeof text, "0x%lx", magic);
  return text;
}

FolderVolume DescribeFolder(const std::string& nativeFolder,
                            const std::vector<MountEntry>& mounts) {
  // The mount table only knows real paths.
  char resolved[PATH_MAX];
  const std::string real = realpath(nativeFolder.c_str(), resolved) ? resolved : nativeFolder;
  MountEntry entry;
  if (const MountEntry* mount = MountHolding(mounts, real)) {
    entry = *mount;
  } else if (!StatfsEntry(real, entry)) {
    return {};  // nothing says it is anything but a fixed drive
  }
  return {ClassifyMount(entry, MountOnRemovableDevice(entry)), MountLabel(entry), entry.fsType};
}

}  // namespace platform
