/*
 * Checks the byte layout of serial and CAN communications setup files, and how the filer reads
 * them back, upgrades older records and refuses damaged ones. Both kinds are a 256-byte
 * description chunk followed by one record chunk, whose 16-byte header holds tag, version and
 * length. The tests build headers by hand, apart from the filer's own writer, and splice them
 * behind a description chunk the filer wrote. Reading a record older than version 9 runs
 * conversion steps that need a channel list, which the fixture supplies for the length of each
 * test.
 */
#include "commssetup/device_comms_filer.h"

#include "channels/dictionary/channel_list.h"
#include "conversion/converter_chains.h"
#include "conversion/rqv_steps.h"
#include "foundation/file_exceptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Appends the value lowest byte first, whatever the machine's own order. The shift works on the
// unsigned value, so a negative one gives its two's complement bytes. For example 8060, or 0x1F7C,
// becomes 7C 1F 00 00.
void PutInt32(std::string& bytes, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
}

// Tag padded with zeros to 8 bytes, then version and length of 4 bytes each: 16 in all. The length
// counts the header too, so a CAN body of 8044 bytes has the length 8060.
std::string ChunkHeader(const std::string& tag, std::int32_t version, std::int32_t length)
{
    std::string bytes = tag;
    bytes.resize(8, '\0');
    PutInt32(bytes, version);
    PutInt32(bytes, length);
    return bytes;
}

// A file of the description chunk written by the filer and a record chunk of
// the given header and body.
std::string FileWithRecord(bool rs232, std::int32_t version, std::int32_t length, const std::string& body)
{
    // Version, length and body are taken as given and not checked against each other, so a test
    // can make a header that promises more than the body holds.
    CDeviceCommsFiler filer(nullptr);
    std::ostringstream out;
    if (rs232)
        filer.WriteRs232File(RS232_COMMS_SETUP(), out);
    else
        filer.WriteCanFile(CAN_COMMS_SETUP(), out);
    return out.str().substr(0, 256) + ChunkHeader(rs232 ? "RS232I_" : "CANI___", version, length) + body;
}

// Each call uses a filer of its own, so nothing carries over from an earlier read.
template <class Record>
void Read(Record& record, const std::string& bytes)
{
    CDeviceCommsFiler filer(nullptr);
    std::istringstream in(bytes);
    // The branch is chosen at compile time; with a plain if, both reader calls would have to
    // compile for both record types.
    if constexpr (std::is_same_v<Record, RS232_COMMS_SETUP>)
        filer.ReadRs232File(record, in);
    else
        filer.ReadCanFile(record, in);
}

RS232_COMMS_SETUP SampleSerial()
{
    RS232_COMMS_SETUP setup;
    setup.SetDeviceType(4);
    setup.SetBaudRate(115200);
    setup.SetName("Serial logger");
    DATA_INFO entry;
    entry.SetReceivedChannel(1234);
    entry.SetMask(0x00FF0000);
    setup.SetEntry(0, entry);
    setup.SetChannelCount(0, 1);
    // 8051 is the last index of the 8052-byte record, so a copy that stops early loses this mark.
    setup.Bytes[8051] = 0xA5; // reserved bytes travel too
    return setup;
}

CAN_COMMS_SETUP SampleCan()
{
    CAN_COMMS_SETUP setup;
    setup.SetDeviceType(7);
    setup.SetExtended(true);
    setup.SetBaseAddress(0x1D2200C7);
    setup.SetName("CAN device");
    // The last of the 8044 bytes, marked for the same reason as in the serial sample.
    setup.Bytes[8043] = 0x5A;
    return setup;
}

// Older layouts pass a step that looks channels up: it gets a dictionary
// of the test's own.
class DeviceCommsFiler : public ::testing::Test {
protected:
    void SetUp() override { SetRqvStepChannelList(&m_dictionary); }
    void TearDown() override { SetRqvStepChannelList(nullptr); }

private:
    ChannelList m_dictionary;
};

} // namespace

