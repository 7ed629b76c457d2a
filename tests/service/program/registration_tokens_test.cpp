/*
 * Runs the built program with its registration tokens and checks which files it writes or removes.
 * SetUp copies it into a temporary prefix, and the expected paths are derived from that copy's
 * place. For each token the parameterised test places a starting set of files, runs the program
 * and compares what Present finds with the expected set, strays included. Two further tests reuse
 * the fixture to check the files' contents and the failure when a place can't be written.
 */
#include "tests/service/program/service_fixture.h"

#include "service/process/registration.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <set>

using namespace qrntest;
using namespace std::chrono_literals;

namespace {

// The short names PathOf understands. A registration file without a name here would be counted by
// Present as a stray.
const char* const kEveryFile[] = {"session", "user", "unit", "system", "policy", "interface", "user-interface"};

struct TokenCase {
    const char* token;
    // Which files stand before, and after.
    std::set<QString> before;
    // The whole set afterwards, so files from before that the token must leave alone are listed
    // again.
    std::set<QString> after;
};

// Names the case by its token in test output.
void PrintTo(const TokenCase& c, std::ostream* out)
{
    *out << c.token;
}

// The program copied into libexec/ of a temporary prefix, as installed.
class RegistrationTokensTest : public ::testing::TestWithParam<TokenCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(m_prefix.filePath("libexec")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QRN_DISCOVERY_PROGRAM), Program()));
        m_files = qrn::RegistrationFilesFor(Program());
        m_environment = ChildEnvironment(m_scratch.path());
        // The child gets the per-user folder through this environment, the test's own process
        // through qputenv below. Both must name the same folder, or the test would look for the
        // user's files in the wrong place. It lies under the prefix, so Present's walk finds those
        // files too.
        m_environment.insert("XDG_DATA_HOME", m_prefix.filePath("data"));
        // The user's folder as the program will find it.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_prefix.filePath("data")));
        m_files = qrn::RegistrationFilesFor(Program());
    }

    QString Program() const { return m_prefix.filePath("libexec/quarn-discovery"); }

    QString PathOf(const QString& which) const
    {
        if (which == "session")
            return m_files.sessionActivation;
        if (which == "user")
            return m_files.userActivation;
        if (which == "unit")
            return m_files.systemUnit;
        if (which == "system")
            return m_files.systemActivation;
        if (which == "interface")
            return m_files.interfaceDescription;
        if (which == "user-interface")
            return m_files.userInterfaceDescription;
        // "policy" ends here, and so would a misspelt name.
        return m_files.busPolicy;
    }

    // Every file under the prefix but the program.
    std::set<QString> Present() const
    {
        std::set<QString> present;
        for (const char* which : kEveryFile) {
            if (QFileInfo::exists(PathOf(which)))
                present.insert(which);
        }
        QDirIterator all(m_prefix.path(), QDir::Files, QDirIterator::Subdirectories);
        int count = 0;
        while (all.hasNext()) {
            all.next();
            ++count;
        }
        // The extra one is the program: after RegServer four named files stand and the walk counts
        // five. Any other file makes the numbers differ.
        EXPECT_EQ(count, int(present.size()) + 1) << "stray files";
        return present;
    }

    void Place(const QString& which) const
    {
        const QString path = PathOf(which);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("placed");
    }

    RunResult Run(const QString& argument) const { return RunProgram(Program(), {argument}, m_environment, 60s); }

    QTemporaryDir m_prefix;
    QTemporaryDir m_scratch;
    qrn::RegistrationFiles m_files;
    QProcessEnvironment m_environment;
};

