#include "logging/safe_file_handle.h"

#include "foundation/crc.h"
#include "foundation/file_exceptions.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string MessageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.what();
    }
    return "(nothing raised)";
}

} // namespace

TEST(SafeFileHandle, SynchronousReadsWritesAndTheirFailures)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("f.bin").toStdString();
    CSafeFileHandle file;
    EXPECT_TRUE(file.Close());
    ASSERT_TRUE(file.Open(path, PositionedFile::OpenRead | PositionedFile::OpenWrite | PositionedFile::OpenCreate));
    file.Write("abcd", 4, nullptr);
    file.WritePadding(0, nullptr);
    file.WritePadding(3, nullptr);
    EXPECT_EQ(file.Tell(), 7u);
    EXPECT_EQ(file.GetSize(), 7u);

    file.Seek(2);
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, 16, "step", false), 5u);
    EXPECT_EQ(std::memcmp(buffer, "cd\0\0\0", 5), 0);
    file.Seek(5);
    EXPECT_EQ(MessageOf([&] { file.Read(buffer, 4, "step", true); }), "File read error - EOF Error reading from file");
    file.Close();

    ASSERT_TRUE(file.Open(path, PositionedFile::OpenRead));
    EXPECT_EQ(MessageOf([&] { file.Write("x", 1, "Writing the header"); }),
              "File write error Writing the header - " + path);
    EXPECT_EQ(MessageOf([&] { file.WritePadding(2, nullptr); }), "File write error Writing padding to file - " + path);
    file.Close();
    EXPECT_EQ(MessageOf([&] { file.Read(buffer, 1, nullptr, false); }), "File read error - Reading from file");
    EXPECT_EQ(MessageOf([&] { file.GetSize(); }), "File read error - Error getting file size");
    EXPECT_FALSE(file.Open(dir.filePath("missing").toStdString(), PositionedFile::OpenRead));
}

TEST(SafeFileHandle, TransfersAtExplicitOffsets)
{
    QTemporaryDir dir;
    CSafeFileHandle file;
    ASSERT_TRUE(file.OpenTemporary(dir.path().toStdString(), "LIF"));
    CAsyncLogVarFlushCtx ctx(4096, 512, 8192);
    std::memset(ctx.Buffer(), 7, ctx.Size());
    file.WriteAsync(ctx.Buffer(), 8192, ctx.Size(), ctx.Transfer(), nullptr);
    EXPECT_EQ(file.WaitAsync(ctx.Transfer()), 8192u);
    ctx.Reset();
    EXPECT_EQ(file.Tell(), 0u);
    file.ReadAsync(ctx.Buffer(), 12288, ctx.Size(), ctx.Transfer(), nullptr);
    EXPECT_EQ(file.WaitAsync(ctx.Transfer()), 4096u);
    EXPECT_EQ(ctx.Buffer()[4095], 7);
    // A transfer waited for twice, or never started, is an error.
    EXPECT_THROW(file.WaitAsync(ctx.Transfer()), EFileRead);
    file.Close();
    AsyncTransfer transfer;
    EXPECT_EQ(MessageOf([&] { file.ReadAsync(ctx.Buffer(), 0, 1, transfer, nullptr); }),
              "File read error - Initiating asynchronous file read");
}

// A transfer that fails says which way it went: a write that the file
// refuses is a write error, a read it refuses stays a read error.
TEST(SafeFileHandle, AFailedTransferIsAnErrorOfItsOwnDirection)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("f.bin").toStdString();
    CSafeFileHandle file;
    ASSERT_TRUE(file.Open(path, PositionedFile::OpenWrite | PositionedFile::OpenCreate));
    CAsyncLogVarFlushCtx ctx(4096, 512, 4096);
    file.ReadAsync(ctx.Buffer(), 0, ctx.Size(), ctx.Transfer(), nullptr);
    EXPECT_EQ(MessageOf([&] { file.WaitAsync(ctx.Transfer()); }),
              "File read error - Error waiting for asynchronous file read operation");
    file.Close();

    ASSERT_TRUE(file.Open(path, PositionedFile::OpenRead));
    file.WriteAsync(ctx.Buffer(), 0, ctx.Size(), ctx.Transfer(), nullptr);
    EXPECT_EQ(MessageOf([&] { file.WaitAsync(ctx.Transfer()); }),
              "File write error Error waiting for asynchronous file write operation - " + path);
}

