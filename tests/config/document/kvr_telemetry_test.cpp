/*
 * Checks how a document carries telemetry groups between memory and its image, and what writing
 * the channel description leaves in the telemetry area. The fixture installs a details source that
 * has nothing current, builds a fresh document and reaches the raw area through short edits. Tests
 * save and reload groups, or fill the digest with a known byte and look at it after
 * WriteTelemetryDescription.
 */
#include "config/document/device_config_t.h"

#include "config/telemetry/telemetry2_t.h"
#include "config/telemetry/telemetry_image_io.h"
#include "config/telemetry/telemetry_services.h"
#include "tests/config/document/document_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

using namespace w5_layout;
using Channel = CTelemetry2::CChannel;

namespace {

// No venue, vehicle or event is current: the description carries the device entries only.
class CNoCurrentDetails : public ITelemetryEventDetails {
public:
    std::optional<TelemetryVenueDetails> GetCurrentVenue() const override { return std::nullopt; }
    std::optional<TelemetryEventDetails> GetCurrentEvent() const override { return std::nullopt; }
    std::optional<TelemetryVehicleDetails> FindVehicleByDashSerial(std::uint16_t) const override
    {
        return std::nullopt;
    }
};

class KvrTelemetry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The setter hands back the source that was installed before, which is kept so that
        // TearDown can put it back for later tests.
        m_previousDetails = SetTelemetryEventDetails(&m_details);
        doctest_support::QuietChannelFilers();
        Document = std::make_unique<CDeviceConfigT<Dev_WFT>>();
        Telemetry = Document->GetTelemetry();
        ASSERT_NE(Telemetry, nullptr);
    }
    // This has to happen before the members go: m_details is declared after Document and so is
    // destroyed first, and the process-wide pointer must not refer to it by then.
    void TearDown() override { SetTelemetryEventDetails(m_previousDetails); }

    // The bytes of a handle ended at once: the next lookup compares the

    // image, as after a write of the program's own.

    std::uint8_t* Area()

    {

        std::uint8_t* bytes = nullptr;

        // The handle is a temporary that ends with this statement, so each call of Area opens and
        // closes an edit of its own.
        Document->WriteImage().Edit([&](std::span<std::uint8_t> image) { bytes = image.data() + kAreaOffset; });

        return bytes;

    }
    // Returns a copy, so a snapshot keeps its bytes when the image changes later.
    std::vector<std::uint8_t> AreaBytes() { return {Area(), Area() + kAreaSize}; }
    void Add(std::int16_t id, int group, std::int16_t rateIndex)
    {
        Telemetry->GetGroup(group).AddChannel(new Channel(id, rateIndex, true));
    }
    void FillDigest(std::uint8_t value) { std::fill(Area() + kDigestOffset, Area() + kDigestOffset + kDigestSize, value); }
    bool DigestIsClear()
    {
        return std::all_of(Area() + kDigestOffset, Area() + kDigestOffset + kDigestSize,
                           [](std::uint8_t b) { return b == 0; });
    }

    std::unique_ptr<CDeviceConfigT<Dev_WFT>> Document;
    // Borrowed from Document, not owned, and valid only as long as that document lives.
    CTelemetry2T<Dev_WFT>* Telemetry = nullptr;

private:
    CNoCurrentDetails m_details;
    ITelemetryEventDetails* m_previousDetails = nullptr;
};

} // namespace

TEST_F(KvrTelemetry, ReloadRebuildsTheGroupsFromTheImageAndWritesThemBack)
{
    Add(20, 0, 4);
    Add(21, 2, 3);
    Telemetry->SaveToImage();
    const std::vector<std::uint8_t> saved = AreaBytes();
    // With the groups in memory emptied, the two channels counted after the reload can only have
    // come from the image.
    Telemetry->ClearGroups();
    ASSERT_FALSE(Telemetry->HasChannels());

    EXPECT_TRUE(Document->ReloadTelemetry());
    EXPECT_EQ(Telemetry->GetChannelCount(), 2);
    // Writing the rebuilt groups back must give the same bytes, so a reload alone does not alter a
    // saved image.
    EXPECT_EQ(AreaBytes(), saved);
}

TEST_F(KvrTelemetry, ReloadOfATableThatDoesNotFitFailsAndLeavesTheImage)
{
    // One more than kMaxPackets is the smallest count that does not fit.
    w5io::WriteUInt16(Area() + kPacketCountOffset, kMaxPackets + 1);
    // The snapshot is taken after the bad count is written, so the comparison covers the refused
    // image itself.
    const std::vector<std::uint8_t> before = AreaBytes();
    EXPECT_FALSE(Document->ReloadTelemetry());
    EXPECT_EQ(AreaBytes(), before);
}

TEST_F(KvrTelemetry, DescriptionWithoutChannelsOnlyClearsTheStamp)
{
    FillDigest(0xAB);
    std::fill(Area() + kDigestSize, Area() + kDigestSize + 2, 0xCD); // the revision after it stays
    QTemporaryDir temp;
    // The test only names this subfolder and does not create it, so its presence later shows what
    // the call did.
    const std::string folder = QDir(temp.path()).filePath(QStringLiteral("metadata")).toStdString();
    // Having no channels counts as success: the digest is zeroed, the revision bytes stay and no
    // folder is made.
    EXPECT_TRUE(Document->WriteTelemetryDescription(folder, "1.0"));
    EXPECT_TRUE(DigestIsClear());
    EXPECT_EQ(Area()[kDigestSize], 0xCD);
    EXPECT_EQ(Area()[kDigestSize + 1], 0xCD);
    EXPECT_FALSE(QDir(QString::fromStdString(folder)).exists());
}

TEST_F(KvrTelemetry, DescriptionWithChannelsGivesTheWritersAnswer)
{
    Add(110, 0, 0);
    QTemporaryDir temp;
    const std::string folder = QDir(temp.path()).filePath(QStringLiteral("metadata")).toStdString();
    FillDigest(0xAB);
    EXPECT_TRUE(Document->WriteTelemetryDescription(folder, "1.0"));
    // The writer creates the folder itself and puts exactly one file in it.
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files).size(), 1);
    EXPECT_FALSE(DigestIsClear());
    EXPECT_EQ(w5io::ReadUInt16(Area() + kRevisionOffset), 1);

    // Without a folder the writer fails and so does the description.
    EXPECT_FALSE(Document->WriteTelemetryDescription("", "1.0"));
    // The failed call leaves the revision at 1, so only a description that was written moves it
    // on.
    EXPECT_EQ(w5io::ReadUInt16(Area() + kRevisionOffset), 1);
}
