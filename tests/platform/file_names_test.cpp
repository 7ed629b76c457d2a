#include "platform/file_names.h"

#include "tests/platform/temp_folder_fixture.h"

#include <cerrno>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using FileNamesTest = TempFolderTest;

// A link to nowhere holds its name as firmly as a file does.
TEST_F(FileNamesTest, NoReplaceRenameNeverTakesAHeldName)
{
    std::ofstream(Path("a")) << "A";
    std::ofstream(Path("b")) << "B";
    ASSERT_EQ(::symlink(Path("nowhere").c_str(), Path("dangling").c_str()), 0);
    for (const char* taken : {"b", "dangling"}) {
        errno = 0;
        EXPECT_FALSE(RenamePathNoReplace(Path("a"), Path(taken))) << taken;
        EXPECT_EQ(errno, EEXIST) << taken;
    }
    EXPECT_EQ(Read("a"), "A");
    EXPECT_EQ(Read("b"), "B");
    EXPECT_EQ(::access(Path("nowhere").c_str(), F_OK), -1);

    ASSERT_TRUE(RenamePathNoReplace(Path("a"), Path("c")));
    EXPECT_EQ(Read("c"), "A");
    EXPECT_EQ(::access(Path("a").c_str(), F_OK), -1);
    ASSERT_TRUE(RenamePath(Path("c"), Path("b")));
    EXPECT_EQ(Read("b"), "A");
}

TEST_F(FileNamesTest, RemovalsAndFolderSyncs)
{
    ASSERT_EQ(::mkdir(Path("folder").c_str(), 0755), 0);
    std::ofstream(Path("folder/file")) << "x";
    EXPECT_FALSE(RemoveEmptyFolder(Path("folder")));
    EXPECT_FALSE(RemoveFileName(Path("folder")));
    EXPECT_TRUE(SyncFolderEntries(Path("folder")));
    EXPECT_FALSE(SyncFolderEntries(Path("folder/file")));
    EXPECT_FALSE(SyncFolderEntries(Path("missing")));
    EXPECT_TRUE(SyncFolderEntries(""));
    EXPECT_TRUE(RemoveFileName(Path("folder/file")));
    EXPECT_FALSE(RemoveFileName(Path("folder/file")));
    EXPECT_TRUE(RemoveEmptyFolder(Path("folder")));
}

} // namespace