namespace {

// A new file open for reading and writing.
struct FreshFile : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(file.Open(dir.filePath("t.bin").toStdString(),
                              PositionedFile::OpenRead | PositionedFile::OpenWrite | PositionedFile::OpenCreate));
    }
    QTemporaryDir dir;
    CSafeFileHandle file;
};

} // namespace

// Transfers run while the caller goes on; what the caller does on the file
// itself afterwards comes after them, and memory is not given back under a
// transfer.
TEST_F(FreshFile, SynchronousStepsComeAfterStartedTransfers)
{
    CAsyncLogVarFlushCtx ctx(4096, 512, 8192);
    std::memset(ctx.Buffer(), 1, ctx.Size());
    file.WriteAsync(ctx.Buffer(), 0, ctx.Size(), ctx.Transfer(), nullptr);
    file.Seek(0);
    file.Write("ab", 2, nullptr);
    EXPECT_EQ(file.GetSize(), 8192u);
    EXPECT_EQ(file.WaitAsync(ctx.Transfer()), 8192u);
    char head[3] = {};
    file.Seek(0);
    file.Read(head, 3, nullptr, true);
    EXPECT_EQ(std::string(head, 3), std::string("ab\x01", 3));

    file.WriteAsync(ctx.Buffer(), 8192, ctx.Size(), ctx.Transfer(), nullptr);
    file.SetEnd(4096, nullptr);
    EXPECT_EQ(file.WaitAsync(ctx.Transfer()), 8192u);
    EXPECT_EQ(file.GetSize(), 4096u);

    {
        CAsyncLogVarFlushCtx passing(4096, 512, 4096);
        std::memset(passing.Buffer(), 2, passing.Size());
        file.WriteAsync(passing.Buffer(), 4096, passing.Size(), passing.Transfer(), nullptr);
    }
    EXPECT_EQ(file.GetSize(), 8192u);
    file.Seek(8191);
    file.Read(head, 1, nullptr, true);
    EXPECT_EQ(head[0], 2);
}

// A write can bring a CRC register up to date with the start of its buffer
// on its way out; a read, and a write done waiting for, leave it alone.
TEST_F(FreshFile, WriteTakesTheCrcOfTheBytesItNames)
{
    CAsyncLogVarFlushCtx ctx(4096, 512, 8192);
    for (std::uint32_t i = 0; i < ctx.Size(); ++i)
        ctx.Buffer()[i] = static_cast<std::uint8_t>(i * 13 + 1);
    std::uint32_t crc = 0x12345678u;
    const std::uint32_t expected = UpdateCrc32(UpdateCrc32(crc, ctx.Buffer(), 5000), ctx.Buffer(), 100);
    file.WriteAsync(ctx.Buffer(), 0, ctx.Size(), ctx.Transfer(), nullptr, &crc, 5000);
    EXPECT_EQ(file.WaitAsync(ctx.Transfer()), 8192u);
    file.WriteAsync(ctx.Buffer(), 8192, 100, ctx.Transfer(), nullptr, &crc, 100);
    file.WaitAsync(ctx.Transfer());
    file.ReadAsync(ctx.Buffer(), 0, 4096, ctx.Transfer(), nullptr);
    file.WaitAsync(ctx.Transfer());
    file.WriteAsync(ctx.Buffer(), 0, 4096, ctx.Transfer(), nullptr);
    file.WaitAsync(ctx.Transfer());
    EXPECT_EQ(crc, expected);
}

