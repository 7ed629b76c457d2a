/*
 * Checks how a firmware version is found behind a loader's prefix, in S-record files and in the
 * text a device reports. The two searches follow different rules: files are matched on the hex
 * digits of the prefix, exactly as written, while device text is matched without regard to case.
 * Both need more data after the version than the version itself, which the cases probe at the
 * limit.
 */
#include "firmware/find_version.h"
#include "firmware/gex_firmware_loader.h"
#include "firmware/xqv_firmware_loader.h"
#include "tests/firmware/firmware_files.h"
#include "tests/support/srecord_writer.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using kvrtest::SRecord;
using kvrtest::TextBytes;

bool InText(const std::string& text, std::string& version)
{
    // The search takes a stream by reference, so the temporary one is dereferenced to give an
    // lvalue; it lives until the call has returned.
    return CFindVersion::FindInStream(CRQV3FirmwareLoader(), *std::make_unique<std::istringstream>(text), version);
}

TEST(FindVersion, InHexData)
{
    const std::vector<std::uint8_t> firmware = kvrtest::VersionedFirmware("RQV3 V", "5.21");
    struct Case {
        const char* name;
        std::string text;
        bool found;
        const char* version;
    };
    // The prefix split over two records: the window carries it.
    std::vector<std::uint8_t> first(firmware.begin(), firmware.begin() + 19);
    std::vector<std::uint8_t> rest(firmware.begin() + 19, firmware.end());
    // The first record carries 19 bytes, so the next address is 0x100013. The rest follows in
    // pieces of up to 30 bytes, the last one cut to what remains.
    std::string split = SRecord(2, 0x100000, first);
    for (std::size_t at = 0; at < rest.size(); at += 30)
        split += SRecord(2, 0x100013 + static_cast<std::uint32_t>(at),
                         std::vector<std::uint8_t>(rest.begin() + static_cast<std::ptrdiff_t>(at),
                                                   rest.begin() + static_cast<std::ptrdiff_t>(std::min(rest.size(), at + 30))));
    // 100 bytes from the prefix's first byte to the end: not enough.
    std::vector<std::uint8_t> shortTail = TextBytes("RQV3 V5.21 ");
    // Filler brings the data to exactly 100 bytes, and to 101 below, so the two cases differ by a
    // single byte.
    shortTail.resize(100, 0x22);
    std::vector<std::uint8_t> longTail = TextBytes("RQV3 V5.21 ");
    longTail.resize(101, 0x22);
    // The checksum case starts with a record whose bytes 05, 00, 00, 01 and 02 add up to 08. Its
    // checksum should be F7 but reads 00, and that stops the search although a good version
    // follows.
    const Case cases[] = {
        {"whole", kvrtest::SRecordImage(0x100000, firmware), true, "5.21"},
        {"split over records", split, true, "5.21"},
        {"100 bytes from the prefix", kvrtest::SRecordImage(0x100000, shortTail), false, ""},
        {"101 bytes from the prefix", kvrtest::SRecordImage(0x100000, longTail), true, "5.21"},
        {"checksum error before the version", "S1050000010200\n" + kvrtest::SRecordImage(0x100000, firmware), false,
         ""},
        {"no prefix", kvrtest::SRecordImage(0x100000, kvrtest::VersionedFirmware("HQV3 V", "5.21")), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string version = "untouched";
        EXPECT_EQ(InText(c.text, version), c.found);
        if (c.found) {
            EXPECT_EQ(version, c.version);
        }
    }
}

TEST(FindVersion, HexPrefixIsComparedAsItStands)
{
    // The NQV's prefix has letter digits: lower-case ones in the file never match.
    std::string text = kvrtest::SRecordImage(0x20000, kvrtest::VersionedFirmware("ZEMBA V", "3.02"));
    std::string version;
    std::istringstream upper(text);
    // The same text is found first in upper case, so the later failure can only come from the case
    // of its digits.
    ASSERT_TRUE(CFindVersion::FindInStream(CNQVFirmwareLoader(), upper, version));
    EXPECT_EQ(version, "3.02");
    for (char& c : text)
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c - 'A' + 'a');
    std::istringstream lower(text);
    EXPECT_FALSE(CFindVersion::FindInStream(CNQVFirmwareLoader(), lower, version));
}

TEST(FindVersion, FileAndItsAbsence)
{
    firmwaretest::FirmwareFiles files;
    const std::string path =
        files.Write("gex.hex", kvrtest::SRecordImage(0x0, kvrtest::VersionedFirmware("GEX V", "2.05")));
    std::string version;
    EXPECT_TRUE(CFindVersion::FindInFile(CGEXFirmwareLoader(), path, version));
    EXPECT_EQ(version, "2.05");
    // The ZGEX looks for the GEX prefix in files.
    EXPECT_TRUE(CFindVersion::FindInFile(CZGEXFirmwareLoader(), path, version));
    // A missing file counts as not found, not as an error of its own.
    EXPECT_FALSE(CFindVersion::FindInFile(CGEXFirmwareLoader(), files.Path("none.hex"), version));
}

TEST(FindVersion, InDeviceText)
{
    struct Case {
        const char* text;
        bool found;
        const char* version;
    };
    // Text that ends straight after the version is not accepted, while the same version followed
    // by a space is. The version runs up to that space, so letters such as the b in 5.9b belong to
    // it.
    const Case cases[] = {
        {"RQV3 V5.21 build 4", true, "5.21"},
        {"rqv3 v5.21 build 4", true, "5.21"},
        {"Quarn RQV3 V5.9b (c) 2020", true, "5.9b"},
        {"RQV3 V5.21", false, ""},
        {"RQV3 V", false, ""},
        {"RQV2 V5.21 build 4", false, ""},
    };
    CRQV3FirmwareLoader loader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string version;
        EXPECT_EQ(CFindVersion::FindInText(loader, c.text, version), c.found);
        if (c.found) {
            EXPECT_EQ(version, c.version);
        }
    }
    std::string zgex;
    // In device text the ZGEX is found by its own prefix, unlike in files.
    EXPECT_TRUE(CFindVersion::FindInText(CZGEXFirmwareLoader(), "ZGEX V2.01 build 3", zgex));
    EXPECT_EQ(zgex, "2.01");
}

} // namespace
