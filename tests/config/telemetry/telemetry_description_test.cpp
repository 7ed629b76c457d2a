/*
 * Tests the XML description of a telemetry setup, from single number texts up to the complete file
 * on disk. Helpers build a small channel dictionary and a setup that uses it, and a
 * CTelemetryDescriptionWriter turns these into a document. One test compares the result byte for
 * byte with a stored golden file, while others pick out elements with a stream reader to check
 * packets and details. Building can also write key and nonce into the telemetry area, and Write
 * adds a digest and a revision count there, so the tests check that area along with the XML.
 */
#include "test_telemetry.h"

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_entry.h"
#include "config/telemetry/telemetry_description_xml.h"
#include "config/telemetry/telemetry_image_io.h"
#include "config/telemetry/telemetry_xml_helpers.h"
#include "config/telemetry/w5_security.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/singleton.h"
#include "tests/device/kvr_device_test_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <filesystem>

using telemetrytest::CScriptedDetails;
using telemetrytest::CTestTelemetry;
using namespace w5_layout;

namespace {

// Leaves the fields it does not name at zero; a caller that needs another one sets it on the
// returned entry, as Dictionary does for the lap distance.
CHANNEL_LIST_ENTRY Entry(std::int16_t id, const char* name, std::int16_t dataType, std::int16_t units,
                         std::int16_t exponent, std::int16_t minimum, std::int16_t maximum)
{
    CHANNEL_LIST_ENTRY entry {};
    entry.Id = id;
    SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, name);
    entry.DataType = dataType;
    entry.Units = units;
    entry.DecimalExponent = exponent;
    entry.DisplayMin = minimum;
    entry.DisplayMax = maximum;
    return entry;
}

// Every entry has a different data type, so that the golden document covers each of them. Channel
// 4321 of FillSetup is left out on purpose of this list and has to be described without an entry.
ChannelList Dictionary()
{
    ChannelList list;
    list.AddChannel(Entry(110, "Beacon", 2, 1, -3, 0, 30000));
    CHANNEL_LIST_ENTRY distance = Entry(125, "Lap Distance", 3, 2, 0, 0, 10000);
    distance.NoAntiAliasFilter = 1;
    list.AddChannel(distance);
    list.AddChannel(Entry(20, "Oil Pressure", 1, 4, 0, 0, 1000));
    list.AddChannel(Entry(8112, "GPS Latitude", 22, 0, -7, -900, 900));
    list.AddChannel(Entry(7350, "Gear", 23, 0, 0, 0, 8));
    list.AddChannel(Entry(30, "Water Temp", 0, 0, -1, 0, 1500));
    return list;
}

// The setup of the golden description: every kind of channel, three groups,
// an alias with its own unit, filters, a 32-bit channel and an unlisted one.
void FillSetup(CTestTelemetry& telemetry)
{
    telemetry.BeaconId = 3;
    // Marks the channel as 32 bits wide, which the dictionary entry alone does not decide.
    telemetry.Wide.insert(8112);
    telemetry.CreateChannel(110, 0, 0);
    telemetry.CreateChannel(125, 1, 3)->SetAlias("Dist");
    CTelemetry2::CChannel* oil = telemetry.CreateChannel(20, 1, 4);
    oil->SetFilter(16);
    oil->SetAlias("Oil");
    // Differs from the 4 in the dictionary, so the document shows whether the channel's own unit
    // takes precedence.
    oil->SetDisplayUnit(5);
    telemetry.CreateChannel(8112, 2, 1)->SetPhase(3);
    telemetry.CreateChannel(7350, 2, 2);
    telemetry.CreateChannel(30, 2, 0)->SetFilter(48);
    telemetry.CreateChannel(4321, 0, 0)->SetPhase(1);
}

