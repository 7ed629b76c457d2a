/*
 * Sets up words in a document image, calls the document's helper, and reads the results back from
 * the image, from a separate copy of the logging section, or from the prompts that were raised. A
 * null section argument makes the helper work on the document's own logging section, while a
 * pointer makes it work on the caller's buffer. Scripted prompts supply the user's answers and
 * must exist before the call that asks. Vehicle and venue data come from a stand-alone records
 * object that installs itself for as long as it lives.
 */
#include "config/checks/details_records.h"
#include "tests/config/checks/checks_test_support.h"
#include "tests/support/scripted_prompts.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>

using namespace checks_test;
using namespace helper_layout;

namespace {

const QString kTooHigh = QStringLiteral(
    "The total amount of logged channels and selected log rates is too high.\r\n\r\nReduce the number of logged "
    "channels, or reduce the selected log rates on some channels.");
const QString kAboveRecommended = QStringLiteral(
    "The total amount of logged channels and selected log rates exceeds the recommended maximum.\r\n\r\nYou should "
    "reduce the number of logged channels, or reduce the selected log rates on some channels.\r\n\r\n"
    "Proceed anyway ?");

// googletest builds a new fixture for each test, so each one starts from its own document and no
// logged channel carries over.
class KvrHelperTest : public ::testing::Test {
protected:
    void SetUp() override { QuietChannelFilers(); }

    // Gives an offset into the whole image, not a pointer, which is what Get and Set take. Add it
    // to GetImage() to compare with an entry address.
    static std::int32_t Entry(std::int32_t index) { return image_sections::kLogging + kNormalEntriesOffset + index * kLogEntryBytes; }

    // Twelve channels at 5000 Hz make 60,000 words a second; one more at
    // 1 Hz makes 60,001.
    static void LogLoad(CChecksDocument& document, bool oneMore)
    {
        for (int i = 0; i < 12; ++i)
            document.LogChannel(i, static_cast<std::int16_t>(1 + i), 13);
        if (oneMore)
            document.LogChannel(12, 13, 0);
    }

    CChecksDocument document;
};

TEST_F(KvrHelperTest, LoggingLoadAboveTheRecommendedMaximumAsks)
{
    // The loads below are chosen to sit on either side of this limit. If it moved, 60,000 and
    // 60,001 would no longer test the boundary, so the test stops here.
    ASSERT_EQ(document.GetFamilyInfo()->RecommendedMaxWordsPerFrame, 60000);
    // A load equal to the recommended maximum is still accepted without a question; only going
    // past it asks.
    LogLoad(document, false);
    {
        kvrtest::ScriptedPrompts prompts;
        EXPECT_TRUE(document.Helper().CheckLoggingLoad(nullptr, true));
        EXPECT_TRUE(prompts.Asked().empty());
    }
    // Logs the same twelve channels at the same indexes again and adds the thirteenth, so the load
    // grows by exactly one word a second.
    LogLoad(document, true);
    // The answer alone decides the result: Yes accepts the overload and No refuses it. A new
    // script for each round keeps Last() from seeing the earlier prompt.
    for (const int answer : {IDYES, IDNO}) {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(answer);
        EXPECT_EQ(document.Helper().CheckLoggingLoad(nullptr, true), answer == IDYES);
        EXPECT_EQ(prompts.Last().Text, kAboveRecommended);
        EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Too much logging"));
        EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    }
    // With a null section the computed total is stored in the document's own logging section.
    EXPECT_EQ(ReadImageUInt32(document.Logging(), kNormalLoadOffset), 60001u);
    // Not asked to question it: fine.
    kvrtest::ScriptedPrompts prompts;
    EXPECT_TRUE(document.Helper().CheckLoggingLoad(nullptr, false));
}

TEST_F(KvrHelperTest, LoggingLoadOfTheSetupsCopyLeavesTheImageAlone)
{
    LogLoad(document, true);
    std::vector<std::uint8_t> copy(document.Logging(), document.Logging() + kLoggingSectionBytes);
    // Snapshots the whole image, not just the logging section, so a stray write anywhere in it
    // would show up below.
    const std::vector<std::uint8_t> image(document.GetImage(), document.GetImage() + document.GetImageSize());
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO);
    EXPECT_FALSE(document.Helper().CheckLoggingLoad(copy.data(), true));
    // The total is written to the copy even though the user answered No, so a refusal does not
    // mean an untouched buffer.
    EXPECT_EQ(ReadImageUInt32(copy.data(), kNormalLoadOffset), 60001u);
    EXPECT_EQ(std::vector<std::uint8_t>(document.GetImage(), document.GetImage() + document.GetImageSize()), image);
}