// Writes in flight at once that bring one CRC register up to date give it
// their bytes in the order they were started, one after the other, however
// they are waited for: a later write waited for first, on the same file or
// on another, does not go ahead of an earlier one.
TEST_F(FreshFile, OverlappedWritesTakeOneCrcInTheOrderStarted)
{
    CSafeFileHandle other;
    ASSERT_TRUE(
        other.Open(dir.filePath("u.bin").toStdString(), PositionedFile::OpenWrite | PositionedFile::OpenCreate));
    // The first is long, so that it is still on its way when the later one
    // is waited for.
    CAsyncLogVarFlushCtx first(4096, 512, std::size_t {4} << 20);
    CAsyncLogVarFlushCtx second(4096, 512, 4096);
    for (std::uint32_t i = 0; i < first.Size(); ++i)
        first.Buffer()[i] = static_cast<std::uint8_t>(i * 7 + (i >> 12));
    for (std::uint32_t i = 0; i < second.Size(); ++i)
        second.Buffer()[i] = static_cast<std::uint8_t>(i * 31 + 5);
    const std::uint32_t start = 0xFFFFFFFFu;
    const std::uint32_t expected =
        UpdateCrc32(UpdateCrc32(start, first.Buffer(), static_cast<int>(first.Size())), second.Buffer(), 1000);
    for (CSafeFileHandle* secondFile : {&file, &other}) {
        for (int round = 0; round < 4; ++round) {
            std::uint32_t crc = start;
            file.WriteAsync(first.Buffer(), 0, first.Size(), first.Transfer(), nullptr, &crc, first.Size());
            secondFile->WriteAsync(second.Buffer(), first.Size(), second.Size(), second.Transfer(), nullptr, &crc,
                                   1000);
            EXPECT_EQ(secondFile->WaitAsync(second.Transfer()), second.Size());
            EXPECT_EQ(file.WaitAsync(first.Transfer()), first.Size());
            EXPECT_EQ(crc, expected) << (secondFile == &file ? "same file" : "other file") << ", round " << round;
        }
    }
}

// Space set aside for writes that did not all come (a stopped conversion, a
// shorter log) is given back when the file closes, also when the file is
// closed by its handle going away.
TEST_F(FreshFile, SpaceSetAsideAndNotWrittenIsGivenBackOnClose)
{
    const std::string path = dir.filePath("t.bin").toStdString();
    CAsyncLogVarFlushCtx ctx(4096, 512, 65536);
    std::memset(ctx.Buffer(), 3, ctx.Size());
    file.Reserve(std::uint64_t {8} << 20);
    file.WriteAsync(ctx.Buffer(), 0, ctx.Size(), ctx.Transfer(), nullptr);
    EXPECT_EQ(file.WaitAsync(ctx.Transfer()), 65536u);
    EXPECT_EQ(file.GetSize(), 65536u) << "setting space aside does not lengthen the file";
    EXPECT_TRUE(file.Close());
    EXPECT_LE(kvrtest::DiskBytes(path), std::uint64_t {65536 + 4096});

    const std::string other = dir.filePath("u.bin").toStdString();
    {
        CSafeFileHandle handle;
        ASSERT_TRUE(handle.Open(other, PositionedFile::OpenWrite | PositionedFile::OpenCreate));
        handle.Reserve(std::uint64_t {8} << 20);
        handle.Write("abc", 3, nullptr);
    }
    EXPECT_LE(kvrtest::DiskBytes(other), std::uint64_t {4096});
    QFile written(QString::fromStdString(other));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("abc"));
}

TEST(SafeFileHandle, ContextSizesFollowTheAlignment)
{
    struct Case {
        std::size_t page, sector, requested;
        std::uint32_t alignment, size;
    };
    const Case cases[] = {
        {4096, 512, 1, 4096, 4096}, {4096, 8192, 1, 8192, 8192}, {4096, 512, 4097, 4096, 8192},
        {4096, 512, 524300, 4096, 528384}};
    for (const Case& c : cases) {
        CAsyncReadWriteCtx ctx(c.page, c.sector, c.requested);
        EXPECT_EQ(ctx.Alignment(), c.alignment) << c.requested;
        EXPECT_EQ(ctx.Size(), c.size) << c.requested;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(ctx.Buffer()) % c.alignment, 0u);
    }
    CAsyncRawSectorReadCtx sector(4096, 512, 524288 + 12);
    EXPECT_EQ(sector.RecordSize(), 524300u);
    EXPECT_EQ(sector.FrameData() - sector.RecordHeader(), 268);
    EXPECT_EQ(sector.SectorHeader() - sector.RecordHeader(), 12);
}
