#include "service/process/instance_lock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

using namespace qrn;

namespace {

TEST(InstanceLockTest, OneHolderAtATime)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("quarn-discovery.lock");
    CInstanceLock first, second;
    EXPECT_TRUE(first.TryAcquire(file));
    EXPECT_TRUE(first.IsHeld());
    EXPECT_FALSE(second.TryAcquire(file));
    EXPECT_FALSE(second.IsHeld());
    first.Release();
    EXPECT_TRUE(second.TryAcquire(file));
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther), 0);
}

TEST(InstanceLockTest, NeverFollowsALink)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("elsewhere");
    const QString file = dir.filePath("quarn-discovery.lock");
    ASSERT_TRUE(QFile::link(target, file));
    CInstanceLock lock;
    EXPECT_FALSE(lock.TryAcquire(file));
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(InstanceLockTest, TheFolderOfEachMode)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    EXPECT_EQ(InstanceLockFile(RunMode::Session), QDir(runtime).filePath("quarn-discovery.lock"));
    EXPECT_EQ(InstanceLockFile(RunMode::System), QDir(runtime).filePath("quarn-discovery.lock"));
    setenv("RUNTIME_DIRECTORY", "/run/quarn-discovery", 1);
    EXPECT_EQ(InstanceLockFile(RunMode::System), "/run/quarn-discovery/quarn-discovery.lock");
    EXPECT_EQ(InstanceLockFile(RunMode::Session), QDir(runtime).filePath("quarn-discovery.lock"));
    unsetenv("RUNTIME_DIRECTORY");
}

} // namespace
