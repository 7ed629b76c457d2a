#include "platform/file_status.h"

#include "tests/platform/temp_folder_fixture.h"

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using FileStatusTest = TempFolderTest;

// Links are followed for the kind, never for whether the name is taken.
TEST_F(FileStatusTest, KindsAndTakenNames)
{
    std::ofstream(Path("file")) << "x";
    ASSERT_EQ(::mkdir(Path("folder").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0644), 0);
    ASSERT_EQ(::symlink(Path("file").c_str(), Path("to-file").c_str()), 0);
    ASSERT_EQ(::symlink(Path("folder").c_str(), Path("to-folder").c_str()), 0);
    ASSERT_EQ(::symlink(Path("nowhere").c_str(), Path("dangling").c_str()), 0);
    const struct {
        const char* Name;
        PathKind Kind;
        bool Taken;
    } cases[] = {
        {"file", PathKind::Regular, true},      {"folder", PathKind::Folder, true},
        {"pipe", PathKind::Other, true},        {"to-file", PathKind::Regular, true},
        {"to-folder", PathKind::Folder, true},  {"dangling", PathKind::Missing, true},
        {"missing", PathKind::Missing, false},  {"file/below", PathKind::Missing, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetPathKind(Path(c.Name)), c.Kind) << c.Name;
        EXPECT_EQ(PathNameTaken(Path(c.Name)), c.Taken) << c.Name;
    }
    EXPECT_EQ(GetPathKind("/dev/null"), PathKind::Other);
    EXPECT_EQ(GetPathKind(""), PathKind::Missing);
}

TEST_F(FileStatusTest, ModeBitsKeepTheSpecialBitsAndFollowLinks)
{
    std::ofstream(Path("file")) << "x";
    ASSERT_EQ(::symlink(Path("file").c_str(), Path("link").c_str()), 0);
    ASSERT_TRUE(SetFileModeBits(Path("link"), 04640));
    EXPECT_EQ(GetFileModeBits(Path("file")), 04640);
    // Bits beyond the mode are no part of it.
    ASSERT_TRUE(SetFileModeBits(Path("file"), 0170600));
    EXPECT_EQ(GetFileModeBits(Path("link")), 0600);
    EXPECT_EQ(GetFileModeBits(Path("missing")), -1);
    EXPECT_FALSE(SetFileModeBits(Path("missing"), 0600));
}

} // namespace
