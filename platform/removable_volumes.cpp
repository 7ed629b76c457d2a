/*
 * Lists mounted volumes that sit on removable or USB disks. The kernel's mount table is parsed
 * into volumes, each device is checked against the system's block folder, and those that pass get
 * a label from the by-label links. A file that cannot be read yields empty text, so it leads to no
 * volumes or a plain no rather than an error.
 */
#include "platform/removable_volumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

// mountinfo writes space, tab, newline and backslash as "\" and three octal digits.
QString Unescape(const QString& field)
{
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // For "a\040b" the backslash is at 1, "040" is octal 32, a space, and i moves on to the
        // last digit. A backslash without three octal digits after it is copied as it stands.
        if (field[i] == u'\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += QChar(code);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

QString ReadText(const QString& path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(limit));
}

QString LabelOf(const QString& device)
{
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty())
        return {};
    const QDir labels(QStringLiteral("/dev/disk/by-label"));
    // The entries are links to device nodes, which are not regular files, so QDir::System is
    // needed to list them.
    for (const QFileInfo& entry : labels.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        if (entry.canonicalFilePath() == target) {
            QString name = entry.fileName();
            return name.replace(QStringLiteral("\\x20"), QStringLiteral(" "));
        }
    return {};
}

std::vector<MountedVolume> SystemVolumes()
{
    std::vector<MountedVolume> volumes;
    for (MountedVolume& volume : ParseMountInfo(ReadText(QStringLiteral("/proc/self/mountinfo"), 1 << 20)))
        if (IsRemovableBlockDevice(volume.device)) {
            volume.label = LabelOf(volume.device);
            volumes.push_back(std::move(volume));
        }
    return volumes;
}

} // namespace

std::vector<MountedVolume> ParseMountInfo(const QString& text)
{
    std::vector<MountedVolume> volumes;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
        // The number of optional fields varies, so the source is found from the dash. In "36 25
        // 8:17 / /media/a rw shared:1 - vfat /dev/sdb1 rw" the dash is field 7 and the source
        // field 9.
        const qsizetype dash = fields.indexOf(QStringLiteral("-"));
        if (fields.size() < 5 || dash < 5 || dash + 2 >= fields.size())
            continue;
        volumes.push_back({Unescape(fields[4]), Unescape(fields[dash + 2]), {}});
    }
    return volumes;
}

bool IsRemovableBlockDevice(const QString& device, const QString& sysBlockFolder)
{
    if (!device.startsWith(QStringLiteral("/dev/")))
        return false;
    const QString name = QFileInfo(device).fileName();
    // The block folder holds links into the device tree; the resolved path shows both the parent
    // disk and the bus.
    QString node = QFileInfo(sysBlockFolder + u'/' + name).canonicalFilePath();
    if (node.isEmpty())
        return false;
    // A partition's folder lies inside its disk's, and the removable mark belongs to the disk: for
    // sdb1 this steps up to sdb.
    if (QFileInfo::exists(node + QStringLiteral("/partition")))
        node = QFileInfo(node).path();
    // USB hard disks often report removable as 0, so a USB part in the path is enough by itself.
    return ReadText(node + QStringLiteral("/removable"), 16).trimmed() == QStringLiteral("1") ||
        node.contains(QStringLiteral("/usb"));
}

std::vector<MountedVolume> RemovableVolumes()
{
    return SystemVolumes();
}
