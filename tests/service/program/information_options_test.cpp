// The switches that answer and end before the service does anything: they
// need neither a display nor a bus.
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct Answer {
    int exitCode = -1;
    QString out;
    QString err;
};

// No display, no bus and an offscreen platform the program must not need.
Answer RunService(const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QRN_DISCOVERY_PROGRAM), arguments);
    Answer answer;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return answer;
    }
    answer.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    answer.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    answer.err = QString::fromLocal8Bit(process.readAllStandardError());
    return answer;
}

TEST(InformationOptions, HelpAndVersionAnswerOnStandardOutputAndEndWithZero)
{
    for (const QStringList& arguments : {QStringList{"--help"}, QStringList{"-h"}, QStringList{"--system", "--help"}}) {
        const Answer answer = RunService(arguments);
        EXPECT_EQ(answer.exitCode, 0) << arguments.join(' ').toStdString() << answer.err.toStdString();
        EXPECT_TRUE(answer.out.startsWith(QStringLiteral("Usage: quarn-discovery"))) << answer.out.toStdString();
        for (const char* named : {"--session", "--system", "--allow-interfaces=", "-RegServer", "-UnregServer",
                                  "-RegServerPerUser", "-UnregServerPerUser", "-Service", "--version"})
            EXPECT_TRUE(answer.out.contains(QLatin1String(named))) << named;
        EXPECT_TRUE(answer.err.isEmpty()) << answer.err.toStdString();
    }
    const Answer version = RunService({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    EXPECT_EQ(version.out, QStringLiteral("quarn-discovery %1\n").arg(QStringLiteral(QRN_EXPECTED_VERSION)));
}

TEST(InformationOptions, AnUnknownLongOptionIsNamedAndEndsWithTwo)
{
    for (const char* option : {"--sytem", "--help-me", "--allow-interface=eth0"}) {
        const Answer answer = RunService({QString::fromLatin1(option)});
        EXPECT_EQ(answer.exitCode, 2) << option;
        EXPECT_TRUE(answer.err.contains(QStringLiteral("unknown option '%1'").arg(QLatin1String(option))))
            << answer.err.toStdString();
        EXPECT_TRUE(answer.out.isEmpty());
    }
}

} // namespace