// A file that cannot be opened gives an empty array, which then fails the comparison with the
// built document.
QByteArray Golden(const char* name)
{
    QFile file(kvrtest::SourcePath(QStringLiteral("tests/config/telemetry/golden/") + QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Attribute values of every element with the name, in document order.
QStringList Values(const QByteArray& xml, const QString& element, const QString& attribute)
{
    QStringList values;
    QXmlStreamReader reader(xml);
    // atEnd is also true after a parse error, so malformed XML ends the loop with the values found
    // so far. An element without the attribute adds an empty string, which keeps positions in the
    // list matched to elements.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == element)
            values << reader.attributes().value(attribute).toString();
    }
    return values;
}

using kvrdevtest::DevicePtr;

DevicePtr MainUnit(std::uint16_t serial)
{
    DevicePtr device(CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance()->CreateMainDevice(nullptr));
    device->SetSerialNumber(serial);
    return device;
}

} // namespace

TEST(TelemetryDescription, TextForms)
{
    // A float widened to double keeps its rounding error, and the text shows it to 15 significant
    // digits. Code that formatted the float directly would give 0.001 and change the document.
    EXPECT_EQ(FormatRealWithDot(static_cast<double>(0.001f)), "0.00100000004749745");
    EXPECT_EQ(FormatRealWithDot(3), "3");
    EXPECT_EQ(FormatRealWithDot(2.5), "2.5");
    EXPECT_EQ(FormatRealWithDot(-0.125), "-0.125");
    EXPECT_EQ(FormatRealWithDot(1e20), "1E20");
    EXPECT_EQ(FormatRealWithDot(0.00001), "0.00001");
    EXPECT_EQ(FormatRealWithDot(-0.000025), "-0.000025");
    EXPECT_EQ(FormatRealWithDot(0.0001), "0.0001");
    // Small numbers switch to exponent form here: 0.00001 and -0.000025 are still written out,
    // while 0.000001 becomes 1E-6.
    EXPECT_EQ(FormatRealWithDot(0.000001), "1E-6");
    EXPECT_EQ(FormatRealWithDot(123456789012345.0), "123456789012345");
    EXPECT_EQ(TelemetryUnitsText(DisplayUnits(7, 0, 0, -1)).find("angle"), std::string::npos);
}

TEST(TelemetryDescription, MatchesTheGoldenDocument)
{
    const ChannelList dictionary = Dictionary();
    CTestTelemetry telemetry;
    telemetry.Dictionary = &dictionary;
    FillSetup(telemetry);
    telemetry.SetSecurityName("Pit Wall");
    telemetry.SetPasswordDigest(w5enc::Md5OfBytes("secret", 6));
    // The flag lives in the area, apart from the name and digest held by the telemetry object, so
    // it is set separately.
    w5io::WriteUInt16(telemetry.Area() + kSecurityFlagOffset, kSecurityEnabled);

    CScriptedDetails details;
    details.Venue = TelemetryVenueDetails {"Brands", "Indy", 2, 1944, 45, 80, 1250};
    TelemetryVehicleDetails vehicle;
    vehicle.Description = "Car";
    vehicle.Weight = 650;
    vehicle.TankCapacity = 455;
    vehicle.DriveType = 2;
    vehicle.DiffNumerator = 3000;
    vehicle.DiffDenominator = 1000;
    // Gear 0 gets a numerator but no denominator, gear 1 gets both, so the two cases stand side by
    // side in the document.
    vehicle.GearNumerators[0] = 2500;
    vehicle.GearNumerators[1] = 1000;
    vehicle.GearDenominators[1] = 3000;
    details.Vehicle = vehicle;
    // The ampersand and angle brackets in the note must come out escaped, or the XML would not be
    // well formed.
    details.Event = TelemetryEventDetails {"Round 1", "Qualifying", "Dry", "Long & <windy>"};

    const DevicePtr root = MainUnit(4321);
    CTelemetryDescriptionWriter writer(telemetry, &dictionary, root.get(), telemetry.Area());
    writer.SetManagerVersion("1.2.3.4");
    QByteArray bytes = writer.BuildDocument("5.6");
    // The salt is drawn afresh for every run; the golden file holds a fixed one.
    const QByteArray salt = QByteArray::fromStdString(telemetry.GetKeyMaterialText());
    ASSERT_EQ(salt.size(), 128);
    // The replacement has the same 128 characters as the salt, so nothing else in the document
    // moves. The size check above stops the test first if no material was built.
    bytes.replace(salt, QByteArray(128, 's'));

    const QByteArray golden = Golden("telemetry_description.xml");
    if (bytes != golden) {
        // On a mismatch the actual document is saved, so that it can be compared with the golden
        // file outside the test.
        QFile out(kvrtest::ArtefactPath(QStringLiteral("telemetry_description.xml")));
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
    }
    EXPECT_EQ(bytes.toStdString(), golden.toStdString());
    // Building the document also copies key and nonce into the area, so they match the material
    // text that the XML carries.
    EXPECT_EQ(0, std::memcmp(telemetry.Area() + kKeyOffset, telemetry.GetSecurityKey(), 16));
    EXPECT_EQ(0, std::memcmp(telemetry.Area() + kNonceOffset, telemetry.GetSecurityNonce(), 8));
}

// A packet key is group times ten plus the slot within the second. A once-per-second channel fills
// the one slot of its phase, faster ones fill several, and each key in use becomes a packet
// numbered in key order.
TEST(TelemetryDescription, PacketsOfSlowAndFastChannels)
{
    CScriptedDetails details;
    CTestTelemetry telemetry;
    telemetry.CreateChannel(1, 0, 0);
    telemetry.CreateChannel(2, 0, 0)->SetPhase(1);
    telemetry.CreateChannel(3, 2, 0);
    CTelemetryDescriptionWriter writer(telemetry, nullptr, nullptr, telemetry.Area());
    const QByteArray xml = writer.BuildDocument("v");
    // Groups 0 (keys 0 and 1) and 2 (key 20); the packets in key order.
    EXPECT_EQ(Values(xml, QStringLiteral("Group"), QStringLiteral("Id")), (QStringList {"0", "2"}));
    // The ids appear twice because packets are listed in two places in the document. In the
    // second, channels are referred to by Id and have no Name, hence the three empty strings
    // further down.
    EXPECT_EQ(Values(xml, QStringLiteral("Packet"), QStringLiteral("Id")),
              (QStringList {"0", "1", "2", "0", "1", "2"}));
    EXPECT_EQ(Values(xml, QStringLiteral("Channel"), QStringLiteral("Name")),
              (QStringList {"Undefined - 1", "Undefined - 2", "Undefined - 3", "", "", ""}));

    CTestTelemetry mixed;
    // Two per second means five slots apart: phase 3 gives slots 3 and 8, and group 1 makes them
    // 13 and 18.
    mixed.CreateChannel(5, 1, 1)->SetPhase(3); // 2 per second: keys 13, 18
    mixed.CreateChannel(6, 1, 4);               // 20 per second: twice in all ten
    CTelemetryDescriptionWriter second(mixed, nullptr, nullptr, mixed.Area());
    const QByteArray fast = second.BuildDocument("v");
    QXmlStreamReader reader(fast);
    std::vector<QStringList> carried;
    // Skips the Packet and Channel elements that come before Packets, so only the second listing
    // is collected. Each Channel goes to the latest Packet, which must therefore have been opened
    // first.
    bool inPackets = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QStringLiteral("Packets"))
            inPackets = true;
        else if (inPackets && reader.isStartElement() && reader.name() == QStringLiteral("Packet"))
            carried.emplace_back();
        else if (inPackets && reader.isStartElement() && reader.name() == QStringLiteral("Channel"))
            carried.back() << reader.attributes().value(QStringLiteral("Id")).toString();
    }
    ASSERT_EQ(carried.size(), 10u);
    // The ids are positions in the document, not the channel numbers: the faster channel 6 is 0
    // and channel 5 is 1. At 20 per second over ten packets, channel 6 appears twice in each.
    EXPECT_EQ(carried[0], (QStringList {"0", "0"}));
    EXPECT_EQ(carried[3], (QStringList {"0", "0", "1"}));
    EXPECT_EQ(carried[8], (QStringList {"0", "0", "1"}));
}

