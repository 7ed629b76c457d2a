/*
 * Helpers that place test files, wait on conditions while events keep running, and measure
 * allocated disk space.
 */
#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <sys/stat.h>

namespace kvrtest {

QString ArtefactPath(const QString& fileName)
{
    QString dir = qEnvironmentVariable("KVR_TEST_ARTEFACTS");
    if (dir.isEmpty())
        dir = QStringLiteral(KVR_TEST_ARTEFACTS_DIR);
    QDir().mkpath(dir);
    return QDir(dir).filePath(fileName);
}

QString SourcePath(const QString& relativePath)
{
    return QDir(QStringLiteral(KVR_SOURCE_DIR)).filePath(relativePath);
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds bound)
{
    QDeadlineTimer deadline(bound);
    // Tested before the deadline, so even a zero bound checks the condition once.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Lets timers and queued calls on this thread run, which the condition may depend on.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::yieldCurrentThread();
    }
    return true;
}

std::uint64_t DiskBytes(const std::string& path)
{
    // Holes in a sparse file add nothing: 8 blocks give 4096, whatever the length.
    struct stat info {};
    // st_blocks counts 512-byte units whatever the file system's block.
    return ::stat(path.c_str(), &info) == 0 ? std::uint64_t(info.st_blocks) * 512u : 0;
}

} // namespace kvrtest