TEST_F(KvrHelperTest, LoggingThatCannotBeLaidOutIsRefused)
{
    document.LogChannel(0, 5, 16); // no such rate
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    // The false argument only silences the question about the recommended maximum. A rate that
    // cannot be laid out still raises an error and fails.
    EXPECT_FALSE(document.Helper().CheckLoggingLoad(nullptr, false));
    EXPECT_EQ(prompts.Last().Text, kTooHigh);
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Too much logging"));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONERROR);
}

TEST_F(KvrHelperTest, BeaconLoggingRateFromTheBaseRateAndTheLapWord)
{
    // The base rate setting selects a pair of rate codes and the lap word picks one of the two:
    // the larger lap word gives the lower code in each pair. For setting 0, word 5 gives code 0
    // and word 4 gives code 2.
    const struct {
        std::int16_t setting, lapWord, code;
    } cases[] = {{0, 5, 0}, {0, 4, 2}, {1, 2, 5}, {1, 9, 3}, {2, 7, 6}, {2, 1, 8}};
    for (const auto& c : cases) {
        // A new document for each case, because the entry added by one case would be found again
        // by the next and the count would not start at one.
        CChecksDocument doc;
        doc.BeginIdentChanges();
        doc.AddIdent(config_image::kBeaconChannel);
        // Takes entry 0, so the beacon channel has to be appended as entry 1 and the count has to
        // become 2.
        doc.LogChannel(0, 7, 3);
        doc.Set(image_sections::kLogging + kBaseRateOffset, c.setting);
        doc.Set(image_sections::kLaps + kLapRateWordOffset, c.lapWord);
        EXPECT_EQ(doc.Helper().SetBeaconLogging(nullptr), 1);
        EXPECT_EQ(doc.Get(Entry(1) + kEntryChannelOffset), 110);
        EXPECT_EQ(doc.Get(Entry(1) + kEntryRateOffset), c.code) << c.setting << " " << c.lapWord;
        // The entry keeps its rate twice, as a code and as a single bit. Code 5 is stored with 32
        // and code 8 with 256, so both words must change together.
        EXPECT_EQ(doc.Get(Entry(1) + kEntryRateBitOffset), 1 << c.code);
        EXPECT_EQ(doc.Get(image_sections::kLogging + kNormalCountOffset), 2);
        // Without a beacon pin the GPS beacon point generator makes the channel.
        EXPECT_EQ(doc.Get(image_sections::kLaps + kLapBeaconGeneratorOffset), 110);
        // A second call finds the same entry.
        EXPECT_EQ(doc.Helper().SetBeaconLogging(nullptr), 1);
        EXPECT_EQ(doc.Get(image_sections::kLogging + kNormalCountOffset), 2);
    }
}

TEST_F(KvrHelperTest, BeaconLoggingWithoutTheBeaconOrRoom)
{
    // The result has three values: 2 when the document has no beacon ident, 0 when there is no
    // room for the entry, and 1 when the entry exists or was added. Testing it as a plain true or
    // false would take 2 for success.
    EXPECT_EQ(document.Helper().SetBeaconLogging(nullptr), 2);
    EXPECT_EQ(document.Get(image_sections::kLogging + kNormalCountOffset), 0);

    document.BeginIdentChanges();
    document.AddIdent(config_image::kBeaconChannel);
    // Fills every slot with ids from 1000 upward, so neither 110 nor 111 is already logged and
    // each would need a free slot.
    for (int i = 0; i < kNormalEntrySlots; ++i)
        document.LogChannel(i, static_cast<std::int16_t>(1000 + i), 3);
    // Starts as a valid pointer so that the null seen afterwards proves a failed search clears it.
    std::uint8_t* entry = document.Logging();
    EXPECT_FALSE(document.Helper().FindOrAddLoggedChannel(111, nullptr, entry));
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(document.Helper().SetBeaconLogging(nullptr), 0);
    // A full table still finds a channel it already holds. Id 1500 was logged as 1000 + 500, so it
    // sits in slot 500, and the returned pointer leads into the image itself.
    EXPECT_TRUE(document.Helper().FindOrAddLoggedChannel(1500, nullptr, entry));
    EXPECT_EQ(entry, document.GetImage() + Entry(500));
}