TEST_P(RegistrationTokensTest, WritesOrRemovesExactlyItsFilesInEverySpelling)
{
    const TokenCase& c = GetParam();
    const QString token = QString::fromLatin1(c.token);
    // Three spellings with two prefixes make six runs, from -RegServer to /regserver.
    for (const QString& spelling : {token, token.toUpper(), token.toLower()}) {
        for (const char* prefix : {"-", "/"}) {
            const QString argument = QLatin1String(prefix) + spelling;
            // The run before left its own result behind, so the start is made afresh. Removing a
            // file that isn't there just returns false.
            for (const char* which : kEveryFile)
                QFile::remove(PathOf(which));
            for (const QString& which : c.before)
                Place(which);
            const RunResult result = Run(argument);
            ASSERT_TRUE(result.finished) << argument.toStdString();
            EXPECT_EQ(result.exitCode, 0) << argument.toStdString() << result.error.toStdString();
            EXPECT_EQ(result.output + result.error, "") << argument.toStdString();
            EXPECT_EQ(Present(), c.after) << argument.toStdString();
        }
    }
}

// UnregServer begins with all seven files and must leave the two per-user ones, which shows that
// it keeps to its own scope. The tokens also name the tests, so they may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Tokens, RegistrationTokensTest,
    ::testing::Values(
        TokenCase{"RegServer", {"user", "user-interface"}, {"session", "interface", "user", "user-interface"}},
        TokenCase{"RegServerPerUser", {"session", "interface"}, {"session", "interface", "user", "user-interface"}},
        TokenCase{"Service", {}, {"unit", "system", "policy", "interface"}},
        TokenCase{"UnregServer",
                  {"session", "user", "unit", "system", "policy", "interface", "user-interface"},
                  {"user", "user-interface"}},
        TokenCase{"UnregServerPerUser", {"session", "interface", "user", "user-interface"}, {"session", "interface"}}),
    [](const ::testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.token); });

// Borrows the fixture without a parameter. TEST_F supplies none, so tests of this class must not
// call GetParam.
class RegistrationContentsTest : public RegistrationTokensTest {};

TEST_F(RegistrationContentsTest, TheFilesNameTheRunningProgram)
{
    ASSERT_EQ(Run("-RegServer").exitCode, 0);
    ASSERT_EQ(Run("-Service").exitCode, 0);
    QFile session(m_files.sessionActivation);
    ASSERT_TRUE(session.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(session.readAll()), qrn::MakeSessionActivation(Program()));
    QFile unit(m_files.systemUnit);
    ASSERT_TRUE(unit.open(QIODevice::ReadOnly));
    // The newlines at both ends ask for a whole line, not just a part of one.
    EXPECT_TRUE(QString::fromUtf8(unit.readAll()).contains("\nExecStart=" + Program() + " --system\n"));
    QFile policy(m_files.busPolicy);
    ASSERT_TRUE(policy.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(policy.readAll()), qrn::MakeBusPolicy("quarn-discovery", "quarn"));
    // The bus contract as the source tree holds it.
    QFile contract(QStringLiteral(QRN_SOURCE_DIR "/service/dbus/org.quarn.Discovery2.xml"));
    ASSERT_TRUE(contract.open(QIODevice::ReadOnly));
    QFile description(m_files.interfaceDescription);
    ASSERT_TRUE(description.open(QIODevice::ReadOnly));
    EXPECT_EQ(description.readAll(), contract.readAll());
    EXPECT_TRUE(m_files.interfaceDescription.endsWith("/share/dbus-1/interfaces/org.quarn.Discovery2.xml"));
}

TEST_F(RegistrationContentsTest, AnUnwritablePlaceFails)
{
    // A file where a folder should be: not even the super-user writes there.
    for (const auto& [token, blocker] : {std::pair{"-RegServer", "share"}, std::pair{"/Service", "lib"},
                                         std::pair{"-RegServerPerUser", "data/dbus-1"}}) {
        const QString path = m_prefix.filePath(blocker);
        // Makes data for the blocker data/dbus-1; for share and lib the parent is the prefix,
        // which exists.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        const RunResult result = Run(token);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 1) << token;
        EXPECT_TRUE(result.error.contains("Cannot")) << token << result.error.toStdString();
        // A share left as a file would make /Service fail for the wrong reason, since its
        // interface description goes under share too.
        QFile::remove(path);
    }
}

} // namespace
