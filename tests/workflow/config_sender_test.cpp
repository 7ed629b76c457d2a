/*
 * Sends configurations and GPS tables to a simulated logger and checks the bytes stored, the
 * requests made, the prompts shown and what the PC remembers. WriteConfiguration stamps the image,
 * erases, writes and verifies the image, does the same for the block behind it, and only then
 * records the image's CRC under the logger's serial number. Many tests therefore look for that
 * record to tell a finished send from a broken one, and use separate serials so that one case
 * cannot satisfy another. SendOwnerToDevice wraps the whole send, reporting failures to the user
 * and keeping the mark of an interrupted send.
 */
#include "workflow/config_sender.h"

#include "comms/commsexception.h"
#include "comms/interrupted_send.h"
#include "config/document/config_image.h"
#include "config/file/device_config_filer.h"
#include "config/tree/calc_sections.h"
#include "foundation/crc.h"
#include "foundation/registry_keys.h"
#include "platform/registry.h"
#include "tests/comms/comms_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/workflow/transfer_test_support.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <optional>
#include <utility>

namespace {

using namespace transfertest;
namespace ci = config_image;

// Empty means nothing was remembered for this serial, which is different from a stored 0. The
// setting is a signed integer, so a CRC with its top bit set comes back negative; callers cast the
// expected CRC to int before comparing.
std::optional<int> SentValue(std::uint32_t serial)
{
    TRegistry reg;
    OpenAppUserKey(reg);
    const QString name = QString::fromStdString(CDeviceConfigSender::SentConfigValueName(serial));
    if (!reg.ValueExists(name))
        return std::nullopt;
    return reg.ReadInteger(name);
}

std::uint32_t RoundUp(std::uint32_t n)
{
    // Integer division drops the remainder: 1 and 65536 both give 65536, 65537 gives 131072, and 0
    // stays 0.
    return (n + 65535) / 65536 * 65536;
}

// The document's PC side as the sender pads it.
Bytes PaddedPcSide(KvrDocument& document)
{
    const std::string raw = document.GetFiler()->BuildCustomisationBlock();
    Bytes bytes(raw.begin(), raw.end());
    // Between 0 and 3 zero bytes are added. They count in the length and the CRC that the sender
    // stamps, so the expected block must contain them as well.
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
    return bytes;
}

struct SenderTest : ::testing::Test {
    // The order of the members matters: the pipe is built on logger and the sender takes the
    // document's address, so each is declared after what it uses.
    SenderTest() : comms(PipeTransport(logger), 0, nullptr, {}) {}

    std::vector<simlogger::RequestRecord> Erases() const
    {
        std::vector<simlogger::RequestRecord> found;
        // Command 5 is an erase in the simulator's log. The matches keep the order in which they
        // were sent.
        for (const auto& r : logger.Requests())
            if (r.command == 5)
                found.push_back(r);
        return found;
    }

    QuietChannelFiles quiet;
    simlogger::SimLogger logger;
    CDashComms comms;
    KvrDocument document;
    CDeviceConfigSender sender{&document};
    RecordingProgress progress;
};

} // namespace

