/*
 * Checks the byte layout of logged data files piece by piece, without writing a file.
 * PlanLoggedDataLayout works out where the parts go, BuildLogPointers turns that plan into a
 * pointer block, and the other builders return the bytes of single parts, which are compared at
 * fixed offsets. Positions passed to the builders are made-up file offsets, used to see that links
 * between parts are computed from them. Version parsing and path shortening are tested on plain
 * text.
 */
#include "logging/logged_data_format.h"

#include "logging/log_conversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Copies the value out because many fields sit at offsets that are not aligned for their type,
// such as a 32-bit one at 2. There is no bounds check, so the caller must keep the offset plus the
// size of T inside the buffer.
template <class T, class Bytes>
T At(const Bytes& b, std::size_t at)
{
    T v {};
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}

} // namespace

TEST(LoggedDataLayout, EngineLogsOnlyAndLimits)
{
    const std::uint32_t L = 37, C = 811352 + 500;
    LdLayoutInputs in;
    in.copyrightLength = L;
    in.configLength = C;
    in.engineLogs = true;
    const auto layout = PlanLoggedDataLayout(in);
    ASSERT_TRUE(layout);
    // 1764 is 64 for the pointer block, 1698 for the normal header and 2 more bytes. With a text
    // of 37 the header part ends at 1801.
    EXPECT_EQ(layout->headerEnd, 1764 + L);
    EXPECT_EQ(layout->eeData, 1764 + L);
    EXPECT_EQ(layout->eventHeader, 1764 + L + C);
    EXPECT_EQ(layout->engineLogs, layout->eventHeader + 9574);
    // A part that is not wanted gets position 0, which no real part can have because the pointer
    // block comes first.
    EXPECT_EQ(layout->tellTaleData, 0u);
    EXPECT_EQ(layout->normalDescriptors, 0u);
    EXPECT_EQ(layout->fastestHeader, 0u);
    EXPECT_EQ(layout->data, 0u);
    const auto pointers = BuildLogPointers(*layout);
    EXPECT_EQ(At<std::int32_t>(pointers, 0), 64);
    EXPECT_EQ(At<std::uint32_t>(pointers, 4), 1764 + L);
    EXPECT_EQ(At<std::uint32_t>(pointers, 36), layout->eventHeader);
    EXPECT_EQ(At<std::uint32_t>(pointers, 44), layout->engineLogs);
    for (const std::size_t zero : {8u, 12u, 24u, 48u})
        EXPECT_EQ(At<std::uint32_t>(pointers, zero), 0u) << zero;

    // Everything present, without configuration.
    LdLayoutInputs all;
    all.engineLogs = true;
    all.tellTales = 3;
    all.loggedData = true;
    all.normalChannels = 4;
    all.fastestChannels = 2;
    const auto full = PlanLoggedDataLayout(all);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->eeData, 0u);
    EXPECT_EQ(full->eventHeader, 1764u);
    // The parts follow each other without gaps: the event header at 1764, 9574 bytes on the engine
    // logs, 8192 bytes on the tell-tales at 19530. Three records of 1024 bytes then put the normal
    // descriptors at 22602.
    EXPECT_EQ(full->tellTaleData, 1764u + 9574 + 8192);
    EXPECT_EQ(full->normalDescriptors, full->tellTaleData + 3 * 1024);
    EXPECT_EQ(full->fastestHeader, full->normalDescriptors + 4 * 124);
    // The fastest-lap header takes 1698 bytes like the normal one, then come its own two
    // descriptors of 124 bytes, so data starts at 25044.
    EXPECT_EQ(full->data, full->fastestHeader + 1698 + 2 * 124);

    // A layout past 2^31 - 1 is refused.
    LdLayoutInputs huge;
    huge.loggedData = true;
    // Times 1024 this is 2147483648, one past the limit before any other part is added.
    huge.tellTales = 0x200000; // 2 GiB of tell-tale records
    EXPECT_FALSE(PlanLoggedDataLayout(huge));
}

