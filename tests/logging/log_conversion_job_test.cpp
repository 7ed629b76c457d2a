/*
 * Checks what a conversion job gathers from a configuration document, a retrieved log and the list
 * of vehicles, and that the file written from it holds those values. The fixture fills a document,
 * a fake vehicle list and a source; a test changes these if it needs to, then builds the job and
 * reads its inputs. The fake list reaches the job through the program-wide details records, so it
 * has to be registered before the job is built. The last test passes the inputs to the real
 * conversion and reads the file back at fixed offsets.
 */
#include "logging/log_conversion_job.h"

#include "config/checks/details_records.h"
#include "foundation/version_info.h"
#include "logging/log_image.h"
#include "logging/logging_rates.h"
#include "tests/config/checks/checks_test_support.h"
#include "tests/config/document/image_test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace ci = config_image;
using doctest_support::ReferenceCrc32;

// The tell-tale list lies inside this section; the offsets 3962 and 9402 used below count from its
// start.
constexpr std::int32_t kTellTales = image_sections::kRunningMinMax;
constexpr std::int32_t kLaps = image_sections::kLaps;
// Needs more than 16 bits, so that both stored halves matter: the high one is 1 and the low one
// 0x2345.
constexpr std::int32_t kSerial = 0x00012345;

// The value's type sets how many bytes are written. The caller keeps the whole value inside the
// buffer.
template <class T>
void PutAt(Bytes& bytes, std::size_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

template <class T>
T GetAt(const std::uint8_t* p)
{
    T value {};
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Stops at the first zero byte, or takes the full size if there is none.
std::string TextAt(const std::uint8_t* p, std::size_t size)
{
    const auto* begin = reinterpret_cast<const char*>(p);
    return std::string(begin, std::find(begin, begin + size, '\0'));
}

// Vehicles of the details lists, each naming its logger at byte 144.
class FakeVehicles : public IDetailsRecords {
public:
    // Registers itself for as long as it lives and puts the former records back at the end.
    // Copying is deleted because a copy would restore them a second time.
    FakeVehicles() : m_previous(SetDetailsRecords(this)) {}
    ~FakeVehicles() override { SetDetailsRecords(m_previous); }
    FakeVehicles(const FakeVehicles&) = delete;
    FakeVehicles& operator=(const FakeVehicles&) = delete;

    std::optional<Bytes> GetCurrentVehicleData() const override { return std::nullopt; }
    std::optional<Bytes> GetCurrentVenueData() const override { return std::nullopt; }
    // Hands out the list as it is at the time of the call, so a test may add or erase vehicles
    // after the fixture is built.
    std::vector<Bytes> GetVehicleDataList() const override { return Vehicles; }
    std::optional<Bytes> GetCurrentEventData() const override { return Event; }
    std::vector<Bytes> GetVenueDataList() const override { return {}; }
    // Null even for a listed serial, so a vehicle that the tests find must come from
    // GetVehicleDataList.
    CVehicle* FindVehicleByDashSerial(std::uint32_t) const override { return nullptr; }

    // The description has to stay shorter than 144 bytes, or the serial would overwrite part of it
    // and no zero would end it before the serial.
    void Add(const std::string& description, std::int32_t dashSerial)
    {
        Bytes vehicle(4096, 0);
        std::memcpy(vehicle.data(), description.data(), description.size());
        PutAt(vehicle, 144, dashSerial);
        Vehicles.push_back(vehicle);
    }

    std::vector<Bytes> Vehicles;
    std::optional<Bytes> Event;

private:
    IDetailsRecords* m_previous;
};

// A KVR configuration with two channels, a tell-tale list with a gap, an
// engine log trigger, a lap beacon and comments, made for one logger.
struct ConversionJobTest : ::testing::Test {
    ConversionJobTest()
    {
        doc.AddChannel(5, "Engine Speed");
        doc.AddChannel(6, "Water Temp", 0, 1, -1); // Fahrenheit, tenths
        doc.AddChannel(7, "Pit Switch", 19);
        // The image keeps the serial as two 16-bit halves, and the vehicle lookup has to join them
        // again.
        doc.Set(ci::kSerialHighOffset, static_cast<std::int16_t>(kSerial >> 16));
        doc.Set(ci::kSerialLowOffset, static_cast<std::int16_t>(kSerial & 0xFFFF));
        doc.Set(kLaps + 4, 203);
        doc.WriteImage().Edit([&](std::span<std::uint8_t> image) { std::memcpy(image.data() + 276, "Wet setup", 9); });

        TellTale(0, 5, 1, 4);
        TellTale(1, 0, 0, 0);
        TellTale(2, 6, 2, 5);
        // The count takes in the empty entry 1, so the list has three entries of which two are
        // used.
        doc.Set(kTellTales + 9402, 3);
        // Engine log 1 triggers on the pit switch being true.
        Comparison(image_sections::kEngineLogs + 174, 7, 4);
        // Entry 0 of the engine logs is given no trigger, which is why its conditions are expected
        // to be empty.
        doc.Set(image_sections::kEngineLogs + 174 + 168, 1);

        // Added before the matching car, so that taking the first vehicle of the list would fail
        // the test.
        vehicles.Add("Other car", 999);
        vehicles.Add("Blue car", kSerial);
        source.what = LogWhatEngineLogs | LogWhatTellTales;
        // Differs from kSerial on purpose, so that a mix-up of the retrieval's serial and the
        // image's shows.
        source.serial = 321;
        source.identification = "KVR logger V1.5 ";
        source.engineLogs = Bytes(4 * 816, 0);
        // Room for 40 values of 16 bits. Value i is 100 + i, so an expected value shows which
        // position it was read from.
        source.tellTales = Bytes(80, 0);
        for (std::size_t i = 0; i < 40; ++i)
            PutAt<std::int16_t>(source.tellTales, 2 * i, static_cast<std::int16_t>(100 + i));
    }

    // Writes the channel at the start of the comparison and the operator 10 bytes on. The expected
    // texts show 4 as True and 5 as False.
    void Comparison(std::int32_t at, std::int16_t channel, std::int16_t op)
    {
        doc.Set(at, channel);
        doc.Set(at + 10, op);
    }
    // Entries are 136 bytes apart, so index 2 starts at 3962 + 272 = 4234 in the section. Channel
    // 0 gets no comparison, which makes the entry a gap.
    void TellTale(int index, std::int16_t channel, std::int16_t kind, std::int16_t op)
    {
        const std::int32_t at = kTellTales + 3962 + index * 136;
        doc.Set(at, channel);
        doc.Set(at + 8, kind);
        if (channel > 0) {
            Comparison(at + 12, channel, op);
            doc.Set(at + 124, 1);
        }
    }

    checks_test::CChecksDocument doc;
    FakeVehicles vehicles;
    LogConversionSource source;
};

} // namespace

TEST_F(ConversionJobTest, TakesTheConfigurationsSettingsAndDetails)
{
    // Copied before the job is built, to show at the end that stamping left the document's image
    // alone.
    const Bytes before(doc.GetImage(), doc.GetImage() + ci::kImageSize);
    CLogConversionJob job(doc, source);
    const LogConversionInputs& in = job.Inputs();

    EXPECT_EQ(in.copyright.rfind("KVR logger V1.5 ", 0), 0u);
    // A build without version text has nothing to look for, so the check is skipped there.
    if (!GetFileVersionText().empty()) {
        EXPECT_NE(in.copyright.find(" version " + GetFileVersionText()), std::string::npos) << in.copyright;
    }
    EXPECT_EQ(in.beaconId, 203);
    EXPECT_EQ(in.comments, "Wet setup");
    EXPECT_EQ(in.serial, 321u);
    EXPECT_EQ(in.sectorSize, doc.GetFamilyInfo()->LoggingBlockSize);
    ASSERT_EQ(in.logging.size(), logging_block::kBytes);
    EXPECT_EQ(std::memcmp(in.logging.data(), doc.GetImage() + image_sections::kLogging, in.logging.size()), 0);

    // The vehicle is the one that names the serial stored in the image, not the retrieval's.
    ASSERT_TRUE(job.Vehicle().has_value());
    EXPECT_EQ(TextAt(in.vehicle, 64), "Blue car");
    EXPECT_EQ(in.venue, nullptr);
    EXPECT_EQ(in.event, nullptr);

    // Only entries with a channel count; values follow the records written.
    ASSERT_EQ(in.tellTales.size(), 2u);
    EXPECT_EQ(in.tellTales[0].channelId, 5);
    EXPECT_EQ(in.tellTales[0].kind, 1);
    EXPECT_EQ(in.tellTales[0].value, 100);
    EXPECT_EQ(in.tellTales[0].conditions, "Engine Speed True");
    EXPECT_EQ(in.tellTales[1].channelId, 6);
    EXPECT_EQ(in.tellTales[1].kind, 2);
    // This is entry 2 of the list but the second one written, so it takes value 1, which is 101.
    // Going by its place in the list would give 102.
    EXPECT_EQ(in.tellTales[1].value, 101);
    EXPECT_EQ(in.tellTales[1].conditions, "Water Temp False");
    EXPECT_EQ(in.engineConditions[0], "");
    EXPECT_EQ(in.engineConditions[1], "Pit Switch True");

    // The stamped copy ties the customisations to the image; the document keeps its own.
    ASSERT_NE(in.configImage, nullptr);
    ASSERT_EQ(in.configImageSize, static_cast<std::uint32_t>(ci::kImageSize));
    // Bytes 16 and 8 of the copy hold the size and the CRC of the customisations.
    EXPECT_EQ(GetAt<std::uint32_t>(in.configImage + 16), in.customisations.size());
    EXPECT_EQ(GetAt<std::uint32_t>(in.configImage + 8),
              ReferenceCrc32(reinterpret_cast<const std::uint8_t*>(in.customisations.data()), in.customisations.size()));
    EXPECT_EQ(GetAt<std::int16_t>(in.configImage + 12), 100);
    // The image's CRC sits in its first four bytes and covers the rest, the customisation stamps
    // included, so it has to be worked out after they are in place.
    EXPECT_EQ(GetAt<std::uint32_t>(in.configImage), ReferenceCrc32(in.configImage + 4, ci::kImageSize - 4));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), doc.GetImage()));
}