TEST_F(SenderTest, WritesTheImageThenTheBlockBehindItAndRemembersTheImage)
{
    // Built before the send, so the result is compared with bytes that do not come from the
    // logger.
    const Bytes block = PaddedPcSide(document);
    ASSERT_GT(block.size(), 0u);
    // Makes sure the value found after the send was put there by this send and not by an earlier
    // one.
    ASSERT_EQ(SentValue(logger.Options().serial), std::nullopt);
    logger.ClearRequests();
    kvrtest::ScriptedPrompts prompts;
    sender.WriteConfiguration(comms, &progress);
    EXPECT_TRUE(prompts.Asked().empty());

    // One erase over the image and the block, in whole erase blocks.
    const auto erases = Erases();
    ASSERT_EQ(erases.size(), 1u);
    EXPECT_EQ(erases[0].area, MemoryArea::Configuration);
    EXPECT_EQ(erases[0].offset, 0u);
    EXPECT_EQ(erases[0].length, RoundUp(kImageSize + static_cast<std::uint32_t>(block.size())));
    // A fixed figure beside the computed one: 13 blocks are 851968 bytes. It would catch a change
    // in the image size that RoundUp would simply follow.
    EXPECT_EQ(erases[0].length, 13u * 65536);

    // Fetched after the send, because the sender stamps the block's fields and the CRC into the
    // document's own image.
    const std::uint8_t* image = document.GetImage();
    EXPECT_EQ(Unswapped(logger, 0, kImageSize), Bytes(image, image + kImageSize));
    EXPECT_EQ(Unswapped(logger, kImageSize, static_cast<std::uint32_t>(block.size())), block);
    // Nothing beyond the block.
    EXPECT_EQ(logger.Area(MemoryArea::Configuration)[kImageSize + block.size()], 0xFF);

    EXPECT_EQ(ReadImageUInt32(image, ci::kCustomisationCrcOffset),
              CalcCrc32(block.data(), static_cast<int>(block.size())));
    EXPECT_EQ(ReadImageInt16(image, ci::kCustomisationVersionOffset), 100);
    EXPECT_EQ(ReadImageUInt32(image, ci::kCustomisationSizeOffset), block.size());
    EXPECT_EQ(document.GetImageCrc(), document.ComputeImageCrc());
    EXPECT_EQ(SentValue(logger.Options().serial), static_cast<int>(document.GetImageCrc()));
    // The serial is written as eight hexadecimal digits with leading zeros.
    EXPECT_EQ(CDeviceConfigSender::SentConfigValueName(0x10E1), "LastConfigSent_000010E1");

    const std::vector<std::string> expected = {"Preparing Config for Send", "Erasing Config Block",
                                               "Erase Config Block OK", "Writing Configuration",
                                               "Verifying Configuration", "Verify OK", "Writing User Customisations",
                                               "Verifying User Customisations", "Verify OK", "Done"};
    // The whole sequence is compared, so a step that is skipped, repeated or moved fails: the
    // block is not started until the image has been verified.
    EXPECT_EQ(progress.Operations, expected);
    EXPECT_EQ(progress.Depth, 0);
}

// The started mark, written on its own thread, is in the settings when the
// erase its Send begins with goes out, even when its write had to wait for
// another writer until just before; a Send that ends before the point the
// mark stands for takes it back.
TEST_F(SenderTest, TheStartedMarkIsThereBeforeTheEraseAndTakenBackIfUnkept)
{
    // Clears any mark an earlier test left, which would otherwise make the check at the erase
    // succeed by itself.
    MarkConfigurationSendFinished();
    // Another writer holds the settings until the erase is announced.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(DefaultRegistryHivePaths().user).constData(), &writer), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without waiting for a first write, so the
    // mark's own write is held up from here on.
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    struct ReleasingProgress : RecordingProgress {
        void SetOperation(const std::string& text) override
        {
            RecordingProgress::SetOperation(text);
            // Releases the lock at the last moment before the erase. Setting writer to null makes
            // this happen once and keeps the connection from being closed twice.
            if (text == "Erasing Config Block" && writer) {
                sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
                sqlite3_close(std::exchange(writer, nullptr));
            }
        }
        sqlite3* writer = nullptr;
    } releasing;
    releasing.writer = writer;
    // Stays empty if no erase is seen, so the check below tells a missing erase from an erase
    // without the mark. Only the first erase is recorded.
    std::optional<bool> markedAtErase;
    logger.WatchRequests([&](const simlogger::RequestRecord& request) {
        if (request.command == 5 && request.area == MemoryArea::Configuration && !markedAtErase)
            markedAtErase = ConfigurationSendWasInterrupted();
    });
    {
        CSendStartedMark started;
        // Kept before the send begins, so the mark must survive the end of this scope; only
        // MarkConfigurationSendFinished removes it.
        started.Keep();
        sender.WriteConfiguration(comms, &releasing, &started);
    }
    // Closes the connection if the erase was never announced, when the progress sink had no chance
    // to do it.
    if (releasing.writer)
        sqlite3_close(releasing.writer);
    EXPECT_EQ(markedAtErase, std::optional<bool>(true));
    EXPECT_TRUE(ConfigurationSendWasInterrupted()) << "a kept mark went before the Send finished";
    MarkConfigurationSendFinished();
    {
        CSendStartedMark started;
        // The mark is written on another thread, so the test waits for it before looking. Without
        // Keep, the end of the scope must take it back.
        started.Wait();
        EXPECT_TRUE(ConfigurationSendWasInterrupted());
    }
    EXPECT_FALSE(ConfigurationSendWasInterrupted()) << "a mark not kept stayed";
}

