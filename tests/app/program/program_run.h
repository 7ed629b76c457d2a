#pragma once

// What the whole-program tests share: the variables that give a run of the
// built program a home of its own, what it reports on its error output, and
// a run of a program to its end.
#include <QByteArray>
#include <QLatin1Char>
#include <QProcess>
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

// What a program run to its end said; exit code -1 when it ran out of time,
// -2 when it crashed.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

inline ToolRun RunTool(const QString& tool, const QStringList& arguments,
                       const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                       int boundMs = 60000)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(tool, arguments);
    ToolRun run;
    if (!process.waitForFinished(boundMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

} // namespace kvrtest
