// The long options the built program answers without a window: they need no
// display, so the runs here have none.
#include "app/program/program_options.h"
#include "tests/app/program/program_run.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <sstream>

namespace {

using Answer = kvrtest::ToolRun;

Answer RunProgram(const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // A platform that cannot start here: a window would end the run in failure.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return kvrtest::RunTool(QStringLiteral(KVR_MANAGER_PATH), arguments, environment, 30000);
}

TEST(ProgramInformationOptions, HelpPrintsTheUsageWithEverySwitchAndEndsWithZero)
{
    for (const QStringList& arguments :
         {QStringList{"--help"}, QStringList{"-h"}, QStringList{"car.K16", "/s", "--help"}}) {
        const Answer answer = RunProgram(arguments);
        EXPECT_EQ(answer.exitCode, 0) << arguments.join(' ').toStdString() << answer.err.toStdString();
        EXPECT_EQ(answer.out.toStdString(), ProgramUsageText());
    }
    const std::string usage = ProgramUsageText();
    for (const char* named : {"/c<", "/s", "/u", "/e", "/t", "/p", "/l", "/x", "-log_unload", "--version"})
        EXPECT_NE(usage.find(named), std::string::npos) << named;
}

TEST(ProgramInformationOptions, VersionPrintsTheProgramsVersion)
{
    const Answer answer = RunProgram({QStringLiteral("--version")});
    EXPECT_EQ(answer.exitCode, 0) << answer.err.toStdString();
    EXPECT_EQ(answer.out, QStringLiteral("kvrmanager %1.0\n").arg(QStringLiteral(KVR_EXPECTED_VERSION)));
}

TEST(ProgramInformationOptions, AnUnknownLongOptionIsNamedAndEndsWithTwo)
{
    for (const char* option : {"--helpme", "--log_unload", "--x"}) {
        const Answer answer = RunProgram({QStringLiteral("car.K16"), QString::fromLatin1(option)});
        EXPECT_EQ(answer.exitCode, 2) << option;
        EXPECT_TRUE(answer.err.contains(QStringLiteral("unknown option '%1'").arg(QLatin1String(option))))
            << answer.err.toStdString();
        EXPECT_TRUE(answer.out.isEmpty()) << answer.out.toStdString();
    }
    // The program's own switches and a lone "--" are left for the start.
    std::ostringstream out, err;
    EXPECT_FALSE(AnswerProgramOptions({"-log_unload", "/x", "-s", "--", "file.K16"}, out, err));
    EXPECT_TRUE(out.str().empty() && err.str().empty());
}

} // namespace