// A worn cell makes the verify fail: nothing after it happens, and the
// logger is not remembered as holding this image.
TEST_F(SenderTest, AVerifyMismatchStopsBeforeWhatFollowsIt)
{
    const Bytes block = PaddedPcSide(document);
    struct Case {
        const char* name;
        std::uint32_t cell;
        bool blockWritten;
    };
    // Cell 1000 spoils the image, so the send stops before the block is written. The second cell
    // is the last but one byte of the block, so by then the block is already stored.
    for (const Case& c : {Case{"in the image", 1000, false},
                          Case{"in the block", kImageSize + static_cast<std::uint32_t>(block.size()) - 2, true}}) {
        SCOPED_TRACE(c.name);
        simlogger::SimLoggerOptions options;
        // Each pass has its own serial, used by no other test here, so the check that nothing was
        // remembered cannot be upset by a send that succeeded.
        options.serial = c.blockWritten ? 9001 : 9002;
        simlogger::SimLogger worn(options);
        worn.SetStuckByte(MemoryArea::Configuration, c.cell, 0x5A);
        CDashComms wornComms(PipeTransport(worn), 0, nullptr, {});
        RecordingProgress seen;
        EXPECT_THROW(sender.WriteConfiguration(wornComms, &seen), CCommsVerifyException);
        const Bytes behind = Unswapped(worn, kImageSize, 16);
        // Sixteen 0xFF bytes behind the image mean the block was never started; anything else
        // means it was.
        EXPECT_EQ(behind != Bytes(16, 0xFF), c.blockWritten);
        EXPECT_EQ(SentValue(worn.Options().serial), std::nullopt);
        ASSERT_FALSE(seen.Operations.empty());
        // The progress is closed even when an exception ends the send: "Done" comes last and
        // Finish is counted once.
        EXPECT_EQ(seen.Operations.back(), "Done");
        EXPECT_EQ(seen.Finishes, 1);
    }
}

TEST_F(SenderTest, TheSameSendWithoutAProgressSink)
{
    // Null is allowed for the progress and must change neither what is written nor what is
    // remembered.
    sender.WriteConfiguration(comms, nullptr);
    EXPECT_EQ(Unswapped(logger, 0, kImageSize), Bytes(document.GetImage(), document.GetImage() + kImageSize));
    EXPECT_EQ(SentValue(logger.Options().serial), static_cast<int>(document.GetImageCrc()));
}

TEST_F(SenderTest, FirmwareConfigurationVersionMustBeTheFamilys)
{
    const DeviceFamilyInfo* family = document.GetFamilyInfo();
    ASSERT_NE(family, nullptr);
    // The edges on both sides of one version: 170 and 179 both give 17 when divided by ten and
    // fit, while 180 gives 18, 169 gives 16, and both are refused.
    for (const auto& [word, fits] : {std::pair{179, true}, std::pair{170, true}, std::pair{180, false},
                                     std::pair{169, false}}) {
        SCOPED_TRACE(word);
        simlogger::SimLoggerOptions options;
        options.configVersion = static_cast<std::uint16_t>(word);
        simlogger::SimLogger other(options);
        CDashComms otherComms(PipeTransport(other), 0, nullptr, {});
        kvrtest::ScriptedPrompts prompts;
        // An answer is scripted only where a message is due.
        if (!fits)
            prompts.Then(IDOK);
        EXPECT_EQ(sender.CheckFirmwareVersion(otherComms, *family), fits);
        if (!fits) {
            ASSERT_EQ(prompts.Asked().size(), 1u);
            EXPECT_EQ(prompts.Last().Text, "The KVR contains an incompatible firmware version.\n"
                                           "You must update the KVR firmware first.");
            EXPECT_EQ(prompts.Last().Caption, "Incorrect Firmware version");
            EXPECT_EQ(prompts.Last().Flags, unsigned{MB_OK | MB_ICONINFORMATION});
        }
    }
}

