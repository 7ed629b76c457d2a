/*
 * Gives each test a temporary folder and the means to fill and examine it. File() turns a short
 * name into a full path, and the file helpers convert that with NativePath before calling Qt or
 * the system. The QTemporaryDir member deletes the folder with the object. An ASSERT in a helper
 * ends only that helper, so the calling test runs on after a failed Put.
 */
#include "tests/config/config_test_files.h"

#include "platform/paths.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

namespace configtest {

CTestFolder::CTestFolder()
{
    // EXPECT, since ASSERT returns from its function and cannot be used in a constructor.
    EXPECT_TRUE(m_dir.isValid());
}

std::string CTestFolder::Path() const
{
    return PathFromNative(QFile::encodeName(m_dir.path()));
}

std::string CTestFolder::File(const std::string& name) const
{
    return Path() + "/" + name;
}

void CTestFolder::Put(const std::string& name, const std::string& bytes, const QDateTime& stamp) const
{
    // The parent folder must exist already, because QFile does not create it.
    QFile file(QFile::decodeName(NativePath(File(name))));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name;
    ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
    ASSERT_TRUE(file.flush()); // a later flush would move the time stamp again
    if (stamp.isValid()) {
        ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
}

void CTestFolder::Backdate(const std::string& name, int seconds) const
{
    const QByteArray native = NativePath(File(name));
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    // Access and modification times get the same value.
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, native.constData(), times, 0), 0) << name;
}

void CTestFolder::SetReadOnly(const std::string& name, bool readOnly) const
{
    struct stat st;
    const QByteArray native = NativePath(File(name));
    ASSERT_EQ(::stat(native.constData(), &st), 0) << name;
    // Read-only drops all write bits, 0664 to 0444; undoing it gives back only the owner's, 0444
    // to 0644.
    const mode_t mode = readOnly ? (st.st_mode & 0555) : (st.st_mode | S_IWUSR);
    ASSERT_EQ(::chmod(native.constData(), mode), 0);
}

bool CTestFolder::IsReadOnly(const std::string& name) const
{
    struct stat st;
    // A file that does not exist also counts as not read-only.
    if (::stat(NativePath(File(name)).constData(), &st) != 0)
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

std::string CTestFolder::Read(const std::string& name) const
{
    std::ifstream in(NativePath(File(name)).toStdString(), std::ios::binary);
    // A file that cannot be opened reads as an empty string, just like an empty file.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool CTestFolder::Exists(const std::string& name) const
{
    // Follows links, so a dangling link counts as not existing.
    return QFile::exists(QFile::decodeName(NativePath(File(name))));
}

std::vector<std::string> CTestFolder::Names() const
{
    std::vector<std::string> names;
    // Hidden is needed for names starting with a dot, such as ".~copying-", and System for
    // dangling links.
    for (const QString& entry : QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        names.push_back(PathFromNative(QFile::encodeName(entry)));
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace configtest
