#include "foundation/system_error_text.h"
#include "foundation/version_info.h"

#include "platform/version_resource.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

TEST(SystemErrorText, SocketTableRows)
{
    EXPECT_STREQ(SocketErrorText(10054), "Connection reset by peer.");
    EXPECT_STREQ(SocketErrorText(6), "Specified event object handle is invalid.");
    EXPECT_STREQ(SocketErrorText(11004), "Valid name, no data record of requested type.");
    EXPECT_EQ(SocketErrorText(10059), nullptr);
    EXPECT_EQ(SocketErrorText(5), nullptr);

    int rows = 0;
    for (int code = -100; code < 20000; ++code)
        if (SocketErrorText(code) != nullptr)
            ++rows;
    EXPECT_EQ(rows, 49);
}

TEST(SystemErrorText, SourcesInOrder)
{
    // A socket row wins over the system's own text for the same number.
    EXPECT_EQ(SystemErrorText(10060), "Connection timed out.");
    EXPECT_EQ(SystemErrorText(8), "Insufficient memory available.");

    // The system's text, with the line break system texts end with (tests run in the C locale).
    EXPECT_EQ(SystemErrorText(ENOENT), std::string(std::strerror(ENOENT)) + "\r\n");
    EXPECT_EQ(SystemErrorText(ENOENT), "No such file or directory\r\n");

    EXPECT_EQ(SystemErrorText(-5), "Unknown system error -5");
    EXPECT_EQ(SystemErrorText(123456), "Unknown system error 123456");
    EXPECT_EQ(SystemErrorText(0), "Unknown system error 0");
}

TEST(VersionInfo, ProgramTexts)
{
    EXPECT_EQ(GetFileVersionText(), KVR_VERSION_FILE_VERSION);
    EXPECT_EQ(GetLegalCopyrightText(), KVR_VERSION_LEGAL_COPYRIGHT);
    EXPECT_EQ(GetCompanyNameText(), KVR_VERSION_COMPANY_NAME);
    EXPECT_EQ(GetFileDescriptionText(), KVR_VERSION_FILE_DESCRIPTION);
    EXPECT_FALSE(GetFileVersionText().empty());
    EXPECT_EQ(GetFileVersionString("\\StringFileInfo\\0c0904e4\\fileversion"), KVR_VERSION_FILE_VERSION);
}

TEST(VersionInfo, OnlyTheStringTableGivesValues)
{
    const char* misses[] = {
        "\\StringFileInfo\\040904B0\\FileVersion",
        "\\StringFileInfo\\0C0904E4\\ProductName",
        "\\StringFileInfo\\0C0904E4",
        "\\StringFileInfo\\0C0904E4\\FileVersion\\",
        "StringFileInfo\\0C0904E4\\FileVersion",
        "\\VarFileInfo\\Translation",
        "\\",
        "",
    };
    for (const char* path : misses)
        EXPECT_EQ(GetFileVersionString(QString::fromLatin1(path)), "") << path;
}

TEST(VersionInfo, TableUnderAnotherTranslationGivesNothing)
{
    VersionStringTable table = ProgramVersionStrings();
    table.Translation = "040904B0";
    for (const char* name : {"CompanyName", "FileDescription", "FileVersion", "LegalCopyright"})
        EXPECT_EQ(FindVersionString(table, QStringLiteral("\\StringFileInfo\\0C0904E4\\%1").arg(name)), "") << name;

    VersionStringTable withNul{"0C0904E4", {{"FileVersion", QString::fromUtf8("1.2\0junk", 8)},
                                            {"LegalCopyright", QString::fromUtf8("\xC2\xA9 Quarn")}}};
    EXPECT_EQ(FindVersionString(withNul, "\\StringFileInfo\\0C0904E4\\FileVersion"), "1.2");
    // Converted to the program's 8-bit code page.
    EXPECT_EQ(FindVersionString(withNul, "\\StringFileInfo\\0C0904E4\\LegalCopyright"), "\xA9 Quarn");
}