TEST(LoggedDataHeader, FieldsAndFirmwareVersion)
{
    struct Case {
        const char* text;
        std::int16_t version;
    };
    // The result is the major number times 100 plus the fraction as hundredths, so ".5" gives 50
    // but ".05" gives 5. Text without a version gives 0.
    const Case cases[] = {{"KVR V1.5 build", 150}, {"KVR V1.05", 105}, {" V1.5 ", 150}, {"no version", 0},
                          {"KVR V2", 200}, {"KVR V3.12", 312}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseFirmwareVersion(c.text), c.version) << c.text;

    // Zero-filled, so the short texts copied in below are terminated without writing an end byte.
    std::vector<std::uint8_t> vehicle(4096, 0), venue(4096, 0), event(4096, 0);
    std::memcpy(vehicle.data() + 2284, "Driver", 6);
    std::memcpy(vehicle.data() + 0, "Car", 3);
    std::memcpy(venue.data(), "Track", 5);
    std::memcpy(event.data() + 96, "Race", 4);
    std::memcpy(event.data() + 160, "Dry", 3);
    for (const std::int16_t baseRate : {0, 1, 2}) {
        LdHeaderFields f;
        f.baseRate = baseRate;
        f.serial = 1234;
        f.copyright = "KVR V1.5 x";
        f.vehicle = vehicle.data();
        f.venue = venue.data();
        f.event = event.data();
        // Longer than its field: the header keeps 1023 characters and the terminator.
        f.comments = std::string(3000, 'c');
        // Does not fit the signed 32-bit field at 1574, which must then hold the largest value,
        // 2147483647, and not a wrapped one.
        f.configLength = 5000000000ull;
        f.familyWord8 = 0x0E000000;
        const auto h = BuildNormalHeader(f);
        ASSERT_EQ(h.size(), 1698u);
        EXPECT_EQ(At<std::int32_t>(h, 2), baseRate == 0 ? 1000000 : baseRate == 1 ? 100000 : 10000);
        EXPECT_EQ(At<std::uint32_t>(h, 6), 1234u);
        EXPECT_STREQ(reinterpret_cast<const char*>(h.data() + 10), "KVR");
        EXPECT_EQ(At<std::int16_t>(h, 18), 150);
        EXPECT_STREQ(reinterpret_cast<const char*>(h.data() + 94), "Driver");
        EXPECT_STREQ(reinterpret_cast<const char*>(h.data() + 158), "Car");
        EXPECT_STREQ(reinterpret_cast<const char*>(h.data() + 286), "Track");
        EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(h.data() + 414)), 1023u);
        EXPECT_STREQ(reinterpret_cast<const char*>(h.data() + 1444), "Race");
        EXPECT_STREQ(reinterpret_cast<const char*>(h.data() + 1508), "Dry");
        EXPECT_EQ(At<std::int32_t>(h, 1574), 2147483647);
        // 64 + 1698, the position right after this header in the file.
        EXPECT_EQ(At<std::int32_t>(h, 1594), 1762);
        // Compared byte by byte to fix the order in the file: the low byte comes first, so 0x0E
        // ends up last.
        EXPECT_EQ(std::vector<std::uint8_t>(h.begin() + 1604, h.begin() + 1608),
                  std::vector<std::uint8_t>({0x00, 0x00, 0x00, 0x0E}));
        EXPECT_EQ(At<std::uint32_t>(h, 1608), 0u);
        EXPECT_EQ(At<std::uint32_t>(h, 1612), 0u);
    }
}