TEST_F(DeviceCommsFiler, WrittenFilesHaveTheirFixedLayout)
{
    CDeviceCommsFiler filer(nullptr);
    std::ostringstream can;
    filer.WriteCanFile(SampleCan(), can);
    const std::string canBytes = can.str();
    ASSERT_EQ(canBytes.size(), 8316u);
    EXPECT_EQ(canBytes.substr(0, 16), ChunkHeader("COMSETV", 1, 256));
    // Building from c_str() stops at the first zero, so this also checks that the text is
    // zero-terminated.
    EXPECT_EQ(std::string(canBytes.c_str() + 16), "Communications setup file");
    // The explicit length 7 keeps the zeros. The first byte is the chunk count, 2 for the
    // description and the record.
    EXPECT_EQ(canBytes.substr(16 + 64, 7), std::string("\x02\0\0\0\0\0\x1A", 7));
    EXPECT_EQ(canBytes.substr(256, 16), ChunkHeader("CANI___", 9, 8060));
    // The record body starts at 272, after the 256-byte description chunk and the 16-byte header.
    EXPECT_EQ(0, std::memcmp(canBytes.data() + 272, SampleCan().Bytes.data(), 8044));

    std::ostringstream serial;
    filer.WriteRs232File(SampleSerial(), serial);
    const std::string serialBytes = serial.str();
    ASSERT_EQ(serialBytes.size(), 8324u);
    EXPECT_EQ(serialBytes.substr(0, 16), ChunkHeader("COMSETR", 1, 256));
    EXPECT_EQ(serialBytes.substr(256, 16), ChunkHeader("RS232I_", 9, 8068));
    EXPECT_EQ(0, std::memcmp(serialBytes.data() + 272, SampleSerial().Bytes.data(), 8052));
}

TEST_F(DeviceCommsFiler, WriteReadWriteGivesTheSameBytes)
{
    CDeviceCommsFiler filer(nullptr);
    std::ostringstream first;
    filer.WriteRs232File(SampleSerial(), first);
    RS232_COMMS_SETUP serial;
    Read(serial, first.str());
    // Comparing the records as well as the bytes shows that the reader filled the record, not just
    // that two writes agree.
    EXPECT_EQ(serial, SampleSerial());
    std::ostringstream second;
    filer.WriteRs232File(serial, second);
    EXPECT_EQ(first.str(), second.str());

    std::ostringstream canFirst;
    filer.WriteCanFile(SampleCan(), canFirst);
    CAN_COMMS_SETUP can;
    Read(can, canFirst.str());
    EXPECT_EQ(can, SampleCan());
    std::ostringstream canSecond;
    filer.WriteCanFile(can, canSecond);
    EXPECT_EQ(canFirst.str(), canSecond.str());
}

TEST_F(DeviceCommsFiler, BrokenFilesAreRejected)
{
    CDeviceCommsFiler filer(nullptr);
    std::ostringstream can;
    filer.WriteCanFile(SampleCan(), can);
    const std::string good = can.str();
    // Overwrites bytes in a copy without changing its size, so later offsets stay put. A
    // seven-letter tag leaves the zero after it in place.
    auto patched = [&good](std::size_t at, const std::string& bytes) {
        std::string file = good;
        file.replace(at, bytes.size(), bytes);
        return file;
    };
    std::string wrongDescription = good;
    // Lowers the chunk count from 2 to 1 while the file still holds two chunks.
    wrongDescription[16 + 64] = 1;

    struct Case {
        const char* what;
        std::string bytes;
        bool version; // EFileVersion, else EFileFormat
    };
    // An unknown version is told apart from damage: versions 0 and 10 give EFileVersion even with
    // the length of a good record. A version 8 body has 8042 bytes, so its length must be 8058;
    // 8041 bytes behind that header are too few, and 8060, right for version 9, is refused for 8.
    const Case cases[] = {
        {"empty", "", false},
        {"serial tag", patched(0, "COMSETR"), false},
        {"description version", patched(0, ChunkHeader("COMSETV", 2, 256)), true},
        {"description length", patched(0, ChunkHeader("COMSETV", 1, 255)), false},
        {"description chunk count", wrongDescription, false},
        {"record tag", patched(256, "RS232I_"), false},
        {"record version 0", patched(256, ChunkHeader("CANI___", 0, 8060)), true},
        {"record version 10", patched(256, ChunkHeader("CANI___", 10, 8060)), true},
        {"v9 length 8061", patched(256, ChunkHeader("CANI___", 9, 8061)), false},
        {"v9 cut short", good.substr(0, good.size() - 1), false},
        {"v8 cut short", FileWithRecord(false, 8, 8058, std::string(8041, '\0')), false},
        {"v8 length of v9", FileWithRecord(false, 8, 8060, std::string(8044, '\0')), false},
    };
    for (const Case& c : cases) {
        CAN_COMMS_SETUP scratch;
        if (c.version)
            EXPECT_THROW(Read(scratch, c.bytes), EFileVersion) << c.what;
        else
            EXPECT_THROW(Read(scratch, c.bytes), EFileFormat) << c.what;
    }

    RS232_COMMS_SETUP serial;
    EXPECT_THROW(Read(serial, FileWithRecord(true, 10, 8068, std::string(8052, '\0'))), EFileVersion);
    // The header promises 8062 - 16 = 8046 bytes of body, and 8000 follow.
    EXPECT_THROW(Read(serial, FileWithRecord(true, 8, 8062, std::string(8000, '\0'))), EFileFormat);
    // A sound CAN file, refused by the serial reader because its tags are those of the other kind.
    EXPECT_THROW(Read(serial, good), EFileFormat);
}

