// The service is a deliverable of its own: none of its files may include a
// header of another top-level folder of the source tree.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

// "file:line: include" for every include of a header under a top-level
// folder of the tree other than the allowed ones.
QStringList ForeignIncludes(const QString& folder, const QStringList& allowed)
{
    const QDir root(QStringLiteral(QRN_SOURCE_DIR));
    const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])"));
    QStringList found;
    QDirIterator files(root.filePath(folder), {"*.h", "*.cpp", "*.in"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            found << path + QStringLiteral(": unreadable");
            continue;
        }
        int line = 0;
        while (!file.atEnd()) {
            ++line;
            const QRegularExpressionMatch match = include.match(QString::fromUtf8(file.readLine()));
            if (!match.hasMatch())
                continue;
            const QString header = match.captured(1);
            const QString top = header.section(QLatin1Char('/'), 0, 0);
            if (!header.contains(QLatin1Char('/')) || !root.exists(top) || !QFileInfo(root.filePath(top)).isDir())
                continue;
            if (!std::any_of(allowed.begin(), allowed.end(), [&](const QString& a) { return header.startsWith(a); }))
                found << QStringLiteral("%1:%2: %3").arg(root.relativeFilePath(path)).arg(line).arg(header);
        }
    }
    return found;
}

TEST(SourceBoundaryTest, TheServiceIncludesOnlyItsOwnHeaders)
{
    ASSERT_TRUE(QDir(QStringLiteral(QRN_SOURCE_DIR "/service/program")).exists());
    const QStringList foreign = ForeignIncludes(QStringLiteral("service"), {QStringLiteral("service/")});
    EXPECT_TRUE(foreign.isEmpty()) << foreign.join(QLatin1Char('\n')).toStdString();
}

// The simulated logger is the gateway clients' peer, the device side with a
// frame codec of its own.
TEST(SourceBoundaryTest, ItsTestsIncludeOnlyTheServiceAndTheirOwnSupport)
{
    const QStringList foreign =
        ForeignIncludes(QStringLiteral("tests/service"),
                        {QStringLiteral("service/"), QStringLiteral("tests/service/"), QStringLiteral("tests/netns/"),
                         QStringLiteral("tests/simlogger/"), QStringLiteral("tests/support/sanitizer_settings.h")});
    EXPECT_TRUE(foreign.isEmpty()) << foreign.join(QLatin1Char('\n')).toStdString();
}

} // namespace