TEST(TelemetryDescription, DetailsWithoutVenueVehicleOrEvent)
{
    CScriptedDetails details;
    CTestTelemetry telemetry;
    telemetry.CreateChannel(1, 0, 0);
    // Fills the key and nonce places with a known pattern, so the last check can prove that
    // building without security leaves them alone.
    std::memset(telemetry.Area() + kKeyOffset, 0x33, 40);
    CTelemetryDescriptionWriter writer(telemetry, nullptr, nullptr, telemetry.Area());
    writer.SetManagerVersion("9");
    const QByteArray xml = writer.BuildDocument("4.1");
    EXPECT_EQ(Values(xml, QStringLiteral("Detail"), QStringLiteral("Name")),
              (QStringList {"Device Version", "Manager Version"}));
    EXPECT_FALSE(xml.contains("<Security"));

    // A logger of serial 0 has no vehicle.
    details.Vehicle = TelemetryVehicleDetails {};
    const DevicePtr root = MainUnit(0);
    CTelemetryDescriptionWriter withDevice(telemetry, nullptr, root.get(), telemetry.Area());
    withDevice.SetManagerVersion("9");
    EXPECT_EQ(Values(withDevice.BuildDocument("4.1"), QStringLiteral("Detail"), QStringLiteral("Name")),
              (QStringList {"Device Type", "Device Serial", "Device Version", "Manager Version"}));
    EXPECT_TRUE(std::all_of(telemetry.Area() + kKeyOffset, telemetry.Area() + kKeyOffset + 40,
                            [](std::uint8_t b) { return b == 0x33; }));
}