TEST_F(ConversionJobTest, ChannelUnitsComeFromTheDictionary)
{
    CLogConversionJob job(doc, source);
    // Refers into the job, which therefore has to outlive it.
    const auto& units = job.Inputs().units;
    ASSERT_TRUE(units);
    const LdChannelUnits water = units(6);
    EXPECT_TRUE(water.found);
    EXPECT_FALSE(water.offOn);
    EXPECT_EQ(water.name, "Water Temp");
    // Multiplier 9, divisor 5 and offset 32 are the Celsius to Fahrenheit conversion: 100 becomes
    // 180 + 32 = 212.
    EXPECT_EQ(water.multiplier, 9);
    EXPECT_EQ(water.divisor, 5);
    EXPECT_EQ(water.offset, 32);
    EXPECT_EQ(water.unitsAbbreviation, "F");
    EXPECT_TRUE(units(7).offOn);
    EXPECT_FALSE(units(42).found);
}

TEST_F(ConversionJobTest, WithoutConfigurationOrMatchingVehicleThoseInputsStayEmpty)
{
    source.includeConfig = false;
    // Removes the blue car and leaves the one with serial 999, so the list is not empty but
    // nothing in it matches.
    vehicles.Vehicles.erase(vehicles.Vehicles.begin() + 1);
    CLogConversionJob job(doc, source);
    EXPECT_EQ(job.Inputs().configImage, nullptr);
    EXPECT_TRUE(job.Inputs().customisations.empty());
    EXPECT_FALSE(job.Vehicle().has_value());
    EXPECT_EQ(job.Inputs().vehicle, nullptr);
    EXPECT_FALSE(FindVehicleByDashSerial(0).has_value());

    // A vehicle whose serial is 0 must still not be found by 0: zero stands for a serial that was
    // not set.
    vehicles.Add("Unset car", 0);
    EXPECT_FALSE(FindVehicleByDashSerial(0).has_value());
}

