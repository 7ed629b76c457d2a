/*
 * Tests for finding the user's runtime folder through XDG_RUNTIME_DIR and for writing a secret
 * into a new file that only its owner can use. The first test changes the variable through a guard
 * that puts it back, so the cases do not affect one another. The second works in a temporary
 * folder and checks the file's name, mode, content and removal.
 */
#include "platform/private_file.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Puts a value of XDG_RUNTIME_DIR in place for one test (none: unset).
class RuntimeSetting {
public:
    explicit RuntimeSetting(const char* value)
    {
        // getenv returns a pointer into the environment, which setenv may change, so the old value
        // is copied first.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            m_old = old;
        if (value)
            setenv("XDG_RUNTIME_DIR", value, 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    ~RuntimeSetting()
    {
        if (m_old)
            setenv("XDG_RUNTIME_DIR", m_old->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }

private:
    std::optional<std::string> m_old;
};

TEST(PrivateFile, RuntimeFolderOnlyWhenSetAndThere)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string withDelimiter = folder + "/";
    const struct {
        const char* Value;
        std::string Folder;
    } cases[] = {
        {nullptr, ""},
        {"", ""},
        {"/no/such/runtime/folder", ""},
        {folder.c_str(), withDelimiter},
        {withDelimiter.c_str(), withDelimiter},
    };
    for (const auto& c : cases) {
        RuntimeSetting setting(c.Value);
        EXPECT_EQ(PrivateRuntimeFolder(), c.Folder) << (c.Value ? c.Value : "(unset)");
    }
}

TEST(PrivateFile, WritesANewFileOfTheUsersAloneOrLeavesNothing)
{
    QTemporaryDir dir;
    // With a mask of zero the process takes no permission bits away, so the 0600 found below comes
    // from the writing code itself.
    const mode_t oldMask = ::umask(0);
    std::string first = dir.path().toStdString() + "/keyXXXXXX";
    std::string second = first;
    EXPECT_EQ(WritePrivateFile(first, "secret"), PrivateFileResult::Written);
    EXPECT_EQ(WritePrivateFile(second, ""), PrivateFileResult::Written);
    ::umask(oldMask);
    EXPECT_NE(first, second);
    // The name made replaces the pattern in place, and only the last six characters differ from
    // it.
    EXPECT_EQ(first.substr(0, first.size() - 6), dir.path().toStdString() + "/key");
    struct stat st {};
    ASSERT_EQ(::stat(first.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    std::ostringstream text;
    text << std::ifstream(first).rdbuf();
    EXPECT_EQ(text.str(), "secret");
    RemovePrivateFile(first);
    RemovePrivateFile(second);
    EXPECT_EQ(::access(first.c_str(), F_OK), -1);

    // A missing folder and a pattern without the X's both end in NoName.
    for (std::string pattern : {dir.path().toStdString() + "/missing/keyXXXXXX", dir.path().toStdString() + "/key"})
        EXPECT_EQ(WritePrivateFile(pattern, "secret"), PrivateFileResult::NoName) << pattern;
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

} // namespace