TEST_F(KvrHelperTest, ConfigGuidGoesWhereTheSectionChanged)
{
    const std::int32_t guid = image_sections::kLogging + kConfigGuidOffset;
    auto guidOf = [](const std::uint8_t* at) { return std::vector<std::uint8_t>(at, at + kConfigGuidBytes); };
    const std::vector<std::uint8_t> zero(kConfigGuidBytes, 0);

    std::vector<std::uint8_t> copy(document.Logging(), document.Logging() + kLoggingSectionBytes);
    // The copy still equals the document's section, so no new identifier is made and the call
    // reports false.
    EXPECT_FALSE(document.Helper().RegenerateConfigGuid(copy.data()));
    EXPECT_EQ(guidOf(copy.data() + kConfigGuidOffset), zero);
    EXPECT_EQ(guidOf(document.GetImage() + guid), zero);

    // Changing one byte of the first entry is enough to count as a changed section. The new
    // identifier then goes into the copy and the image keeps its own.
    copy[kNormalEntriesOffset] = 9;
    EXPECT_TRUE(document.Helper().RegenerateConfigGuid(copy.data()));
    EXPECT_NE(guidOf(copy.data() + kConfigGuidOffset), zero);
    EXPECT_EQ(guidOf(document.GetImage() + guid), zero);

    EXPECT_TRUE(document.Helper().RegenerateConfigGuid(nullptr));
    const std::vector<std::uint8_t> first = guidOf(document.GetImage() + guid);
    EXPECT_NE(first, zero);
    // With null there is nothing to compare against, so each call makes a fresh identifier, even
    // when nothing changed in between.
    EXPECT_TRUE(document.Helper().RegenerateConfigGuid(nullptr));
    EXPECT_NE(guidOf(document.GetImage() + guid), first);
}

// Supplies fixed vehicle and venue data by replacing the installed records in its constructor and
// restoring the earlier ones in its destructor. It must outlive the helper calls that read it, and
// nested instances must end in reverse order.
class CFixedDetails : public IDetailsRecords {
public:
    CFixedDetails() : m_previous(SetDetailsRecords(this)) {}
    ~CFixedDetails() override { SetDetailsRecords(m_previous); }
    std::optional<std::vector<std::uint8_t>> GetCurrentVehicleData() const override { return Vehicle; }
    std::optional<std::vector<std::uint8_t>> GetCurrentVenueData() const override { return Venue; }
    std::vector<std::vector<std::uint8_t>> GetVenueDataList() const override { return {}; }
    std::vector<std::vector<std::uint8_t>> GetVehicleDataList() const override { return {}; }
    std::optional<std::vector<std::uint8_t>> GetCurrentEventData() const override { return std::nullopt; }
    CVehicle* FindVehicleByDashSerial(std::uint32_t serial) const override
    {
        // Records every serial before answering, so a test can check what was looked up even when
        // nothing is found. The method is const, hence the mutable list.
        AskedSerials.push_back(serial);
        return serial == VehicleSerial ? VehicleFound : nullptr;
    }