TEST(TelemetryDescription, WriteNamesTheFileByItsDigestAndCountsTheRevision)
{
    QTemporaryDir temp;
    const std::string folder = QDir(temp.path()).filePath(QStringLiteral("meta/deeper")).toStdString();
    CScriptedDetails details;
    CTestTelemetry telemetry;
    telemetry.CreateChannel(1, 0, 0);
    w5io::WriteUInt16(telemetry.Area() + kRevisionOffset, 41);

    CTelemetryDescriptionWriter writer(telemetry, nullptr, nullptr, telemetry.Area());
    writer.SetManagerVersion("1");
    ASSERT_TRUE(writer.Write(folder, "2"));
    // Building again after the write gives the same bytes although the revision has gone from 41
    // to 42, so the document must not contain the revision. Otherwise the file name would change
    // with each save.
    const QByteArray expected = writer.BuildDocument("2");
    const std::string name = DescriptionFileName(expected);
    EXPECT_EQ(writer.GetFileName(), name);
    EXPECT_EQ(name.size(), 32u);
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos);
    QFile file(QString::fromStdString(folder + "/" + name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), expected);
    const auto digest = w5enc::Md5OfBytes(expected.constData(), static_cast<std::size_t>(expected.size()));
    // The area starts with the raw 16-byte MD5 of the file's bytes, and the file name is the same
    // digest as 32 hex digits, which ties an image to its description.
    EXPECT_EQ(0, std::memcmp(telemetry.Area(), digest.data(), 16));
    EXPECT_EQ(w5io::ReadUInt16(telemetry.Area() + kRevisionOffset), 42);

    // The same setup again: the same file, rewritten, and the next revision.
    ASSERT_TRUE(writer.Write(folder + "/", "2"));
    EXPECT_EQ(writer.GetFileName(), name);
    EXPECT_EQ(w5io::ReadUInt16(telemetry.Area() + kRevisionOffset), 43);
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files).size(), 1);
}

TEST(TelemetryDescription, FailedSaveKeepsTheDigestButNotTheRevision)
{
    QTemporaryDir temp;
    // An ordinary file used as the parent folder makes creating the folder below it fail.
    const QString blocker = QDir(temp.path()).filePath(QStringLiteral("file"));
    QFile block(blocker);
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();

    CScriptedDetails details;
    CTestTelemetry telemetry;
    telemetry.CreateChannel(1, 0, 0);
    CTelemetryDescriptionWriter writer(telemetry, nullptr, nullptr, telemetry.Area());
    EXPECT_FALSE(writer.Write((blocker + QStringLiteral("/below")).toStdString(), "2"));
    // The digest is stored before the save is attempted and stays after it fails, whereas the
    // revision counts successful saves and remains 0.
    EXPECT_FALSE(std::all_of(telemetry.Area(), telemetry.Area() + 16, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(w5io::ReadUInt16(telemetry.Area() + kRevisionOffset), 0);
    EXPECT_FALSE(writer.Write("", "2"));
}
