#pragma once

// What the whole-program tests share: the variables that give a run of the
// built program a home of its own, and what it reports on its error output.
#include <QByteArray>
#include <QLatin1Char>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <string>

namespace kvrtest {

// The home, settings, data and machine hive under one folder, and the
// start-up trace on. Path names a folder or file under it.
template <class Path>
void InsertProgramHome(QProcessEnvironment& env, Path path)
{
    env.insert(QStringLiteral("HOME"), path("home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), path("cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
    env.insert(QStringLiteral("KVR_MACHINE_HIVE"), path("machine.db"));
    env.insert(QStringLiteral("KVR_STARTUP_TRACE"), QStringLiteral("1"));
}

// The trace, and what an unattended run reports at its end as "message: ".
inline QStringList TraceLines(const QByteArray& output)
{
    QStringList lines;
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith("kvr-trace: "))
            lines << QString::fromUtf8(line.mid(11));
        else if (line.startsWith("kvrmanager: "))
            lines << QStringLiteral("message: ") + QString::fromLocal8Bit(line.mid(12));
    }
    return lines;
}

struct ProgramResult {
    int exitCode = -100;
    QStringList trace;

    bool Has(const QString& line) const { return trace.contains(line); }
    bool HasStart(const QString& start) const
    {
        for (const QString& line : trace)
            if (line.startsWith(start))
                return true;
        return false;
    }
    std::string Text() const { return trace.join(QLatin1Char('\n')).toStdString(); }
};

} // namespace kvrtest
