#include "platform/positioned_file.h"

#include "tests/support/fifo_guard.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct PositionedFileTest : ::testing::Test {
    QTemporaryDir dir;
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
};

} // namespace

TEST_F(PositionedFileTest, ReadsAndWritesAtExplicitOffsets)
{
    PositionedFile file;
    ASSERT_TRUE(file.Open(Path("a.bin"), PositionedFile::OpenRead | PositionedFile::OpenWrite |
                                             PositionedFile::OpenCreate));
    // Writing past the end leaves a zero gap; neither call moves a position.
    ASSERT_EQ(file.WriteAt("world", 5, 10), 5);
    ASSERT_EQ(file.WriteAt("hello", 5, 0), 5);
    EXPECT_EQ(file.Size(), 15);

    char buffer[32] = {};
    ASSERT_EQ(file.ReadAt(buffer, 15, 0), 15);
    EXPECT_EQ(std::memcmp(buffer, "hello\0\0\0\0\0world", 15), 0);
    // A read across the end returns what is there; past it, nothing.
    EXPECT_EQ(file.ReadAt(buffer, 32, 12), 3);
    EXPECT_EQ(file.ReadAt(buffer, 4, 100), 0);
    EXPECT_EQ(file.ReadAt(buffer, 4, -1), -1);
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(file.ReadAt(buffer, 1, 0), -1);
}

TEST_F(PositionedFileTest, OffsetsBeyondFourGigabytes)
{
    PositionedFile file;
    ASSERT_TRUE(file.Open(Path("sparse.bin"), PositionedFile::OpenRead | PositionedFile::OpenWrite |
                                                  PositionedFile::OpenCreate));
    const std::int64_t far = (std::int64_t {1} << 32) + 7;
    ASSERT_EQ(file.WriteAt("x", 1, far), 1);
    EXPECT_EQ(file.Size(), far + 1);
    char c = 0;
    ASSERT_EQ(file.ReadAt(&c, 1, far), 1);
    EXPECT_EQ(c, 'x');
}

// Space set aside leaves the file's size and bytes alone, and cutting the
// file at its own size gives back what lies past it.
TEST_F(PositionedFileTest, ReservedSpaceLeavesTheFileAsItIsUntilCut)
{
    PositionedFile file;
    const std::string path = Path("reserved.bin");
    ASSERT_TRUE(file.Open(path, PositionedFile::OpenRead | PositionedFile::OpenWrite | PositionedFile::OpenCreate));
    ASSERT_EQ(file.WriteAt("abc", 3, 0), 3);
    constexpr std::int64_t kLength = 1 << 20;
    if (!file.Reserve(kLength))
        GTEST_SKIP() << "this file system sets no space aside (error " << file.LastError() << ")";
    EXPECT_EQ(file.Size(), 3);
    char bytes[8] = {};
    EXPECT_EQ(file.ReadAt(bytes, sizeof bytes, 0), 3);
    EXPECT_EQ(std::string(bytes, 3), "abc");
    EXPECT_GE(kvrtest::DiskBytes(path), std::uint64_t {kLength});
    // Writing into the space does not change what the file says it holds
    // beyond the write.
    ASSERT_EQ(file.WriteAt("z", 1, 4096), 1);
    EXPECT_EQ(file.Size(), 4097);
    ASSERT_TRUE(file.Resize(file.Size()));
    EXPECT_LE(kvrtest::DiskBytes(path), std::uint64_t {64 * 1024});
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.Reserve(kLength));
    EXPECT_EQ(file.LastError(), EBADF);
}

TEST_F(PositionedFileTest, OpenFailuresAndTemporaryFiles)
{
    PositionedFile file;
    EXPECT_FALSE(file.Open(Path("missing.bin"), PositionedFile::OpenRead));
    EXPECT_EQ(file.LastError(), ENOENT);
    EXPECT_FALSE(file.Open(dir.path().toStdString(), PositionedFile::OpenRead));
    EXPECT_FALSE(file.IsOpen());
    // A pipe, for reading or writing, is refused before anything waits on it.
    {
        kvrtest::FifoGuard pipe(QStringLiteral("image.001"));
        ASSERT_TRUE(pipe.Made());
        EXPECT_FALSE(file.Open(pipe.Path(), PositionedFile::OpenRead));
        EXPECT_FALSE(file.Open(pipe.Path(), PositionedFile::OpenWrite | PositionedFile::OpenCreate));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_FALSE(pipe.Blocked());
    }

    ASSERT_TRUE(file.OpenTemporary(dir.path().toStdString(), "LIF"));
    // Gone from the folder at once, usable until closed.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    ASSERT_EQ(file.WriteAt("abc", 3, 4096), 3);
    char buffer[3] = {};
    ASSERT_EQ(file.ReadAt(buffer, 3, 4096), 3);
    EXPECT_EQ(std::memcmp(buffer, "abc", 3), 0);
    EXPECT_FALSE(file.OpenTemporary(Path("no-such-folder"), "LIF"));
}

TEST_F(PositionedFileTest, AlignedMemoryAndSizes)
{
    const std::size_t page = GetMemoryPageSize();
    EXPECT_GE(page, 4096u);
    EXPECT_GE(GetFileSystemBlockSize(dir.path().toStdString()), 512u);
    std::uint64_t freeBytes = 0;
    int error = 0;
    EXPECT_TRUE(GetFreeDiskSpace(dir.path().toStdString(), freeBytes, error));
    EXPECT_GT(freeBytes, 0u);
    EXPECT_FALSE(GetFreeDiskSpace(Path("no-such-folder"), freeBytes, error));
    EXPECT_EQ(error, ENOENT);

    for (const std::size_t alignment : {page, page * 4}) {
        AlignedMemory memory(alignment, 1);
        ASSERT_NE(memory.Data(), nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory.Data()) % alignment, 0u) << alignment;
        EXPECT_EQ(memory.Size(), page);
        memory.Data()[page - 1] = 9;
        EXPECT_TRUE(memory.Discard());
        // Discarded memory stays usable.
        memory.Data()[page - 1] = 7;
        EXPECT_EQ(memory.Data()[page - 1], 7);
    }
    EXPECT_EQ(AlignedMemory(page, 0).Data(), nullptr);
}

// Memory given back goes to the next request of its size and alignment,
// usable at once; a request of another size gets memory of its own.
TEST_F(PositionedFileTest, AlignedMemoryGivenBackIsTakenAgain)
{
    const std::size_t page = GetMemoryPageSize();
    std::uint8_t* first = nullptr;
    {
        AlignedMemory memory(page * 2, page * 3);
        ASSERT_NE(memory.Data(), nullptr);
        first = memory.Data();
        memory.Data()[0] = 5;
    }
    AlignedMemory again(page * 2, page * 3);
    EXPECT_EQ(again.Data(), first);
    again.Data()[page * 3 - 1] = 6;
    EXPECT_EQ(again.Data()[page * 3 - 1], 6);
    AlignedMemory other(page * 2, page * 5);
    ASSERT_NE(other.Data(), nullptr);
    EXPECT_NE(other.Data(), first);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(other.Data()) % (page * 2), 0u);
}
