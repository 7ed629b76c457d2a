// Test entry shared by every test executable: a headless application object,
// private settings and user folders and no message bus, so no test reads or
// writes the real user's configuration or reaches their services.
#include "tests/support/sanitizer_settings.h"
#include "tests/support/scripted_prompts.h"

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
    setenv("KVR_MACHINE_HIVE", (root + "/machine/registry.db").constData(), 1);
    setenv("LC_ALL", "C", 1);
    // No test reaches the developer's message buses: both point where nothing
    // listens, and a test that wants a bus starts its own.
    const QByteArray noBus = "unix:path=" + root + "/no-bus";
    setenv("DBUS_SYSTEM_BUS_ADDRESS", noBus.constData(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", noBus.constData(), 1);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QApplication app(argc, argv);
    kvrtest::RefuseUnscriptedPrompts();
    return RUN_ALL_TESTS();
}
