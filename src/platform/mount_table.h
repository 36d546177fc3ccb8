// The mount table (/proc/self/mountinfo) as the drive map reads it: which mount holds a
// folder, what kind of drive it makes, and the default drive list built from it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/drive_map.h"

namespace platform {

struct MountEntry {
  unsigned devMajor = 0;
  unsigned devMinor = 0;
  std::string mountPoint;  // unescaped
  std::string fsType;      // "ext4", "nfs4", "fuse.sshfs", ...
  std::string source;      // unescaped: "/dev/sdb1", "server:/export", "tmpfs", ...
};

// Parses mountinfo text; lines that do not read as mount entries are skipped.
std::vector<MountEntry> ParseMountInfo(const std::string& text);
// The mounts of this process, in mount order, read now; empty when /proc cannot be read.
std::vector<MountEntry> ReadMountTable();
// The same table as the process keeps it: read once and again only after the kernel has
// reported a mount or unmount since (mountinfo signals POLLPRI then), so resolving
// thousands of paths costs one read and a poll each, and a stick mounted while the
// program runs is seen by the next path that is resolved.
std::shared_ptr<const std::vector<MountEntry>> CurrentMounts();
// How often the mount table has been read from /proc in this process, for tests.
unsigned long MountTableReads();

// "\040" -> " ": the octal escapes the kernel writes into mountinfo fields.
std::string UnescapeOctal(const std::string& field);
// "\x20" -> " ": the hex escapes udev writes into /dev/disk/by-label names.
std::string UnescapeHex(const std::string& name);

// The mount holding an absolute, normalised native path: the longest mount point that
// contains it; of equal mount points the last one, which is mounted over the others.
// Null when none does.
const MountEntry* MountHolding(const std::vector<MountEntry>& mounts, const std::string& path);

// The drive type a mount makes; removableDevice is what /sys says of its block device.
DriveType ClassifyMount(const MountEntry& mount, bool removableDevice);
// True when the block device behind the mount reports itself as removable.
bool MountOnRemovableDevice(const MountEntry& mount);
// The label of the mount's device from /dev/disk/by-label, empty when it has none.
std::string MountLabel(const MountEntry& mount);

// C: = home, D:..Y: = mounts under /media, /run/media and /mnt in mount order, Z: = "/".
std::vector<Drive> DefaultDrives(const std::string& home, const std::vector<MountEntry>& mounts);

// Lexical clean-up of a native path: no empty or "." components, ".." folded, no
// trailing slash ("/" stays "/").
std::string NormalizeNativePath(const std::string& path);

}  // namespace platform