    static void Put(std::vector<std::uint8_t>& data, std::size_t at, std::uint16_t value)
    {
        // Stores the low byte first: 0x2345 becomes 0x45 at the offset and 0x23 after it. The
        // caller must leave room for two bytes.
        data[at] = static_cast<std::uint8_t>(value & 0xFF);
        data[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }

    std::optional<std::vector<std::uint8_t>> Vehicle;
    std::optional<std::vector<std::uint8_t>> Venue;
    std::uint32_t VehicleSerial = 0;
    CVehicle* VehicleFound = nullptr; // never dereferenced here
    mutable std::vector<std::uint32_t> AskedSerials;

private:
    IDetailsRecords* m_previous;
};

TEST_F(KvrHelperTest, TheVehicleIsTheOneFittedWithTheHeadersLogger)
{
    CFixedDetails details;
    int marker = 0;
    // The address of a local gives a distinct non-null pointer that is only compared.
    details.VehicleFound = reinterpret_cast<CVehicle*>(&marker);
    details.VehicleSerial = 0x00012345;
    // The serial's high word at 2,280, its low word at 2,282.
    document.WriteImage().SetWord(2280, 0x0001);
    document.WriteImage().SetWord(2282, 0x2345);
    EXPECT_TRUE(document.Helper().GetVehicle() == details.VehicleFound);
    // As a signed word 0xF000 is negative. It must join the high word without sign extension,
    // giving 0x0001F000 and not 0xFFFFF000.
    document.WriteImage().SetWord(2282, static_cast<std::int16_t>(0xF000));
    EXPECT_TRUE(document.Helper().GetVehicle() == nullptr);
    EXPECT_EQ(details.AskedSerials, (std::vector<std::uint32_t>{0x00012345, 0x0001F000}));
}

TEST_F(KvrHelperTest, VehicleAndVenueBlocks)
{
    CFixedDetails details;
    std::vector<std::uint8_t> vehicle(4096, 0);
    CFixedDetails::Put(vehicle, 148, 41);
    CFixedDetails::Put(vehicle, 168, 13);
    CFixedDetails::Put(vehicle, 150, 7); // denominator 0
    CFixedDetails::Put(vehicle, 188, 37);
    CFixedDetails::Put(vehicle, 190, 9);
    CFixedDetails::Put(vehicle, 224, 2);
    CFixedDetails::Put(vehicle, 230, 650);
    CFixedDetails::Put(vehicle, 232, 44);
    std::vector<std::uint8_t> venue(4096, 0);
    CFixedDetails::Put(venue, 330, 0x2345);
    CFixedDetails::Put(venue, 332, 0x0001);
    CFixedDetails::Put(venue, 334, 3);
    CFixedDetails::Put(venue, 328, 4);
    CFixedDetails::Put(venue, 324, 55);
    CFixedDetails::Put(venue, 326, 1000);
    CFixedDetails::Put(venue, 2384, 1234);
    details.Vehicle = vehicle;
    details.Venue = venue;
    document.Set(image_sections::kLogging + kBurstPercentageOffset, 150);

    document.Helper().StoreVehicleAndVenue();
    const std::int32_t v = 2484;
    // The vehicle block starts with ratios times 1000, truncated: 41 * 1000 / 13 is 3153.8, stored
    // as 3153. The numerators follow from v + 20 and the denominators from v + 40.
    EXPECT_EQ(document.Get(v), 3153);
    EXPECT_EQ(document.Get(v + 20), 41);
    EXPECT_EQ(document.Get(v + 40), 13);
    EXPECT_EQ(document.Get(v + 2), 7);
    // With a denominator of 0 there is no division: the ratio word at v + 2 takes the numerator 7
    // unscaled, and both source words are still copied.
    EXPECT_EQ(document.Get(v + 22), 7);
    EXPECT_EQ(document.Get(v + 42), 0);
    // The single ratio follows the same rule: 37 * 1000 / 9 gives 4111.
    EXPECT_EQ(document.Get(v + 60), 4111);
    EXPECT_EQ(document.Get(v + 62), 37);
    EXPECT_EQ(document.Get(v + 64), 9);
    EXPECT_EQ(document.Get(v + 66), 2);
    EXPECT_EQ(document.Get(v + 68), 650);
    EXPECT_EQ(document.Get(v + 70), 44);
    EXPECT_EQ(document.Get(v + 72), 1234);
    const std::int32_t w = 2958;
    // The words at venue offsets 330 and 332 land in swapped order, 332 first, and the pair is
    // stored twice before the remaining venue words.
    const std::array<std::int16_t, 8> expected {1, 0x2345, 1, 0x2345, 3, 4, 55, 1000};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(document.Get(w + 2 * static_cast<std::int32_t>(i)), expected[i]) << i;
    EXPECT_EQ(document.Get(image_sections::kLogging + kBurstDurationOffset), 1500);

    // Without a venue the vehicle's venue word is 0 and the duration stays.
    details.Venue.reset();
    document.Helper().StoreVehicleAndVenue();
    EXPECT_EQ(document.Get(v + 72), 0);
    EXPECT_EQ(document.Get(image_sections::kLogging + kBurstDurationOffset), 1500);
}

TEST_F(KvrHelperTest, BurstDurationFromTheVenueAndThePercentage)
{
    // The venue's word at 326 is scaled by the percentage, and a percentage below 100 counts as
    // 100: 1000 at 150 gives 1500, while 80 and 0 both leave 1000.
    const struct {
        std::int16_t percentage;
        std::int16_t expected;
    } cases[] = {{150, 1500}, {80, 1000}, {100, 1000}, {0, 1000}, {300, 3000}};
    std::vector<std::uint8_t> venue(4096, 0);
    CFixedDetails::Put(venue, 326, 1000);
    for (const auto& c : cases) {
        document.Set(image_sections::kLogging + kBurstPercentageOffset, c.percentage);
        document.Helper().SetBurstDuration(venue.data());
        EXPECT_EQ(document.Get(image_sections::kLogging + kBurstDurationOffset), c.expected) << c.percentage;
    }
    // Without a venue the duration is left alone, so it still holds 3000 from the last case above.
    // Reordering the cases would change this expectation.
    document.Helper().SetBurstDuration(nullptr);
    EXPECT_EQ(document.Get(image_sections::kLogging + kBurstDurationOffset), 3000);
}

TEST_F(KvrHelperTest, LoggedChannelsTake32BitFlagsFromTheTree)
{
    std::deque<CHANX> records {{500, 1}, {501, 1}};
    // The hook adds a system whose outputs give channels 500 and 501 their tree nodes; only 500
    // carries the 32-bit flag.
    document.TreeHook = [&](Tree& tree, System* functions) {
        System* system = tree.CreateSystem("Wide", 60, functions);
        RQVChannel<Dev_WFT>* wide = tree.GetChannel(&records[0]);
        wide->SetFlags(tree_flags::kChannel32Bit);
        system->AddOutput(wide, "Wide");
        system->AddOutput(tree.GetChannel(&records[1]), "Narrow");
    };
    document.LogChannel(0, 500, 3);
    document.LogChannel(1, 501, 3);
    document.LogChannel(2, 502, 3);
    document.LogChannel(3, 500, 3);
    // Entries 0 to 2 start with the opposite of the expected word, which proves that the call both
    // sets and clears it.
    for (int i = 0; i < 4; ++i)
        document.Set(Entry(i) + kEntryWideOffset, i == 0 ? 0 : 1);
    document.Helper().MarkLogged32BitChannels(nullptr);
    EXPECT_EQ(document.Get(Entry(0) + kEntryWideOffset), 1);
    EXPECT_EQ(document.Get(Entry(1) + kEntryWideOffset), 0);
    // The logging system reads 502, so it has a node, without the flag.
    EXPECT_EQ(document.Get(Entry(2) + kEntryWideOffset), 0);
    // Channel 500 is logged a second time here, and each of its entries has to be marked, not just
    // the first.
    EXPECT_EQ(document.Get(Entry(3) + kEntryWideOffset), 1);
}

TEST_F(KvrHelperTest, FirstDisplaySlaveType)
{
    int type = -1;
    EXPECT_FALSE(document.Helper().GetFirstDisplaySlaveType(&type));
    ASSERT_NE(document.AddSlave(4), nullptr);
    ASSERT_NE(document.AddSlave(8), nullptr);
    // A display slave is present by now, so the null pointer alone is what makes this fail.
    EXPECT_FALSE(document.Helper().GetFirstDisplaySlaveType(nullptr));
    EXPECT_TRUE(document.Helper().GetFirstDisplaySlaveType(&type));
    // The slave of type 4 was added first but is passed over, so the search goes by type and not
    // merely by position.
    EXPECT_EQ(type, 8);
}

} // namespace
