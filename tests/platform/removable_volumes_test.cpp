/*
 * Checks the parsing of mount table text and the decision whether a block device is removable,
 * both on made-up input, so no real drive is needed. The first test hands text straight to
 * ParseMountInfo; the second builds a small device tree with links in a temporary folder and
 * passes its block folder to IsRemovableBlockDevice.
 */
#include "platform/removable_volumes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(RemovableVolumes, MountInfoGivesMountPointsAndSourcesWithEscapesUndone)
{
    const QString text = QStringLiteral(
        "22 1 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
        "97 29 8:17 / /media/user/MY\\040STICK rw,nosuid shared:50 master:1 - vfat /dev/sdb1 rw\n"
        "broken line\n"
        "98 29 8:33 / /mnt/card rw - ext4 /dev/sdc1 rw\n");
    const std::vector<MountedVolume> volumes = ParseMountInfo(text);
    // Four lines give three volumes because the broken one is skipped, so the card is at index 2.
    // A wrong count ends the test here, before the indexing below.
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_EQ(volumes[1].mountPath, "/media/user/MY STICK");
    EXPECT_EQ(volumes[1].device, "/dev/sdb1");
    EXPECT_EQ(volumes[2].mountPath, "/mnt/card");
    EXPECT_EQ(volumes[2].device, "/dev/sdc1");
}

void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(RemovableVolumes, PartitionsTakeTheRemovableMarkOfTheirDisk)
{
    QTemporaryDir dir;
    const QString devices = dir.filePath("devices/pci0");
    Write(devices + "/sdb/removable", "1\n");
    Write(devices + "/sdb/sdb1/partition", "1\n");
    Write(devices + "/sda/removable", "0\n");
    Write(devices + "/sda/sda1/partition", "1\n");
    // The mark is 0, as for sda, so it is the usb1 folder in the path that must make sdc
    // removable.
    Write(dir.filePath("devices/usb1/sdc/removable"), "0\n");
    QDir().mkpath(dir.filePath("block"));
    // The partition's folder has no removable file; the link leads to sdb/sdb1, whose parent holds
    // the 1.
    QFile::link(devices + "/sdb/sdb1", dir.filePath("block/sdb1"));
    QFile::link(devices + "/sdb", dir.filePath("block/sdb"));
    QFile::link(devices + "/sda/sda1", dir.filePath("block/sda1"));
    QFile::link(dir.filePath("devices/usb1/sdc"), dir.filePath("block/sdc"));
    const QString block = dir.filePath("block");
    EXPECT_TRUE(IsRemovableBlockDevice("/dev/sdb1", block));
    EXPECT_TRUE(IsRemovableBlockDevice("/dev/sdb", block));
    EXPECT_FALSE(IsRemovableBlockDevice("/dev/sda1", block));
    EXPECT_TRUE(IsRemovableBlockDevice("/dev/sdc", block)) << "a disk on a USB bus";
    EXPECT_FALSE(IsRemovableBlockDevice("/dev/sdz1", block));
    EXPECT_FALSE(IsRemovableBlockDevice("proc", block));
}

} // namespace
