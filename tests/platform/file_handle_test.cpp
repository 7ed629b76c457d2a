#include "platform/file_handle.h"

#include "tests/platform/temp_folder_fixture.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FileHandleTest : TempFolderTest {
    int Mode(const char* name) const
    {
        struct stat st {};
        return ::lstat(Path(name).c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
    }
};

// Neither way of creating opens through a link: the file it points at
// stays as it was.
TEST_F(FileHandleTest, CreatingNeverWritesThroughALink)
{
    std::ofstream(Path("victim")) << "kept";
    ASSERT_EQ(::symlink(Path("victim").c_str(), Path("link").c_str()), 0);
    ASSERT_EQ(::symlink(Path("nowhere").c_str(), Path("dangling").c_str()), 0);
    for (const char* name : {"link", "dangling"}) {
        FileHandle file;
        EXPECT_FALSE(file.CreateNew(Path(name), 0600)) << name;
        EXPECT_EQ(file.LastError(), EEXIST) << name;
        EXPECT_FALSE(file.CreateReplacing(Path(name), 0600)) << name;
        EXPECT_EQ(file.LastError(), ELOOP) << name;
        EXPECT_EQ(errno, ELOOP) << name;
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_EQ(Read("victim"), "kept");
    EXPECT_EQ(::access(Path("nowhere").c_str(), F_OK), -1);
}

TEST_F(FileHandleTest, ReplacingEmptiesTheFileAndKeepsItsModeUntilSet)
{
    std::ofstream(Path("key")) << "an older and longer key";
    ASSERT_EQ(::chmod(Path("key").c_str(), 0644), 0);
    FileHandle file;
    ASSERT_TRUE(file.CreateReplacing(Path("key"), 0600));
    EXPECT_EQ(Mode("key"), 0644);
    ASSERT_TRUE(file.SetPermissions(0600));
    ASSERT_TRUE(file.WriteAll("new", 3));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(Read("key"), "new");
    EXPECT_EQ(Mode("key"), 0600);

    FileHandle again;
    EXPECT_FALSE(again.CreateNew(Path("key"), 0600));
    EXPECT_EQ(again.LastError(), EEXIST);
    EXPECT_EQ(Read("key"), "new");
}

TEST_F(FileHandleTest, TimesCarryOverToTheNanosecond)
{
    std::ofstream(Path("source")) << "data";
    const struct timespec stamps[2] = {{1000000000, 123456789}, {1200000000, 987654321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path("source").c_str(), stamps, 0), 0);
    FileHandle source;
    PathKind kind = PathKind::Missing;
    ASSERT_TRUE(source.OpenRegularForRead(Path("source"), kind));
    FileTimes times;
    ASSERT_TRUE(source.GetTimes(times));

    FileHandle copy;
    ASSERT_TRUE(copy.CreateNew(Path("copy"), 0644));
    char buffer[16];
    const long got = source.Read(buffer, sizeof buffer);
    ASSERT_EQ(got, 4);
    EXPECT_EQ(source.Read(buffer, sizeof buffer), 0);
    ASSERT_TRUE(copy.WriteAll(buffer, static_cast<std::size_t>(got)));
    ASSERT_TRUE(copy.SetTimes(times));
    ASSERT_TRUE(copy.Close());

    struct stat st {};
    ASSERT_EQ(::stat(Path("copy").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 987654321);
    EXPECT_EQ(st.st_atim.tv_sec, times.Access.tv_sec);
    EXPECT_EQ(st.st_atim.tv_nsec, times.Access.tv_nsec);
    EXPECT_EQ(Read("copy"), "data");
}

// The owner closes exactly once, whoever it is by then.
// Reads at an offset leave the position to the reads from start to end.
TEST_F(FileHandleTest, ReadsAtAnOffsetKnowTheSizeAndKeepThePosition)
{
    std::ofstream(Path("map")) << "0123456789";
    FileHandle file;
    PathKind kind = PathKind::Missing;
    ASSERT_TRUE(file.OpenRegularForRead(Path("map"), kind));
    EXPECT_EQ(file.Size(), 10);
    char buffer[8] = {};
    ASSERT_EQ(file.ReadAt(buffer, 3, 6), 3);
    EXPECT_EQ(std::string(buffer, 3), "678");
    EXPECT_EQ(file.ReadAt(buffer, sizeof buffer, 8), 2) << "fewer at the end";
    EXPECT_EQ(file.ReadAt(buffer, sizeof buffer, 10), 0);
    ASSERT_EQ(file.Read(buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "01");
    EXPECT_EQ(file.ReadAt(buffer, 1, -1), -1);
    EXPECT_EQ(file.LastError(), EINVAL);

    FileHandle closed;
    EXPECT_EQ(closed.Size(), -1);
    EXPECT_EQ(closed.LastError(), EBADF);
}

TEST_F(FileHandleTest, OwnershipMovesAndASecondCloseFails)
{
    FileHandle first;
    ASSERT_TRUE(first.CreateNew(Path("file"), 0644));
    FileHandle second(std::move(first));
    EXPECT_FALSE(first.IsOpen());
    EXPECT_FALSE(first.Close());
    EXPECT_EQ(first.LastError(), EBADF);
    EXPECT_TRUE(second.WriteAll("x", 1));
    EXPECT_TRUE(second.Close());
    EXPECT_FALSE(second.Close());
    EXPECT_FALSE(second.WriteAll("x", 1));

    FileHandle reader;
    PathKind kind = PathKind::Missing;
    ASSERT_TRUE(reader.OpenRegularForRead(Path("file"), kind));
    const int fd = reader.Release();
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.Release(), -1);
    EXPECT_EQ(::close(fd), 0); // still open: the handle let it go
}

} // namespace
