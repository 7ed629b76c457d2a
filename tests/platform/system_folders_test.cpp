/*
 * Checks which data folder belongs to a program folder: share/kvrmanager next to bin when that is
 * a folder, otherwise the program's own folder, with a closing slash either way. One test runs
 * layouts built in a temporary folder through ProgramDataFolderOf; the other asks
 * ProgramDataFolder about the running test program.
 */
#include "platform/ansi_text.h"
#include "platform/system_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::string Ansi(const QString& path)
{
    return UnicodeToAnsi(path);
}

// The program's data folder, in the layouts it runs from.
TEST(ProgramDataFolder, InstalledPrefixElseTheProgramsOwnFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Links in the temporary path are resolved first, so the inputs and the expected texts share
    // one canonical root.
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    QDir(root).mkpath(QStringLiteral("usr/bin"));
    QDir(root).mkpath(QStringLiteral("usr/share/kvrmanager"));
    QDir(root).mkpath(QStringLiteral("build/app"));
    // A prefix whose share/kvrmanager is a file, not a folder.
    QDir(root).mkpath(QStringLiteral("odd/bin"));
    QDir(root).mkpath(QStringLiteral("odd/share"));
    QFile odd(root + "/odd/share/kvrmanager");
    ASSERT_TRUE(odd.open(QIODevice::WriteOnly));
    odd.close();

    struct Case {
        QString program;
        QString expected;
    };
    const Case cases[] = {
        {root + "/usr/bin/", root + "/usr/share/kvrmanager/"},
        {root + "/usr/bin", root + "/usr/share/kvrmanager/"},
        {root + "/build/app/", root + "/build/app/"},
        {root + "/build/app", root + "/build/app/"},
        {root + "/odd/bin/", root + "/odd/bin/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgramDataFolderOf(Ansi(c.program)), Ansi(c.expected)) << c.program.toStdString();
}

TEST(ProgramDataFolder, TestProgramsRunFromTheBuildTree)
{
    // applicationDirPath gives no closing slash, so it is added for the comparison.
    EXPECT_EQ(ProgramDataFolder(), Ansi(QCoreApplication::applicationDirPath() + "/"));
}

} // namespace
