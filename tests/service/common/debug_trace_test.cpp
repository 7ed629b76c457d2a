#include "service/common/debug_trace.h"
#include "service/common/system_error_text.h"

#include <gtest/gtest.h>

#include <QTemporaryFile>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace qrn;

namespace {

// Standard error into a file while it lives, and back after.
class CapturedStandardError {
public:
    CapturedStandardError()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~CapturedStandardError() { Restore(); }

    std::string Text()
    {
        Restore();
        m_file.seek(0);
        return m_file.readAll().toStdString();
    }

private:
    void Restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

class DebugTraceTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("QRN_DISCOVERY_TRACE", "1", 1); }
    void TearDown() override { unsetenv("QRN_DISCOVERY_TRACE"); }
};

TEST_F(DebugTraceTest, OutputIsCutAtTheBufferLessItsTerminator)
{
    for (const std::size_t length : {std::size_t(1023), std::size_t(1024), std::size_t(5000)}) {
        const std::string text(length, 'n');
        CapturedStandardError narrow;
        DebugTrace("%s", text.c_str());
        EXPECT_EQ(narrow.Text(), std::string(std::min<std::size_t>(length, 1023), 'n')) << length;

        const std::wstring wide(length, L'w');
        CapturedStandardError captured;
        DebugTraceW(L"%ls", wide.c_str());
        EXPECT_EQ(captured.Text(), std::string(std::min<std::size_t>(length, 1023), 'w')) << length;
    }
}

TEST_F(DebugTraceTest, FormatsArgumentsWithoutAddingALineBreak)
{
    CapturedStandardError captured;
    DebugTrace("CQrnDiscovery::ThreadProc: %d devices", 3);
    DebugTraceW(L"; %ls \u00E9", L"wide");
    EXPECT_EQ(captured.Text(), "CQrnDiscovery::ThreadProc: 3 devices; wide \xC3\xA9");
}

TEST(DebugTraceSwitchTest, NothingIsWrittenWithoutTheSwitch)
{
    unsetenv("QRN_DISCOVERY_TRACE");
    CapturedStandardError captured;
    DebugTrace("hidden %d", 1);
    DebugTraceW(L"hidden");
    EXPECT_EQ(captured.Text(), "");
}

TEST(SystemErrorTextTest, KnownCodesEndWithALineBreak)
{
    EXPECT_EQ(GetSystemErrorText(2), L"No such file or directory\n");
    EXPECT_EQ(GetSystemErrorText(13), L"Permission denied\n");
    EXPECT_EQ(GetSystemErrorText(987654), L"");
}

} // namespace