TEST_F(ConversionJobTest, VenueFolderIsTheVenuesLoggingDirectory)
{
    Bytes venue(4096, 0);
    // The directory is read from byte 64 of the venue; the zeros after the 16 characters end it.
    std::memcpy(venue.data() + 64, "/logs/snetterton", 16);
    EXPECT_EQ(VenueLoggingFolder(venue), "/logs/snetterton");
    EXPECT_EQ(VenueLoggingFolder(std::nullopt), "");
}

// The inputs drive a real conversion: the file holds the stamped
// configuration, the vehicle and the tell-tale records where the layout puts them.
TEST_F(ConversionJobTest, ConvertedFileHoldsWhatTheJobGathered)
{
    QTemporaryDir dir;
    // Set before the job is built, since the job takes its output path from the source.
    source.outputPath = dir.filePath("out.ld").toStdString();
    CLogConversionJob job(doc, source);
    ASSERT_TRUE(WriteLoggedDataFile(job.Inputs(), nullptr));

    QFile file(QString::fromStdString(source.outputPath));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    const auto* p = reinterpret_cast<const std::uint8_t*>(data.constData());
    const std::uint32_t length = job.Inputs().copyright.size();
    const std::uint32_t config = ci::kImageSize + static_cast<std::uint32_t>(job.Inputs().customisations.size());
    const std::uint32_t eventHeader = 1764 + length + config;
    const std::uint32_t tellTales = eventHeader + 9574 + 8192;
    // Two tell-tale records of 1024 bytes end the file. A wrong size stops the test here, before
    // the reads below could run past the data.
    ASSERT_EQ(static_cast<std::uint32_t>(data.size()), tellTales + 2 * 1024);

    EXPECT_EQ(GetAt<std::int16_t>(p + 1762), static_cast<std::int16_t>(length));
    EXPECT_EQ(std::memcmp(p + 1764 + length, job.Inputs().configImage, ci::kImageSize), 0);
    EXPECT_EQ(TextAt(p + 64 + 158, 64), "Blue car");
    EXPECT_EQ(TextAt(p + 64 + 414, 1024), "Wet setup");
    EXPECT_EQ(GetAt<std::int32_t>(p + 64 + 1574), static_cast<std::int32_t>(config));
    EXPECT_EQ(TextAt(p + tellTales + 4, 512), "Engine Speed True");
    EXPECT_EQ(TextAt(p + tellTales + 1024 + 4, 512), "Water Temp False");
    // The second record's value, again 101 and not 102, now read from the file.
    EXPECT_EQ(GetAt<std::int16_t>(p + tellTales + 1024 + 578), 101);
    EXPECT_EQ(TextAt(p + tellTales + 1024 + 528, 30), "Water Temp");
}