// The GPS table: one 16-byte record per used pair, coordinates high byte
// first and the index within the venue low byte first; then area 11's 48
// bytes at 184 are cleared.
TEST_F(SenderTest, GpsCoordinatesOfEveryVenue)
{
    VenueRecords venues;
    // A pair of two zeros is unused and skipped, but {5, 0} is used. The index counts used pairs
    // only, so {5, 0}, fourth in its venue, gets index 1, and the next venue starts again at 0.
    venues.Add({{0, 0}, {0x01020304, -2}, {0, 0}, {5, 0}});
    venues.Add({{-7, 9}});
    Bytes& records = logger.Area(MemoryArea::Records);
    // Filled with a value that is neither zero nor erased flash, so clearing these bytes is
    // visible.
    std::fill(records.begin() + kBeaconOffset, records.begin() + kBeaconOffset + kBeaconSize, 0xAB);
    // Copied after the fill and then zeroed only in the beacon range. Comparing the whole area
    // shows that nothing around those bytes was touched.
    Bytes expectedRecords = records;
    std::fill(expectedRecords.begin() + kBeaconOffset, expectedRecords.begin() + kBeaconOffset + kBeaconSize, 0);
    sender.SendGpsCoordinates(comms);

    const Bytes& gps = logger.Area(MemoryArea::VenueGps);
    const Bytes expected = {
        0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x00, 0, 0, 0, 0, 0, 0,
        0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0, 0, 0, 0, 0, 0,
        0xFF, 0xFF, 0xFF, 0xF9, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0, 0, 0, 0, 0, 0,
    };
    EXPECT_EQ(Bytes(gps.begin(), gps.begin() + 48), expected);
    // The rest of the area stays erased.
    EXPECT_EQ(gps[48], 0xFF);
    EXPECT_EQ(gps.back(), 0xFF);
    EXPECT_EQ(records, expectedRecords);
}

TEST_F(SenderTest, GpsTableTakesAtMostItsCapacity)
{
    // The capacity is 262144 / 16 = 16384 records. One pass fills it exactly and the other is a
    // single record over.
    for (const int pairs : {kMaxGpsRecords, kMaxGpsRecords + 1}) {
        SCOPED_TRACE(pairs);
        simlogger::SimLogger fresh;
        CDashComms freshComms(PipeTransport(fresh), 0, nullptr, {});
        VenueRecords venues;
        for (int used = 0; used < pairs; used += 6) {
            std::vector<std::pair<std::int32_t, std::int32_t>> venue;
            // Venues hold six pairs, and the last one gets what is left: 16384 = 2730 * 6 + 4, so
            // it ends with four. Latitude or longitude aside, i + 1 is never 0, so no pair is
            // skipped as unused.
            for (int i = used; i < std::min(pairs, used + 6); ++i)
                venue.emplace_back(i + 1, 1);
            venues.Add(venue);
        }
        fresh.ClearRequests();
        kvrtest::ScriptedPrompts prompts;
        const bool over = pairs > kMaxGpsRecords;
        if (over)
            prompts.Then(IDOK);
        sender.SendGpsCoordinates(freshComms);
        std::uint32_t written = 0;
        // Command 3 is a write. Adding up the lengths gives the total however the transfer is
        // split.
        for (const auto& r : fresh.Requests())
            if (r.command == 3 && r.area == MemoryArea::VenueGps)
                written += r.length;
        const Bytes& gps = fresh.Area(MemoryArea::VenueGps);
        // One pair too many stops the whole table: nothing is written, not even the records that
        // would have fitted.
        if (over) {
            EXPECT_EQ(written, 0u);
            EXPECT_EQ(gps.front(), 0xFF);
            ASSERT_EQ(prompts.Asked().size(), 1u);
            EXPECT_EQ(prompts.Last().Text,
                      "The maximum number of GPS coordinates that can be stored on the device have been exceeded.");
            EXPECT_EQ(prompts.Last().Caption, "Send GPS Coordinates");
            EXPECT_EQ(prompts.Last().Flags, unsigned{MB_OK | MB_ICONERROR});
        } else {
            EXPECT_EQ(written, 262144u);
            // The last record: coordinate 16,384, the fourth of its venue.
            EXPECT_EQ(Bytes(gps.end() - 16, gps.end() - 6), Bytes({0, 0, 0x40, 0, 0, 0, 0, 1, 3, 0}));
        }
    }
}

