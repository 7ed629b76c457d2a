/*
 * Tests the telemetry object that belongs to a whole device document, where its data lives at
 * fixed places in the document's image. The fixture builds a fresh document for each test, fetches
 * its telemetry object, and offers Image for raw access and Add for putting channels straight into
 * a group. Tests write raw bytes and ask the object what it sees, or let the object save and then
 * read the bytes back.
 */
#include "test_telemetry.h"

#include "config/document/device_config_t.h"
#include "config/telemetry/telemetry2_t.h"
#include "config/telemetry/telemetry_description_xml.h"
#include "config/telemetry/telemetry_image_io.h"
#include "tests/config/document/document_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

using telemetrytest::CScriptedDeviceTypes;
using Channel = CTelemetry2::CChannel;
using namespace w5_layout;

namespace {

// A channel id written here counts as the lap distance the setup generates. With 125 in place,
// channel 125 becomes 32 bits wide and the distance check starts to apply.
constexpr std::size_t kLapDistanceOutput = 655852 + 80;

class TelemetryOfADocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the document is built, so that construction already runs with this in
        // effect.
        doctest_support::QuietChannelFilers();
        Document = std::make_unique<CDeviceConfigT<Dev_WFT>>();
        Telemetry = Document->GetTelemetry();
        ASSERT_NE(Telemetry, nullptr);
    }

    // The bytes of a handle ended at once: the next lookup compares the

    // image, as after a write of the program's own.

    std::uint8_t* Image()

    {

        // The pointer leaves the lambda and is used after the edit has ended, so it is good only
        // while the document keeps its image at the same address.
        std::uint8_t* bytes = nullptr;

        Document->WriteImage().Edit([&](std::span<std::uint8_t> image) { bytes = image.data(); });

        return bytes;

    }

    // Channels go in as the setup frame's list holds them; whether a channel
    // is generated plays no part in what is stored.
    Channel* Add(std::int16_t id, int group, std::int16_t rateIndex)
    {
        // The constructor takes id and rate but no group; the group follows from the list the
        // channel is added to.
        auto* channel = new Channel(id, rateIndex, true);
        Telemetry->GetGroup(group).AddChannel(channel);
        return channel;
    }

    // Owns the document, while Telemetry below is a plain pointer obtained from it and must not be
    // used once the document is gone.
    std::unique_ptr<CDeviceConfigT<Dev_WFT>> Document;
    CTelemetry2T<Dev_WFT>* Telemetry = nullptr;
};

} // namespace

TEST_F(TelemetryOfADocument, WorksOnTheW5AreaOfItsDocument)
{
    EXPECT_EQ(Telemetry->GetDocument(), Document.get());
    EXPECT_EQ(Telemetry->GetDeviceConfig(), Document.get());
    EXPECT_EQ(Telemetry->GetW5Area(), Image() + 569000);
    EXPECT_EQ(Telemetry->GetMaxChannels(), 300);
    // The beacon id is read from the image on demand, so a raw write shows up without loading
    // anything.
    w5io::WriteInt16(Image() + 656612 + 4, 77);
    EXPECT_EQ(Telemetry->GetBeaconId(), 77);
}