TEST_F(DeviceCommsFiler, OlderRecordsAreUpgradedToTheCurrentLayout)
{
    // Layout 43: the serial record is 8046 bytes, its name 6 bytes nearer the front.
    std::string serialBody(8046, '\0');
    serialBody[0] = 3;
    // The zeros around the ten copied letters end the name. It is read back through the current
    // layout, so the upgrade must have moved it.
    std::memcpy(serialBody.data() + 7902, "Old serial", 10);
    RS232_COMMS_SETUP serial;
    Read(serial, FileWithRecord(true, 8, 8062, serialBody));
    EXPECT_EQ(serial.GetDeviceType(), 3);
    EXPECT_EQ(serial.GetName(), "Old serial");

    std::string canBody(8042, '\0');
    canBody[0] = 5;
    std::memcpy(canBody.data() + 7894, "Old CAN", 7);
    CAN_COMMS_SETUP can;
    Read(can, FileWithRecord(false, 8, 8058, canBody));
    EXPECT_EQ(can.GetDeviceType(), 5);
    EXPECT_EQ(can.GetName(), "Old CAN");
}

TEST_F(DeviceCommsFiler, EveryRecordVersionHasItsLayout)
{
    // This chain gives the record size of each configuration version, so the sizes the filer
    // accepts are held against the converters' own figures.
    CCfgConvertRunner chain;
    AddRQVConverters(chain);
    for (std::int32_t version = 1; version <= 9; ++version) {
        SCOPED_TRACE(version);
        const std::int16_t config = CDeviceCommsFiler::BlockVersionToConfigVersion(version);
        const std::int32_t serialSize = chain.GetRS232SectionSize(config);
        const std::int32_t canSize = chain.GetCANSectionSize(config);
        // The sizes are used as string lengths below, where a negative one would turn into a huge
        // count.
        ASSERT_GT(serialSize, 0);
        ASSERT_GT(canSize, 0);
        RS232_COMMS_SETUP serial;
        EXPECT_NO_THROW(Read(serial, FileWithRecord(true, version, serialSize + 16, std::string(serialSize, '\0'))));
        CAN_COMMS_SETUP can;
        EXPECT_NO_THROW(Read(can, FileWithRecord(false, version, canSize + 16, std::string(canSize, '\0'))));
    }
}

TEST_F(DeviceCommsFiler, NamesAndFiltersOfTheFileKinds)
{
    EXPECT_EQ(CDeviceCommsFiler::GetRs232FileType(), "Communications Setup");
    EXPECT_EQ(CDeviceCommsFiler::GetCanFileType(), "Communications Setup");
    EXPECT_EQ(CDeviceCommsFiler::GetRs232Extension(), "CR7");
    EXPECT_EQ(CDeviceCommsFiler::GetCanExtension(), "CC7");
    EXPECT_EQ(CDeviceCommsFiler::CanExtensionOfVersion('3'), "CC3");
    // The old filter runs from the newest old version to the oldest and leaves out the current
    // CR7.
    EXPECT_EQ(CDeviceCommsFiler::GetRs232OldFilter(), "*.CR6;*.CR5;*.CR4;*.CR3;*.CR2;*.CR1");
    EXPECT_EQ(CDeviceCommsFiler::GetCanOldDescription(), "*.CC1 ... *.CC6");

    struct Case {
        const char* name;
        bool rs232;
        bool can;
    };
    // The digit must be 1 to 7, the letters are capitals, and the dot must belong to the file name
    // and not to a folder. A character after the digit, as in CR7x, is accepted.
    const Case cases[] = {
        {"setup.CR3", true, false},  {"setup.cr7", false, false}, {"setup.CC7", false, true},
        {"a.b/setup.CR7x", true, false}, {"setup.CR8", false, false}, {"setup.CR0", false, false},
        {"setupCR7", false, false}, {"setup.C", false, false},     {"dir.CR7/setup", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CDeviceCommsFiler::IsRs232FileName(c.name), c.rs232) << c.name;
        EXPECT_EQ(CDeviceCommsFiler::IsCanFileName(c.name), c.can) << c.name;
    }
    EXPECT_EQ(CDeviceCommsFiler::BlockVersionToConfigVersion(8), 430);
    EXPECT_EQ(CDeviceCommsFiler::BlockVersionToConfigVersion(1), 120);
    // A version past 9 still gets a configuration version instead of an error.
    EXPECT_EQ(CDeviceCommsFiler::BlockVersionToConfigVersion(12), 440);
}
