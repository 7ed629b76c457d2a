/*
 * Feeds S-record text to the firmware loader's stream reader and checks the result code and the
 * bytes, marks and addresses left in the memory regions. Regions owns the region objects for a
 * test and passes them to the reader; the records come from the SRecord helper, some of them
 * damaged on purpose. Regions start filled with 0xFF and keep the lowest and highest address
 * written, from which the range to program is worked out.
 */
#include "firmware/firmware_loader.h"
#include "firmware/gex_firmware_loader.h"
#include "firmware/hex_memory_region.h"
#include "tests/support/srecord_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kvrtest::SRecord;

// Takes over the regions made with new and gives them to FreeRegions at the end. It must not be
// copied, or both copies would free the same pointers.
struct Regions {
    explicit Regions(std::vector<CHEXMemoryRegion*> made) : list(std::move(made)) {}
    ~Regions()
    {
        int count = static_cast<int>(list.size());
        CFirmwareLoader::FreeRegions(list.data(), count);
    }
    int Load(const std::string& text)
    {
        std::istringstream in(text);
        return CFirmwareLoader::LoadFirmwareStream(in, list.data(), static_cast<int>(list.size()));
    }
    CHEXMemoryRegion& operator[](int i) { return *list[static_cast<std::size_t>(i)]; }
    std::vector<CHEXMemoryRegion*> list;
};

// Exchanges each line feed for the given ending. The input must use plain line feeds, since a
// carriage return already there would stay and be doubled.
std::string WithEnd(std::string text, const char* end)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += end;
        else
            out += c;
    }
    return out;
}

TEST(HexReader, RecordRulesOnBothLineEnds)
{
    const std::string good = SRecord(1, 0x1000, {0x12, 0x34});
    std::string badChecksum = good;
    // The last character is the line feed, so size - 2 is the checksum's second digit. Writing 1
    // over a 0, and 0 over anything else, is sure to change it.
    badChecksum[badChecksum.size() - 2] = badChecksum[badChecksum.size() - 2] == '0' ? '1' : '0';
    std::string lower = SRecord(1, 0x10AB, {0xCD, 0xEF});
    // The S stays a capital because only the hex digits are under test. 10AB, CD and EF make sure
    // that there are letters to lower.
    for (char& c : lower)
        c = static_cast<char>(c == 'S' ? c : std::tolower(static_cast<unsigned char>(c)));
    std::string blank = good;
    // Together the two calls replace the character at index 4 with a blank and keep the length, so
    // the blank alone is what the reader objects to.
    blank.insert(4, " ");
    blank.erase(5, 1);
    std::string nonHex = good;
    nonHex[6] = 'G';
    struct Case {
        const char* name;
        std::string text;
        int result;
    };
    // The byte count covers address, data and checksum: three data bytes in an S1 record make 2 +
    // 3 + 1 = 6. A count of 7 asks for a pair that isn't there, and 5 takes a data byte for the
    // checksum. Three bytes at 0x1FFE end at 0x2000, one past the region.
    const Case cases[] = {
        {"good", good, 0},
        {"empty line", "\n" + good, 4},
        {"two characters", "S1\n", 4},
        {"bad checksum", badChecksum, 4},
        // S1 03 0000 FC: a right checksum on 11 characters.
        {"short record", "S1030000FC\n", 5},
        {"lower case", lower, 0},
        {"header, count and end records skipped",
         SRecord(0, 0, {'h', 'd', 'r'}) + good + SRecord(5, 1, {}) + SRecord(7, 0, {}) + SRecord(8, 0, {})
             + SRecord(9, 0, {}),
         0},
        {"address in no region after good records", good + SRecord(1, 0x3000, {1}), 6},
        {"blank inside a record", blank, 4},
        {"non-hex character", nonHex, 4},
        {"fewer pairs than the byte count", SRecord(1, 0x1000, {1, 2, 3}, "\n", 7), 5},
        {"more pairs than the byte count", SRecord(1, 0x1000, {1, 2, 3}, "\n", 5), 4},
        {"data past the region's end", SRecord(1, 0x1FFE, {1, 2, 3}), 6},
        {"no data at all", SRecord(0, 0, {'h'}) + SRecord(9, 0, {}), 10},
    };
    for (const char* end : {"\n", "\r\n"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (end[0] == '\r' ? " (CRLF)" : " (LF)"));
            // A new region for each case, so data left by an earlier one can't hide a missing-data
            // result.
            Regions regions({new CHEXMemoryRegion(0x1000, 0x1FFF, 0, 0, 0, 0)});
            EXPECT_EQ(regions.Load(WithEnd(c.text, end)), c.result);
        }
    }
}

TEST(HexReader, BytesAndMarks)
{
    Regions regions({new CHEXMemoryRegion(0x1000, 0x1FFF, 0, 0, 0, 0)});
    ASSERT_EQ(regions.Load(SRecord(1, 0x1010, {0xAA, 0xBB}) + SRecord(2, 0x1004, {0x01})), 0);
    // The second record lies below the first, so the marks must follow the addresses and not the
    // order of the lines.
    EXPECT_EQ(regions[0].GetLowMark(), 0x1004u);
    EXPECT_EQ(regions[0].GetHighMark(), 0x1011u);
    EXPECT_EQ(regions[0].GetData()[0x10], 0xAA);
    EXPECT_EQ(regions[0].GetData()[0x11], 0xBB);
    EXPECT_EQ(regions[0].GetData()[0x4], 0x01);
    EXPECT_EQ(regions[0].GetData()[0x5], 0xFF) << "unwritten bytes are erased flash";
    // Both marks are included: 0x1011 - 0x1004 + 1 = 0x0E, with the unwritten gap between the
    // records counted.
    EXPECT_EQ(regions[0].GetProgramLength(), 0x0Eu);
}

