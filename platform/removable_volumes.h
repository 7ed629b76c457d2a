#pragma once

#include <QString>

#include <functional>
#include <vector>

// Mounted volumes on removable block devices (USB sticks, card readers):
// what the USB log window lists. A drive is its mount path.
struct MountedVolume {
    QString mountPath;
    QString device;
    // The file system label; empty when it has none or it cannot be read.
    QString label;
};

// The mount points of /proc/self/mountinfo with their source devices, in
// the order mounted; escapes such as "\040" are undone.
std::vector<MountedVolume> ParseMountInfo(const QString& text);

// The block device ("/dev/sdb1") or the disk it is a partition of is marked
// removable or sits on a USB bus, as the system's block folder tells.
bool IsRemovableBlockDevice(const QString& device, const QString& sysBlockFolder = QStringLiteral("/sys/class/block"));

// The removable volumes now mounted.
std::vector<MountedVolume> RemovableVolumes();

// What lists the mounted removable volumes: RemovableVolumes, or a test's.
using RemovableVolumeSource = std::function<std::vector<MountedVolume>()>;