// Channels of the same group and rate share one entry: 20 and 125 are both group 0 at rate index
// 4, so four channels give three entries. The entries come out with the higher rate index first:
// 4, 3, 0.
TEST_F(TelemetryOfADocument, PacketExampleGoesIntoTheImage)
{
    w5io::WriteInt16(Image() + kLapDistanceOutput, 125); // the tree makes it 32 bits wide
    Add(20, 0, 4);
    Add(125, 0, 4);
    Add(110, 0, 0);
    Add(21, 2, 3);
    Telemetry->SaveToImage();

    const std::uint8_t* area = Image() + 569000;
    EXPECT_EQ(w5io::ReadUInt16(area + kPacketCountOffset), 3);
    std::vector<w5io::PacketEntry> entries;
    ASSERT_TRUE(w5io::ReadPacketTable(area, entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Group, 0);
    EXPECT_EQ(entries[0].RateIndex, 4);
    ASSERT_EQ(entries[0].Records.size(), 2u);
    EXPECT_EQ(entries[0].Records[0].Flags, kKind16Bit);
    EXPECT_EQ(entries[0].Records[1].Flags, kKind32Bit);
    EXPECT_EQ(entries[1].Group, 2);
    EXPECT_EQ(entries[1].RateIndex, 3);
    EXPECT_EQ(entries[2].RateIndex, 0);
    EXPECT_EQ(entries[2].Records[0].Flags, kKindBeacon);
    EXPECT_EQ(entries[2].Records[0].Phase, 0);
    EXPECT_TRUE(Telemetry->Is32BitChannel(125));
    EXPECT_FALSE(Telemetry->Is32BitChannel(20));
}

// A stored count of 0 loads as an empty setup. A count of 257 is refused, and the channel added
// just before is gone as well, so a failed load does not keep the old list.
TEST_F(TelemetryOfADocument, LoadChecksTheStoredCount)
{
    EXPECT_TRUE(Telemetry->LoadFromImage());
    EXPECT_FALSE(Telemetry->HasChannels());
    w5io::WriteUInt16(Image() + 569000 + kPacketCountOffset, 257);
    Add(5, 0, 0);
    EXPECT_FALSE(Telemetry->LoadFromImage());
    EXPECT_FALSE(Telemetry->HasChannels());
}

TEST_F(TelemetryOfADocument, DistanceChannelMissingOnlyWhenGeneratedAndNotSent)
{
    EXPECT_FALSE(Telemetry->IsDistanceChannelMissing()) << "no distance channel generated";
    w5io::WriteInt16(Image() + kLapDistanceOutput, 125);
    EXPECT_TRUE(Telemetry->IsDistanceChannelMissing());
    // Channel 7428 satisfies the check although the generated channel is 125, so the test for a
    // sent distance channel is not a plain comparison of ids.
    Add(7428, 5, 0);
    EXPECT_FALSE(Telemetry->IsDistanceChannelMissing());
}

TEST_F(TelemetryOfADocument, LinkSettingsFromTheCommsBlock)
{
    std::uint8_t* port = Image() + 20652;
    w5io::WriteUInt16(port, 3);
    // The rate is a 32-bit value with its low word here; the high word in the two bytes before
    // stays 0, which gives 9600.
    w5io::WriteUInt16(port + 7886, 9600); // high word first
    w5io::WriteUInt16(port + 7892, 0x128);
    CScriptedDeviceTypes types({3}, {});
    std::int32_t baud = 0;
    double bits = 0;
    // Starts as the opposite of the expected result, so a call that never sets it fails the test.
    bool streaming = true;
    ASSERT_TRUE(Telemetry->GetLinkSettings(baud, bits, streaming));
    EXPECT_EQ(baud, 9600);
    EXPECT_DOUBLE_EQ(bits, 10);
    EXPECT_FALSE(streaming);
}

TEST_F(TelemetryOfADocument, DescriptionStampsTheImage)
{
    telemetrytest::CScriptedDetails details;
    Add(110, 0, 0);
    QTemporaryDir temp;
    const std::string folder = QDir(temp.path()).filePath(QStringLiteral("metadata")).toStdString();
    // The folder does not exist yet; writing the description has to create it.
    ASSERT_TRUE(Telemetry->WriteDescriptionXml(folder, "1.0"));
    const std::uint8_t* area = Image() + 569000;
    EXPECT_EQ(w5io::ReadUInt16(area + kRevisionOffset), 1);
    const QStringList files = QDir(QString::fromStdString(folder)).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile file(QDir(QString::fromStdString(folder)).filePath(files[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(files[0].toStdString(), DescriptionFileName(bytes));
    EXPECT_TRUE(bytes.contains("Name=\"Device Type\""));
    // The first 16 bytes of the area receive the digest of the description, so they can no longer
    // be all zero.
    EXPECT_FALSE(std::all_of(area, area + 16, [](std::uint8_t b) { return b == 0; }));
}
