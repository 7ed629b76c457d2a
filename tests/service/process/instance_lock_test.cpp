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

// The buses' addresses as the environment names them, put back at the end.
struct ScopedBusAddresses {
    QByteArray system = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    QByteArray session = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    ScopedBusAddresses(const char* systemAddress, const char* sessionAddress)
    {
        Set("DBUS_SYSTEM_BUS_ADDRESS", systemAddress);
        Set("DBUS_SESSION_BUS_ADDRESS", sessionAddress);
    }
    ~ScopedBusAddresses()
    {
        Set("DBUS_SYSTEM_BUS_ADDRESS", system.isNull() ? nullptr : system.constData());
        Set("DBUS_SESSION_BUS_ADDRESS", session.isNull() ? nullptr : session.constData());
    }
    static void Set(const char* name, const char* value)
    {
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
};

TEST(InstanceLockTest, ServicesOnBusesOfTheirOwnDoNotBlockEachOther)
{
    QString first;
    {
        ScopedBusAddresses buses("unix:path=/tmp/a/system", "unix:path=/tmp/a/session");
        first = InstanceLockFile(RunMode::System);
        EXPECT_NE(first, InstanceLockFile(RunMode::Session)) << "the two buses of one session";
        EXPECT_EQ(first, InstanceLockFile(RunMode::System)) << "the same bus, the same lock";
    }
    ScopedBusAddresses other("unix:path=/tmp/b/system", "unix:path=/tmp/b/session");
    const QString second = InstanceLockFile(RunMode::System);
    EXPECT_NE(first, second);
    EXPECT_EQ(QFileInfo(first).path(), QFileInfo(second).path()) << "in the one folder";
    CInstanceLock a;
    CInstanceLock b;
    ASSERT_TRUE(a.TryAcquire(first));
    EXPECT_TRUE(b.TryAcquire(second));
    CInstanceLock again;
    EXPECT_FALSE(again.TryAcquire(first));
    QFile::remove(first);
    QFile::remove(second);
}

TEST(InstanceLockTest, TheFolderOfEachMode)
{
    ScopedBusAddresses buses(nullptr, nullptr);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    EXPECT_EQ(InstanceLockFile(RunMode::Session), QDir(runtime).filePath("quarn-discovery.lock"));
    EXPECT_EQ(InstanceLockFile(RunMode::System), QDir(runtime).filePath("quarn-discovery.lock"));
    setenv("RUNTIME_DIRECTORY", "/run/quarn-discovery", 1);
    EXPECT_EQ(InstanceLockFile(RunMode::System), "/run/quarn-discovery/quarn-discovery.lock");
    EXPECT_EQ(InstanceLockFile(RunMode::Session), QDir(runtime).filePath("quarn-discovery.lock"));
    unsetenv("RUNTIME_DIRECTORY");
}

} // namespace