TEST_F(SenderTest, ANonZeroLapWordLeavesTheTableErasedAndArea11Alone)
{
    VenueRecords venues;
    venues.Add({{1, 2}});
    {
        // The lap settings lie inside the image, and GetLapTimeNumberSettings points laps at them,
        // so this write changes the document's image. A failed ASSERT in here leaves only the
        // lambda.
        document.WriteImage().Edit([&](std::span<std::uint8_t> image) {
            std::uint8_t* laps = nullptr;
            ASSERT_TRUE(GetLapTimeNumberSettings(image, laps));
            WriteImageInt16(laps, 538, 1);
        });
    }
    // A copy and not a reference, so it still holds the earlier bytes after the send.
    const Bytes records = logger.Area(MemoryArea::Records);
    sender.SendGpsCoordinates(comms);
    // The venue has a used pair, {1, 2}, whose record would begin with 0x00; 0xFF therefore shows
    // that it was not written.
    EXPECT_EQ(logger.Area(MemoryArea::VenueGps).front(), 0xFF);
    EXPECT_EQ(logger.Area(MemoryArea::Records), records);
}

// The whole send over the current connection: true once all is verified;
// a worn cell ends it with the handler's report and false.
TEST(SendOwnerToDevice, OverTheCurrentConnection)
{
    for (const bool worn : {false, true}) {
        SCOPED_TRACE(worn);
        QuietChannelFiles quiet;
        simlogger::SimLoggerOptions options = ConnectedLogger::Options();
        // The good pass and the worn pass use different serials, so the value remembered by the
        // first does not show up in the second.
        options.serial = worn ? 761 : 762;
        ConnectedLogger connected(options);
        if (worn)
            connected.logger.SetStuckByte(MemoryArea::Configuration, 4000, 0x5A);
        KvrDocument document;
        CDeviceConfigSender sender(&document);
        RecordingProgress progress;
        kvrtest::ScriptedPrompts prompts;
        if (worn)
            prompts.Then(IDOK);
        // Here a verify failure comes back as false after a message, whereas WriteConfiguration
        // throws it to the caller.
        EXPECT_EQ(sender.SendOwnerToDevice(&progress), !worn);
        // A send that stopped part way is remembered for the next run's messages.
        EXPECT_EQ(ConfigurationSendWasInterrupted(), worn);
        EXPECT_EQ(progress.Title, "Send Configuration");
        EXPECT_EQ(SentValue(options.serial).has_value(), !worn);
        if (worn) {
            ASSERT_EQ(prompts.Asked().size(), 1u);
            EXPECT_EQ(prompts.Last().Caption, "Send Configuration");
        } else {
            EXPECT_TRUE(prompts.Asked().empty());
            EXPECT_EQ(progress.Operations.back(), "OK");
            EXPECT_EQ(Unswapped(connected.logger, 0, kImageSize),
                      Bytes(document.GetImage(), document.GetImage() + kImageSize));
        }
    }
    // The worn pass runs last and leaves its mark set; it is cleared so that later tests start
    // without one.
    MarkConfigurationSendFinished();
}

// The started mark is begun while the logger is connected: a Send that never
// reaches the logger has written nothing to it and leaves no mark.
TEST(SendOwnerToDevice, ALoggerNotReachedLeavesNoMark)
{
    QuietChannelFiles quiet;
    ConnectedLogger connected;
    // Taken away only after the simulated connection was set up, so the send starts normally and
    // then finds no device.
    connected.usb.Devices.clear();
    // Collects the report in place of a message box, so the test can check that the failure was
    // not silent.
    kvrtest::QuietReporter reporter;
    reporter.Quiet = true;
    // Removes an older mark, so one found after the send could only have come from this send.
    MarkConfigurationSendFinished();
    KvrDocument document;
    CDeviceConfigSender sender(&document);
    RecordingProgress progress;
    EXPECT_FALSE(sender.SendOwnerToDevice(&progress));
    EXPECT_FALSE(ConfigurationSendWasInterrupted());
    EXPECT_FALSE(reporter.Collected.isEmpty());
    EXPECT_FALSE(SentValue(ConnectedLogger::Options().serial).has_value());
}

