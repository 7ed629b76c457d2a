/*
 * Opens real files, folders, pipes, sockets and devices in order to check which ones the open
 * functions accept and what the exceptions say about the rest. Reading and updating go through
 * separate functions that must refuse the same things with the same words. Each test that needs
 * files makes them in a temporary folder through direct system calls or standard streams, then
 * hands the program's own form of the path to the function under test. The final test checks the
 * mapping from error codes to messages without touching the disk.
 */
#include "foundation/file_open.h"

#include "foundation/file_exceptions.h"
#include "foundation/system_error_text.h"
#include "platform/paths.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Turns the outcome into text, so that success and failure can be compared alike. The returned
// stream is dropped at once, which closes the file again.
std::string MessageOfOpen(const std::string& fileName, bool forUpdate = false)
{
    try {
        if (forUpdate)
            OpenFileForUpdate(fileName);
        else
            OpenFileForRead(fileName);
    } catch (const Exception& e) {
        return e.Message().toStdString();
    }
    return "opened";
}

// Each test gets a fixture object, and so a folder, of its own, which is removed with it. The
// system calls need the native form of a path, while the functions under test take the plain one.
class FileOpen : public ::testing::Test {
protected:
    std::string File(const std::string& name) const { return m_dir.path().toStdString() + "/" + name; }
    QByteArray Native(const std::string& name) const { return NativePath(File(name)); }

    QTemporaryDir m_dir;
};

TEST_F(FileOpen, ReadsAndSeeksARegularFile)
{
    // The temporary stream is destroyed at the end of the statement, so all ten bytes are in the
    // file before it is opened again.
    std::ofstream(Native("Race.K17").constData(), std::ios::binary) << std::string("0123456789");
    const std::unique_ptr<std::istream> in = OpenFileForRead(File("Race.K17"));
    char bytes[4] = {};
    ASSERT_TRUE(in->read(bytes, 4));
    EXPECT_EQ(std::string(bytes, 4), "0123");
    // Two back from the end of ten bytes is offset 8, so "89" is read and one more read must meet
    // the end.
    in->seekg(-2, std::ios::end);
    ASSERT_TRUE(in->read(bytes, 2));
    EXPECT_EQ(std::string(bytes, 2), "89");
    EXPECT_FALSE(in->read(bytes, 1));
    EXPECT_TRUE(in->eof());
}

// What is not a regular file is refused at once with the name and why; a
// pipe with no writer would block an open for ever.
TEST_F(FileOpen, RefusesEverythingButARegularFile)
{
    ASSERT_EQ(::mkdir(Native("Folder.K17").constData(), 0755), 0);
    ASSERT_EQ(::mkfifo(Native("x.K17").constData(), 0644), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = Native("Socket.K17");
    // The address holds the path in a small fixed array. Without this check a long temporary
    // folder name would overrun it, and the strict comparison leaves a zero at the end.
    ASSERT_LT(static_cast<std::size_t>(socketPath.size()), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The link leads to the pipe, so the target decides the refusal, while the message keeps the
    // name that was asked for.
    ASSERT_EQ(::symlink(Native("x.K17").constData(), Native("Link.K17").constData()), 0);

    const std::string notAFile = "\nIt is a pipe, a device or a socket, not a file.";
    const struct {
        std::string Name;
        std::string Message;
    } cases[] = {
        {File("Missing.K17"), "File not found - " + File("Missing.K17")},
        {File("Missing/Race.K17"), "File not found - " + File("Missing/Race.K17")},
        {File("Folder.K17"), "Cannot open file for read - " + File("Folder.K17") + "\nIt is a folder, not a file."},
        {File("x.K17"), "Cannot open file for read - " + File("x.K17") + notAFile},
        {File("Link.K17"), "Cannot open file for read - " + File("Link.K17") + notAFile},
        {File("Socket.K17"), "Cannot open file for read - " + File("Socket.K17") + notAFile},
        {"/dev/null", "Cannot open file for read - /dev/null" + notAFile},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MessageOfOpen(c.Name), c.Message);
        // The wording stays "for read" when the file is opened for update.
        EXPECT_EQ(MessageOfOpen(c.Name, true), c.Message) << "for update";
    }
    ::close(sock);
}

TEST_F(FileOpen, UpdatesARegularFileInPlace)
{
    std::ofstream(Native("Lap.td1").constData(), std::ios::binary) << std::string("0123456789");
    {
        // The inner block closes the file before it is read back below.
        const std::unique_ptr<std::iostream> file = OpenFileForUpdate(File("Lap.td1"));
        char bytes[3] = {};
        ASSERT_TRUE(file->seekg(4).read(bytes, 3));
        EXPECT_EQ(std::string(bytes, 3), "456");
        // The seek is also what a file stream needs between reading and writing. Two bytes are
        // replaced at offset 2 and nothing is cut off: 0123456789 becomes 01ab456789.
        ASSERT_TRUE(file->seekp(2).write("ab", 2).flush());
    }
    std::ifstream back(Native("Lap.td1").constData(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(back), {}), "01ab456789");
}

// A file the system will not let even root read: a write-only kernel setting.
TEST_F(FileOpen, AFileThatCannotBeReadSaysSoWithTheSystemsReason)
{
    const std::string writeOnly = "/proc/sys/vm/compact_memory";
    const int probe = ::open(writeOnly.c_str(), O_RDONLY);
    if (probe >= 0)
        ::close(probe);
    // errno is looked at only when the probe failed, since a successful open does not set it. Any
    // outcome but "permission denied" skips the test, because the expected text depends on that
    // reason.
    if (probe >= 0 || errno != EACCES)
        GTEST_SKIP() << writeOnly << " is readable or missing here";
    EXPECT_EQ(MessageOfOpen(writeOnly), "Cannot open file for read - " + writeOnly + "\n" + SystemErrorText(EACCES));
}

TEST(FileOpenErrors, EachErrorCodeGivesItsText)
{
    const std::string name = "/cfg/Race.K17";
    // A missing folder on the way counts as a missing file. Other codes append a reason on a new
    // line, and those taken from the system's texts end in a carriage return and line feed.
    const struct {
        int Code;
        std::string Message;
    } cases[] = {
        {ENOENT, "File not found - " + name},
        {ENOTDIR, "File not found - " + name},
        {EISDIR, "Cannot open file for read - " + name + "\nIt is a folder, not a file."},
        {EACCES, "Cannot open file for read - " + name + "\nPermission denied\r\n"},
        {EIO, "Cannot open file for read - " + name + "\nInput/output error\r\n"},
        {EMFILE, "Cannot open file for read - " + name + "\nToo many open files\r\n"},
    };
    for (const auto& c : cases) {
        try {
            RaiseFileOpenError(name, c.Code);
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message().toStdString(), c.Message) << c.Code;
        }
    }
}

} // namespace
