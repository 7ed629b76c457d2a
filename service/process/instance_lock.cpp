#include "service/process/instance_lock.h"

#include <QCryptographicHash>
#include <QDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qrn {

CInstanceLock::~CInstanceLock()
{
    Release();
}

bool CInstanceLock::TryAcquire(const QString& file)
{
    Release();
    // Never through a link another user may have planted in a shared folder.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void CInstanceLock::Release()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
}

QString InstanceLockFile(RunMode mode)
{
    QString folder;
    if (mode == RunMode::System)
        folder = qEnvironmentVariable("RUNTIME_DIRECTORY");
    if (!QDir::isAbsolutePath(folder))
        folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!QDir::isAbsolutePath(folder))
        folder = QDir::tempPath();
    // One instance per bus, not per machine: a service on a bus of its own
    // (a session started for a trial or a test) is no second instance of the
    // one on the desktop's bus, though both may share the temporary folder.
    const QByteArray address = qgetenv(mode == RunMode::System ? "DBUS_SYSTEM_BUS_ADDRESS" : "DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty())
        return QDir(folder).filePath(QStringLiteral("quarn-discovery.lock"));
    const QByteArray digest = QCryptographicHash::hash(address, QCryptographicHash::Sha256).toHex().left(16);
    return QDir(folder).filePath(QStringLiteral("quarn-discovery-%1.lock").arg(QString::fromLatin1(digest)));
}

} // namespace qrn