TEST(HexReader, LongLineIsReadInPiecesAndRefused)
{
    // 300 characters of a record: the first 255 fail their checksum.
    std::string line = SRecord(1, 0x1000, std::vector<std::uint8_t>(140, 0x5A), "\n", 0x8F);
    ASSERT_GT(line.size(), 255u);
    Regions regions({new CHEXMemoryRegion(0x1000, 0x1FFF, 0, 0, 0, 0)});
    EXPECT_NE(regions.Load(line), 0);
}

TEST(HexReader, TranslationGoesToTheFirstRegionHoldingTheAddress)
{
    Regions regions({new CHEXMemoryRegion(0x0, 0x7FFF, 0, 0, 0, 0),
                     new CHEXMemoryRegion(0x2200, 0x3FFF, 0xFFF00000u, 0x04000000u, 0x800000u, 0xFFFFFu)});
    // 0x04002200 matches the selector 0x04000000 under the mask 0xFFF00000. Its low part 0x2200 is
    // the second region's start, hence index 0, and with 0x800000 added it becomes 0x802200.
    // 0x2300 lies within both address ranges but has no selector.
    ASSERT_EQ(regions.Load(SRecord(3, 0x04002200, {0x42}) + SRecord(1, 0x2300, {0x43})), 0);
    EXPECT_EQ(regions[1].GetData()[0], 0x42);
    EXPECT_EQ(regions[1].GetFirstAddress(), 0x802200u);
    EXPECT_EQ(regions[0].GetData()[0x2300], 0x43);
    // Index 0x100 would be 0x2300 in this region, so 0xFF shows that the second record went to the
    // first region alone.
    EXPECT_EQ(regions[1].GetData()[0x100], 0xFF);
}

TEST(HexReader, AlignmentTo64StaysInsideTheRegion)
{
    auto* aligned = new CHEXMemoryRegion(0x100000, 0x200000, 0, 0, 0, 0);
    aligned->SetAlignTo64(true);
    Regions regions({aligned});
    std::vector<std::uint8_t> data(0x41, 0x77); // 0x100010 to 0x100050
    ASSERT_EQ(regions.Load(SRecord(2, 0x100010, data)), 0);
    EXPECT_EQ(regions[0].GetFirstAddress(), 0x100000u);
    EXPECT_EQ(regions[0].GetLastAddress(), 0x10007Fu);
    EXPECT_EQ(regions[0].GetProgramLength(), 128u);
    // The rounded start is the region's first address, so the data to program begins where the
    // buffer does.
    EXPECT_EQ(regions[0].GetProgramData(), regions[0].GetData());

    // At the region's last address the block is cut at the region's end.
    auto* atEnd = new CHEXMemoryRegion(0x100000, 0x200000, 0, 0, 0, 0);
    atEnd->SetAlignTo64(true);
    Regions last({atEnd});
    ASSERT_EQ(last.Load(SRecord(2, 0x200000, {0x01})), 0);
    EXPECT_EQ(last[0].GetFirstAddress(), 0x200000u);
    // Rounding up would give 0x20003F, beyond the region.
    EXPECT_EQ(last[0].GetLastAddress(), 0x200000u);
    EXPECT_EQ(last[0].GetProgramLength(), 1u);
}

TEST(HexReader, SwapAfterLoading)
{
    CGEXFirmwareLoader loader;
    CHEXMemoryRegion* made[kMaxFirmwareRegions] = {};
    int count = 0;
    loader.CreateRegions(made, count);
    // Takes ownership before the count is checked, so a failed ASSERT still frees the regions.
    Regions regions({made[0], made[1]});
    ASSERT_EQ(count, 2);
    ASSERT_EQ(regions.Load(SRecord(1, 0x0, {0x12, 0x34}) + SRecord(3, 0x04003000, {0xAB, 0xCD})), 0);
    EXPECT_EQ(regions[0].GetData()[0], 0x34);
    EXPECT_EQ(regions[0].GetData()[1], 0x12);
    // 0x3000 - 0x2200 = 0xE00 is the index of the record's first byte, and the pair is exchanged.
    EXPECT_EQ(regions[1].GetData()[0xE00], 0xCD);
    EXPECT_EQ(regions[1].GetData()[0xE01], 0xAB);
    EXPECT_EQ(regions[1].GetFirstAddress(), 0x803000u);
}

TEST(HexReader, ParseHexStopsAtTheFirstOtherCharacter)
{
    const char* text = "  1aF-9";
    const char* cursor = text;
    EXPECT_EQ(CFirmwareLoader::ParseHex(cursor, 8), 0x1AFu);
    // Two blanks are skipped and three digits read, which leaves the cursor on the minus sign at
    // index 5.
    EXPECT_EQ(cursor, text + 5);
    // Starting on a character that is no digit gives 0 and leaves the cursor in place, so a caller
    // can tell that nothing was read only from the cursor.
    EXPECT_EQ(CFirmwareLoader::ParseHex(cursor, 2), 0u);
    EXPECT_EQ(cursor, text + 5);
}

} // namespace