TEST(LoggedDataRecords, EngineLogsEventsVideoSyncAndDescriptors)
{
    std::vector<std::uint8_t> image(4 * 816, 0);
    for (std::uint32_t log = 0; log < 4; ++log) {
        for (std::uint32_t w = 0; w < 204; ++w) {
            // The value names its own place: 1203 is word 203 of the first log. A wrong stride or
            // offset shows up as a wrong number.
            const std::uint32_t value = 1000 * (log + 1) + w;
            std::memcpy(image.data() + log * 816 + 4 * w, &value, 4);
        }
    }
    const auto records = BuildEngineLogRecords(5000, image.data(), {"a > 1", "", "", ""}, 1000);
    ASSERT_EQ(records.size(), 8192u);
    // Records are chained by file position: 5000 + 2048 leads to the second one, and the fourth
    // holds 0 to end the chain.
    EXPECT_EQ(At<std::uint32_t>(records, 0), 7048u);
    EXPECT_EQ(At<std::uint32_t>(records, 3 * 2048), 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(records.data() + 4), "a > 1");
    EXPECT_EQ(At<std::int16_t>(records, 518), 100);
    EXPECT_EQ(At<std::uint32_t>(records, 520), 1001u);             // word 1 as it is
    // Whole-number division drops the remainder: 1002 * 400 / 1000 gives 400, not 400.8.
    EXPECT_EQ(At<std::uint32_t>(records, 524), 1002u * 400 / 1000); // word 2 scaled
    // Offset 1328 holds word 203, the last of the log, and the record is zero from 1332 on.
    EXPECT_EQ(At<std::uint32_t>(records, 528 + 200 * 4), 1203u * 400 / 1000);
    EXPECT_EQ(At<std::uint32_t>(records, 1332), 0u);

    const auto events = BuildDeviceEvents(9000, {{0, 0, 1000}, {1, 200, 1200}});
    ASSERT_EQ(events.size(), 44u + 28u);
    EXPECT_EQ(At<std::int16_t>(events, 2), 1000);
    EXPECT_EQ(At<std::uint32_t>(events, 4), 2u);
    // The position of the first event, 9000 plus the 44-byte head. Events of 14 bytes follow, so
    // the second starts at 58.
    EXPECT_EQ(At<std::int32_t>(events, 8), 9044);
    EXPECT_EQ(At<std::int16_t>(events, 44 + 14), 1);
    EXPECT_EQ(At<std::int32_t>(events, 44 + 14 + 2), 200);
    EXPECT_EQ(At<std::int32_t>(events, 44 + 14 + 6), 1200);

    const auto sync = BuildVideoSync({26, 7, 99, 12});
    EXPECT_EQ(At<std::uint32_t>(sync, 2), 26u);
    EXPECT_EQ(At<std::uint32_t>(sync, 6), 7u);
    // The third value is not next to the second: 8 bytes lie between them.
    EXPECT_EQ(At<std::uint32_t>(sync, 18), 99u);
    EXPECT_EQ(At<std::uint32_t>(sync, 22), 12u);

    LdDescriptor d;
    d.previous = 10;
    d.next = 134;
    d.channelId = 55;
    d.is32Bit = true;
    d.rate = 100;
    // The 40-character name and the 10-character short name are both too long on purpose. They are
    // cut to 29 and 7 characters, which leaves room for the terminator.
    d.units = {true, true, 7, 1, 1, 2, std::string(40, 'n'), "ABCDEFGHIJ", "km/h"};
    d.largest = 5;
    d.smallest = -5;
    d.crc = 0xDEADBEEF;
    const auto bytes = BuildDescriptor(d);
    EXPECT_EQ(At<std::int16_t>(bytes, 18), 0); // Off/On
    // The size of a sample in bytes, 4 because is32Bit is set.
    EXPECT_EQ(At<std::int16_t>(bytes, 20), 4);
    EXPECT_EQ(At<std::int16_t>(bytes, 24), 0);
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(bytes.data() + 32)), 29u);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 64), "ABCDEFG");
    EXPECT_EQ(At<std::uint32_t>(bytes, 108), 0xDEADBEEFu);
    // Only this flag changes, so the differences below come from the units not being found: the
    // type at 18 becomes 5 and the field at 26 falls back to 0.
    d.units.found = false;
    const auto unknown = BuildDescriptor(d);
    EXPECT_EQ(At<std::int16_t>(unknown, 18), 5);
    EXPECT_EQ(At<std::int16_t>(unknown, 26), 0);

    const auto fastest = BuildFastestHeader(20000, 2, 500, 10, 0x1234);
    EXPECT_EQ(At<std::int16_t>(fastest, 22), 2);
    // 20000 + 1698, the position just behind this header, where its descriptors begin.
    EXPECT_EQ(At<std::uint32_t>(fastest, 1586), 21698u);
    EXPECT_EQ(At<std::uint32_t>(fastest, 1590), 0x1234u);
}

TEST(ShortenPathText, CutsLongPathsToTheirEnd)
{
    // Short texts, small widths and texts that fit stay as they are.
    EXPECT_EQ(ShortenPathText("/a/b", 2), "/a/b");
    EXPECT_EQ(ShortenPathText("/data/logs/x.ld", 2), "/data/logs/x.ld");
    EXPECT_EQ(ShortenPathText("/data/logs/x.ld", 15), "/data/logs/x.ld");
    // The end is kept; a delimiter at its start goes.
    EXPECT_EQ(ShortenPathText("/data/logs/x.ld", 8), "...x.ld");
    EXPECT_EQ(ShortenPathText("/data/logs/x.ld", 12), "...logs/x.ld");
    // Doubled delimiters count once; fewer than 2 characters kept leave it whole.
    EXPECT_EQ(ShortenPathText("//data//logs/x.ld", 15), "//data//logs/x.ld");
    // A width of 4 leaves a single character after the dots.
    EXPECT_EQ(ShortenPathText("/data/logs/x.ld", 4), "/data/logs/x.ld");
}