// A PC side beyond what the logger keeps behind the image is dropped with a
// warning: the image still goes, with the block fields 0.
TEST_F(SenderTest, APcSideBeyondTheCapacityIsDropped)
{
    auto group = CZeroSensorPersistenceMgr::CreateDefault();
    // Varied entries, enough to push the block over the capacity; the check below confirms that
    // they do.
    for (int i = 0; i < 30000; ++i)
        group->GetInfos().emplace_back(static_cast<std::int16_t>(i % 2000), i, i * 0.5);
    document.GetZeroSensors()->GetGroups().push_back(std::move(group));
    // Without this the test could pass through the ordinary path if the block ever became smaller.
    ASSERT_GT(document.GetFiler()->BuildCustomisationBlock().size(), kCustomisationCapacity);
    logger.ClearRequests();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    sender.WriteConfiguration(comms, nullptr);
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Caption, "Configuration Warning");
    EXPECT_EQ(prompts.Last().Text, "The PC configuration data will not fit in the device.\n"
                                   "This means that all user customisations will be lost when the configuration "
                                   "is retrieved.");
    const std::uint8_t* image = document.GetImage();
    // The CRC, version and size are all 0, so the image does not announce a block that is not
    // there.
    EXPECT_EQ(ReadImageUInt32(image, ci::kCustomisationCrcOffset), 0u);
    EXPECT_EQ(ReadImageInt16(image, ci::kCustomisationVersionOffset), 0);
    EXPECT_EQ(ReadImageUInt32(image, ci::kCustomisationSizeOffset), 0u);
    ASSERT_EQ(Erases().size(), 1u);
    // Only the image is erased for, as no block follows it.
    EXPECT_EQ(Erases()[0].length, RoundUp(kImageSize));
    EXPECT_EQ(Unswapped(logger, kImageSize, 16), Bytes(16, 0xFF));
    // The send still counts as complete, so the image is remembered even though its PC side was
    // dropped.
    EXPECT_EQ(SentValue(logger.Options().serial), static_cast<int>(document.GetImageCrc()));
}

namespace {

// The pipe to the logger, but a write behind the image reports fewer bytes
// than it was given, as a busy or failing link may.
class ShortBlockWrites : public CTransportComms {
public:
    // Takes ownership of the real transport. The calls are passed on unchanged, apart from the
    // count that WriteSwapped returns.
    explicit ShortBlockWrites(std::unique_ptr<CTransportComms> inner) : m_inner(std::move(inner)) {}
    int Write(const std::uint8_t* b, int n, int a, std::uint32_t o, ProgressCallback c, void* x) override
    {
        return m_inner->Write(b, n, a, o, c, x);
    }
    int Read(std::uint8_t* b, int n, int a, std::uint32_t o, ProgressCallback c, void* x) override
    {
        return m_inner->Read(b, n, a, o, c, x);
    }
    int Verify(const std::uint8_t* b, int n, int a, std::uint32_t o, ProgressCallback c, void* x) override
    {
        return m_inner->Verify(b, n, a, o, c, x);
    }
    int WriteSwapped(const std::uint8_t* b, int n, int a, std::uint32_t o, ProgressCallback c, void* x) override
    {
        const int done = m_inner->WriteSwapped(b, n, a, o, c, x);
        // The data has already gone out in full; only the reported count is 4 too low, so 40 bytes
        // written are reported as 36. The image starts at offset 0 and does not match the
        // condition.
        return a == MemoryArea::Configuration && o == kImageSize ? done - 4 : done;
    }
    int ReadSwapped(std::uint8_t* b, int n, int a, std::uint32_t o, ProgressCallback c, void* x) override
    {
        return m_inner->ReadSwapped(b, n, a, o, c, x);
    }
    int VerifySwapped(const std::uint8_t* b, int n, int a, std::uint32_t o, ProgressCallback c, void* x) override
    {
        return m_inner->VerifySwapped(b, n, a, o, c, x);
    }
    int EraseFlash(int a, std::uint32_t o, int n) override { return m_inner->EraseFlash(a, o, n); }
    std::string GetDescription() override { return m_inner->GetDescription(); }

private:
    std::unique_ptr<CTransportComms> m_inner;
};

} // namespace

TEST_F(SenderTest, AShortCountIsAFailureAndNothingIsRemembered)
{
    simlogger::SimLoggerOptions options;
    options.serial = 9003;
    simlogger::SimLogger other(options);
    CDashComms shortComms(std::make_unique<ShortBlockWrites>(PipeTransport(other)), 0, nullptr, {});
    // The stored bytes are right and a verify would find no difference, so only comparing the
    // returned count with the block's length can reveal this failure.
    EXPECT_THROW(sender.WriteConfiguration(shortComms, nullptr), CCommsException);
    // The image was written and verified before the block failed, yet nothing is remembered: the
    // record is made only once both parts are through.
    EXPECT_EQ(SentValue(options.serial), std::nullopt);
}
