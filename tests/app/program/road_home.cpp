/*
 * Lays out a temporary home on disk that a separate run of the program can start from. The
 * constructor does all the writing: the folders, then the registry hive under config, then a saved
 * configuration. Path resolves names inside that tree, and Environment passes the same paths on to
 * a process.
 */
#include "tests/app/program/road_home.h"

#include "channels/dictionary/filer_messages.h"
#include "config/file/device_config_filer.h"
#include "foundation/named_directories.h"
#include "foundation/registry_keys.h"
#include "platform/registry.h"
#include "tests/app/channels/kvr_channel_config.h"
#include "tests/app/program/program_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kvrtest {

RoadHome::RoadHome()
{
    for (const char* sub : {"home", "config", "data", "cache", "runtime", "configs"})
        QDir(m_root.path()).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(Path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::copy(QStringLiteral(KVR_MACHINE_SETTINGS_PATH), Path("machine.db"));
    const QString hive = QDir(Path("config")).filePath(QStringLiteral("Quarn/registry.db"));
    QDir().mkpath(QFileInfo(hive).path());
    {
        // These hives are in force for this block only, so the named directory is stored in the
        // home's hive.
        CScopedRegistryHives hives({hive, QString()});
        SetNamedDirectory(KvrConfigFilesDir, Path("configs").toStdString());
    }
    TRegistry reg(RegistryHivePaths{hive, QString()});
    reg.OpenKey(QStringLiteral("\\Software\\Quarn\\KVR Manager\\KVR Connections"), true);
    reg.WriteInteger(QStringLiteral("Count"), 1);
    reg.WriteInteger(QStringLiteral("CurrentConnection"), 0);
    reg.WriteString(QStringLiteral("Connection_0"),
                    QStringLiteral("NAME=Simulated,TYPE=IP,SERIAL_NUMBER=") + kRoadSerial);
    // Nobody is there to confirm the event details.
    std::string appKey = GetAppKeyPath();
    // Matches the leading backslash of the connections key, which reg still has open: "Software\X"
    // becomes "\Software\X", and an empty path becomes "\".
    if (appKey.empty() || appKey[0] != '\\')
        appKey = "\\" + appKey;
    reg.OpenKey(QString::fromStdString(appKey), true);
    reg.WriteInteger(QStringLiteral("DetailsConfirmOptions"), 0);

    SetFilerQuietMode(&chanwin::AlwaysQuiet, &chanwin::DropMessage);
    kvrchan::KvrDocument document;
    const QString file = QDir(Path("configs")).filePath(QStringLiteral("car.K17"));
    document.GetFiler()->Save(file.toStdString());
    SetFilerQuietMode(nullptr, nullptr);
    // The file's presence is the measure of success; the constructor itself reports no failure, so
    // callers ask Saved().
    m_saved = QFileInfo::exists(file);
}

QString RoadHome::Path(const char* sub) const
{
    return QDir(m_root.path()).filePath(QString::fromLatin1(sub));
}

QProcessEnvironment RoadHome::Environment(const QString& sessionBus) const
{
    // Starts empty rather than from the system environment, so the caller's own variables are not
    // copied in.
    QProcessEnvironment env;
    InsertProgramHome(env, [this](const char* sub) { return Path(sub); });
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBus);
    return env;
}

} // namespace kvrtest
