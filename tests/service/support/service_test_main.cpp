// Test entry of the service's test programs: a headless application object
// and private user folders and machine settings, so no test reads or writes
// the real user's or machine's files.
#include "tests/support/sanitizer_settings.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    const QByteArray root = home.path().toLocal8Bit();
    setenv("HOME", root.constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
    const QByteArray runtime = root + "/runtime";
    mkdir(runtime.constData(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
    unsetenv("RUNTIME_DIRECTORY");
    setenv("KVR_MACHINE_HIVE", (root + "/machine/registry.db").constData(), 1);
    unsetenv("QRN_DISCOVERY_TRACE");
    setenv("LC_ALL", "C", 1);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
