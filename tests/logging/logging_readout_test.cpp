/*
 * Runs CLoggingMemoryReadout against a simulated logger and checks what reaches the image. The
 * fixture fills a logging block with frame sizes, puts numbered sectors into the logger and hands
 * the read-out a clock whose waits advance both the test's time and the logger's. A typical test
 * sets a LogStatus, calls a Retrieve method and then Records, which closes the image and splits it
 * into records; progress texts and the logger's request list show the rest. Other tests cover the
 * pause request, resends on a quiet link and rings that are refused.
 */
#include "logging/logging_readout.h"

#include "comms/command_words.h"
#include "comms/commsexception.h"
#include "comms/memory_areas.h"
#include "foundation/progress.h"
#include "logging/logging_rates.h"
#include "tests/comms/pipe_fixture.h"
#include "tests/support/scripted_prompts.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Three frames of 8 words take 48 bytes, so 256 + 48 = 304 of a sector's 1024 bytes are in use,
// and a long tail is left to show how unread bytes are filled.
constexpr std::uint32_t kSector = 1024;
constexpr std::uint32_t kFrameWords = 8;
constexpr std::uint16_t kFps = 3;

// Records what it is told; cancelled when the test says so.
class RecordingProgress final : public IProgress {
public:
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void SetTitle(const std::string&) override {}
    std::string GetTitle() override { return {}; }
    void SetOperation(const std::string& text) override { operations.push_back(text); }
    void SetDetail(const std::string&) override {}
    void EnableCancel(bool) override {}
    void SetCancelCaption(const std::string&) override {}
    bool IsCancelled() override { return cancelled; }
    void SetCancelled(bool value) override { cancelled = value; }
    void Reset() override {}
    void Finish() override {}
    void SetPercent(int) override {}
    int GetPosition() override { return 0; }
    void BeginStage(int, int) override {}
    void StageStep(int) override {}

    bool cancelled = false;
    std::vector<std::string> operations;
};

struct Record {
    std::uint32_t kind, frames, sector;
    std::vector<std::uint8_t> data;
};

struct ReadoutTest : ::testing::Test {
    // The options go in through the constructor because link, and the logger in it, are built from
    // them before a test body runs.
    explicit ReadoutTest(simlogger::SimLoggerOptions options = {}) : link(options) {}

    kvrtest::PipeLink link;
    std::uint32_t elapsed = 0;
    // Has to stay below link, since members are built in the order they are declared and this one
    // takes link.protocol. A wait does not sleep: it adds ms to elapsed and moves the logger's own
    // time by the same amount, so the two stay in step.
    CLoggingMemoryReadout readout {link.protocol, kSector,
                                   ReadoutClock {[this] { return elapsed; },
                                                 [this](int ms) {
                                                     elapsed += static_cast<std::uint32_t>(ms);
                                                     link.logger.AdvanceTime(ms);
                                                 }}};
    QTemporaryDir dir;
    std::string path = dir.filePath("logimage.001").toStdString();
    CLogImageWriter image;
    std::vector<std::uint8_t> logging = std::vector<std::uint8_t>(logging_block::kBytes, 0);
    RecordingProgress progress;

    void SetUp() override
    {
        ASSERT_TRUE(image.Create(path));
        // The fields differ in width: the normal words per frame take four bytes, the other three
        // fields two each. A copy of the wrong size would miss part of a field or touch its
        // neighbour.
        const std::uint32_t words = kFrameWords;
        std::memcpy(logging.data() + logging_block::kNormalWordsPerFrame, &words, 4);
        std::memcpy(logging.data() + logging_block::kFramesPerSector, &kFps, 2);
        const std::uint16_t fastestWords = kFrameWords;
        std::memcpy(logging.data() + logging_block::kFastestWordsPerFrame, &fastestWords, 2);
        std::memcpy(logging.data() + logging_block::kFastestFramesPerSector, &kFps, 2);
    }
    // A sector as the logger holds it: its number in the first header value.
    void GiveSector(std::uint32_t sector)
    {
        simlogger::Bytes bytes(kSector, 0);
        // The logger's side has the highest byte first: sector 203 is stored as 0, 0, 0, 203. The
        // rest of the 256-byte header stays zero.
        bytes[0] = static_cast<std::uint8_t>(sector >> 24);
        bytes[1] = static_cast<std::uint8_t>(sector >> 16);
        bytes[2] = static_cast<std::uint8_t>(sector >> 8);
        bytes[3] = static_cast<std::uint8_t>(sector);
        // From 256 on a byte equals its own offset modulo 256, so a test can tell from which
        // position a byte in a record came.
        for (std::uint32_t i = 256; i < kSector; ++i)
            bytes[i] = static_cast<std::uint8_t>(i);
        link.logger.SetLogSector(sector, bytes);
    }
    std::vector<Record> Records()
    {
        // Closing comes first so that the file is read complete. It also ends writing: a test that
        // goes on to another read-out calls Create again.
        image.Close();
        QFile file(QString::fromStdString(path));
        file.open(QIODevice::ReadOnly);
        const QByteArray all = file.readAll();
        std::vector<Record> records;
        // Steps by 1024 + 12 = 1036 bytes and stops when less than a whole record is left, so a
        // cut tail gives no record.
        for (qsizetype at = 0; at + qsizetype(kSector + 12) <= all.size(); at += kSector + 12) {
            Record r;
            std::memcpy(&r.kind, all.data() + at, 4);
            std::memcpy(&r.frames, all.data() + at + 4, 4);
            std::memcpy(&r.sector, all.data() + at + 8, 4);
            r.data.assign(all.begin() + at + 12, all.begin() + at + 12 + kSector);
            records.push_back(std::move(r));
        }
        return records;
    }
    std::uint16_t RequestWord()
    {
        const auto& control = link.logger.Area(MemoryArea::Control);
        return static_cast<std::uint16_t>((control[LoggingControl::RequestOffset] << 8) |
                                          control[LoggingControl::RequestOffset + 1]);
    }
    int PauseRequestsSent() const
    {
        int count = 0;
        // Matches the command, area and offset but not the value, so a withdrawal written to the
        // request word counts as well as a request.
        for (const auto& r : link.logger.Requests())
            count += r.command == 3 && r.area == MemoryArea::Control && r.offset == LoggingControl::RequestOffset;
        return count;
    }
};

struct NeverPausingReadoutTest : ReadoutTest {
    NeverPausingReadoutTest() : ReadoutTest(simlogger::SimLoggerOptions {.neverPauses = true}) {}
};

std::uint32_t HeaderValue(const Record& r)
{
    std::uint32_t v = 0;
    std::memcpy(&v, r.data.data(), 4);
    return v;
}

} // namespace

TEST_F(ReadoutTest, NormalRingNewestFirstFromTheWrappedStart)
{
    LogStatus status;
    // A ring gives its first sector, its length, the full sectors to read, the newest sector and
    // the frames in that one. Here sector 10 is empty, so reading steps back from it and wraps to
    // 10 + 5 - 1 = 14, then goes on to 13.
    status.normal = {10, 5, 2, 10, 0}; // newest sector 10 = first, nothing in it yet
    for (std::uint32_t s = 10; s < 15; ++s)
        GiveSector(s);
    std::uint32_t total = 0, records = 0;
    RetrieveStats stats;
    readout.RetrieveNormal(logging.data(), status, image, total, records, &stats, progress);
    const auto got = Records();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].sector, 14u);
    EXPECT_EQ(got[1].sector, 13u);
    for (const Record& r : got) {
        EXPECT_EQ(r.kind, 0u);
        EXPECT_EQ(r.frames, kFps);
        // The header's 32-bit values come in PC order.
        EXPECT_EQ(HeaderValue(r), r.sector);
        // Only the complete frames are read; the rest is marked undelivered.
        const std::uint32_t used = 256 + kFps * kFrameWords * 2;
        // The bytes of a sample word are swapped on the way in: used is 304, and byte 303 holds
        // what the logger had at 302, which is 302 - 256 = 46. The fill starts right after it, at
        // 304.
        EXPECT_EQ(r.data[used - 1], static_cast<std::uint8_t>((used - 1) ^ 1));
        EXPECT_EQ(r.data[used], 0x5A);
        EXPECT_EQ(r.data[kSector - 1], 0x5A);
    }
    EXPECT_EQ(total, 2u * kFps);
    EXPECT_EQ(records, 2u);
    // Read within 500 ms: every rate is the bytes read twice over.
    EXPECT_EQ(stats.minimum, "192.0 bytes/sec");
    EXPECT_EQ(stats.maximum, "192.0 bytes/sec");
    EXPECT_EQ(stats.average, "192.0 bytes/sec");
    EXPECT_EQ(progress.operations.back(), "Normal logged data retrieved");
}

TEST_F(ReadoutTest, PartialNewestSectorIsCountedAndReadFirst)
{
    LogStatus status;
    // The full count of 1 leaves out the partial newest sector: sector 4 comes with its 2 frames,
    // then full sector 3 with 3, which makes 5 frames in total.
    status.normal = {0, 8, 1, 4, 2}; // two frames in sector 4
    for (std::uint32_t s = 0; s < 8; ++s)
        GiveSector(s);
    std::uint32_t total = 0, records = 0;
    readout.RetrieveNormal(logging.data(), status, image, total, records, nullptr, progress);
    const auto got = Records();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].sector, 4u);
    EXPECT_EQ(got[0].frames, 2u);
    EXPECT_EQ(got[1].sector, 3u);
    EXPECT_EQ(got[1].frames, kFps);
    EXPECT_EQ(total, 2u + kFps);
}

TEST_F(ReadoutTest, OnlyTheLastFastestLapWithALapIsRead)
{
    LogStatus status;
    // By their markers both rings hold a lap, and the later index wins. Ring 1 has nothing in its
    // newest sector 200, so the one read is 200 + 4 - 1 = 203.
    status.fastest[0] = {100, 4, 1, 101, 0};
    status.lapMarker[0] = 5;
    // An empty newest sector at the ring's first: the read starts at its last.
    status.fastest[1] = {200, 4, 1, 200, 0};
    status.lapMarker[1] = 7;
    for (std::uint32_t s : {100u, 101u, 203u})
        GiveSector(s);
    std::uint32_t total = 0, records = 0;
    readout.RetrieveFastestLap(logging.data(), status, image, total, records, progress);
    const auto got = Records();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, 1u);
    EXPECT_EQ(got[0].sector, 203u);
    EXPECT_EQ(total, kFps);

    // A marker of -1 or 0 holds no lap.
    for (const std::int32_t marker : {-1, 0}) {
        // With no lap in ring 1 the choice falls back to ring 0, whose newest sector 101 is empty,
        // so 100 is read. The image is created anew because Records closed it.
        status.lapMarker[1] = marker;
        ASSERT_TRUE(image.Create(path));
        readout.RetrieveFastestLap(logging.data(), status, image, total, records, progress);
        const auto first = Records();
        ASSERT_EQ(first.size(), 1u) << marker;
        EXPECT_EQ(first[0].sector, 100u) << marker;
    }
}

// The plan an image is judged by is the records the read-outs write: the
// same sectors in the same order, each with the frames asked for it.
TEST_F(ReadoutTest, TheReadPlanIsTheRecordsTheReadOutsWrite)
{
    for (std::uint32_t s = 0; s < 16; ++s)
        GiveSector(s);
    for (std::uint32_t s = 200; s < 204; ++s)
        GiveSector(s);
    // In the case wrapping below the first, sector 1 is empty and the five full ones follow as 0,
    // 5, 4, 3, 2. In the one with the newest full, sector 5 is read with its 3 frames ahead of 4,
    // 3 and 2.
    const struct {
        const char* name;
        LogRing normal;
        LogRing fastest;
        std::int32_t lap;
    } cases[] = {
        {"newest empty at the ring's first", {10, 5, 2, 10, 0}, {}, 0},
        {"partial newest", {0, 8, 1, 4, 2}, {}, 0},
        {"newest full", {0, 8, 3, 5, kFps}, {}, 0},
        {"wrapping below the first", {0, 6, 5, 1, 0}, {}, 0},
        {"with a fastest lap", {0, 8, 2, 3, 0}, {200, 4, 2, 201, 1}, 7},
        {"a fastest lap only", {}, {200, 4, 3, 200, 0}, 7},
        {"nothing logged", {}, {}, 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(image.Create(path));
        LogStatus status;
        status.normal = c.normal;
        status.fastest[1] = c.fastest;
        status.lapMarker[1] = c.lap;
        std::uint32_t normalTotal = 0, fastestTotal = 0, records = 0;
        // The normal ring goes before the fastest lap because the plan gives its sectors in that
        // order, and the comparison below goes record by record.
        readout.RetrieveNormal(logging.data(), status, image, normalTotal, records, nullptr, progress);
        readout.RetrieveFastestLap(logging.data(), status, image, fastestTotal, records, progress);
        const auto got = Records();
        CSectorReadPlan plan(logging.data(), status, kSector);
        EXPECT_TRUE(plan.Fits()) << c.name;
        EXPECT_EQ(plan.Count(), got.size()) << c.name;
        for (const Record& r : got) {
            SectorRead planned;
            ASSERT_TRUE(plan.Next(planned)) << c.name;
            EXPECT_EQ(planned.kind, r.kind) << c.name;
            EXPECT_EQ(planned.sector, r.sector) << c.name;
            EXPECT_EQ(planned.frames, r.frames) << c.name;
            EXPECT_EQ(planned.frameBytes, kFrameWords * 2) << c.name;
        }
        SectorRead past;
        EXPECT_FALSE(plan.Next(past)) << c.name;
    }
}

TEST_F(ReadoutTest, RefusedSectorBecomesAnEmptyRecord)
{
    GiveSector(3);
    // The select is one memory request, the read the next.
    link.logger.ScheduleFault(1, {simlogger::Fault::Status, 0x86});
    std::uint32_t records = 0;
    EXPECT_EQ(readout.WriteSectorBuffer(0, 3, kFps, kFrameWords * 2, records, image), 0u);
    const auto got = Records();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].frames, 0u);
    EXPECT_EQ(got[0].sector, 3u);
    EXPECT_EQ(std::vector<std::uint8_t>(got[0].data.begin(), got[0].data.begin() + 256), std::vector<std::uint8_t>(256, 0));
    EXPECT_EQ(std::vector<std::uint8_t>(got[0].data.begin() + 256, got[0].data.end()),
              std::vector<std::uint8_t>(kSector - 256, 0x5A));
}

// A link that goes quiet during the walk resends on its own; the window says
// so at each resend, whether the read then recovers or runs out of sends, and
// stops being told once the walk is over.
TEST_F(ReadoutTest, ResendsOfAQuietLinkAreShownWhileTheRingIsRead)
{
    const std::vector<std::string> resends = {"No reply from the KVR, trying again (2 of 3)",
                                              "No reply from the KVR, trying again (3 of 3)"};
    LogStatus status;
    status.normal = {10, 5, 2, 10, 0};
    for (std::uint32_t s = 10; s < 15; ++s)
        GiveSector(s);
    std::uint32_t total = 0, records = 0;
    const auto shownResends = [&] {
        std::vector<std::string> shown;
        for (const std::string& text : progress.operations)
            if (text.rfind("No reply", 0) == 0)
                shown.push_back(text);
        return shown;
    };

    // One reply lost: one resend, and the read goes on to the end.
    link.logger.ScheduleFault(2, {simlogger::Fault::Drop});
    readout.RetrieveNormal(logging.data(), status, image, total, records, nullptr, progress);
    EXPECT_EQ(records, 2u);
    EXPECT_EQ(shownResends(), std::vector<std::string>(resends.begin(), resends.begin() + 1));
    EXPECT_EQ(progress.operations.back(), "Normal logged data retrieved");

    // Every reply lost: each resend is shown until the link gives up.
    progress.operations.clear();
    // Three sends are made and the second and third are announced, so two texts are expected
    // before the exception ends the read.
    link.logger.SetDropMemoryReplies(true);
    try {
        readout.RetrieveNormal(logging.data(), status, image, total, records, nullptr, progress);
        FAIL() << "the read went on without replies";
    } catch (const CGatewayCommsException& e) {
        EXPECT_EQ(e.Code(), 20) << e.Text();
    }
    EXPECT_EQ(shownResends(), resends);
    link.logger.SetDropMemoryReplies(false);

    // A link gone silent, as one taken down: not even the flush before a
    // resend is answered, and each of its waits is shown.
    progress.operations.clear();
    link.logger.SetSilent(true);
    EXPECT_THROW(readout.RetrieveNormal(logging.data(), status, image, total, records, nullptr, progress),
                 CGatewayCommsException);
    std::vector<std::string> shown = shownResends();
    // With the flush unanswered too, the same notice can come several times in a row. std::unique
    // drops only neighbouring repeats, so notices in the wrong order would still fail the
    // comparison.
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    EXPECT_EQ(shown, resends);
    link.logger.SetSilent(false);
    // The walk before this ended in an exception, so the check below also shows that leaving it by
    // a throw stops the notices.
    link.logger.SetDropMemoryReplies(true);

    // Outside the walk nothing tells the read-out's window.
    progress.operations.clear();
    std::uint8_t byte = 0;
    EXPECT_THROW(link.protocol.Read(&byte, 1, MemoryArea::Control, 0), CGatewayCommsException);
    EXPECT_TRUE(progress.operations.empty());
    link.logger.SetDropMemoryReplies(false);
}

TEST_F(ReadoutTest, PauseRequestAndCancel)
{
    EXPECT_TRUE(readout.PauseLogging(progress));
    EXPECT_EQ(RequestWord(), LoggingControl::PauseRequest);
    EXPECT_EQ(PauseRequestsSent(), 1);

    // Cancelled before the logger pauses: the request is withdrawn.
    simlogger::SimLoggerOptions options;
    options.neverPauses = true;
    progress.cancelled = true;
    // The option is handed over when a link is built, so this case uses a link of its own beside
    // the fixture's, with a read-out whose waits advance that link's logger.
    kvrtest::PipeLink slow(options);
    CLoggingMemoryReadout other(slow.protocol, kSector, {[] { return 0u; }, [&](int ms) { slow.logger.AdvanceTime(ms); }});
    EXPECT_FALSE(other.PauseLogging(progress));
    const auto& control = slow.logger.Area(MemoryArea::Control);
    EXPECT_EQ(control[LoggingControl::RequestOffset] | control[LoggingControl::RequestOffset + 1], 0);
}

TEST_F(ReadoutTest, ThirtiethGatewayErrorEndsThePause)
{
    // The 200 faults outlast the budget of 30, so it is the error count that ends the pause and
    // not a link that recovers. One request is sent for each error counted.
    for (int i = 0; i < 200; ++i)
        link.logger.ScheduleFault(i, {simlogger::Fault::Status, 32});
    EXPECT_FALSE(readout.PauseLogging(progress));
    EXPECT_EQ(PauseRequestsSent(), CLoggingMemoryReadout::kGatewayErrorBudget);
}

TEST_F(NeverPausingReadoutTest, GivesUpAfterTheAttemptLimit)
{
    EXPECT_FALSE(readout.PauseLogging(progress));
    EXPECT_EQ(PauseRequestsSent(), CLoggingMemoryReadout::kPauseAttempts + 1);
    // When the attempts run out the request is taken back, so the logger is not left with a pause
    // still asked of it.
    EXPECT_EQ(RequestWord(), LoggingControl::NoRequest);
    // 100 waits of 100 ms per attempt on the injected clock.
    EXPECT_EQ(elapsed, 6u * 100u * 100u);
}

TEST(ReadoutHelpers, RoundingAndBurstCounts)
{
    EXPECT_EQ(RoundUpToMultiple(305, 2), 306u);
    EXPECT_EQ(RoundUpToMultiple(304, 2), 304u);
    RecordingProgress progress;
    LogStatus status;
    status.burst[1].framesLogged = 5;
    // The negative count shows that it is not taken off the total, which stays at 5. The two later
    // calls, each with a 0 among its arguments, add neither frames nor a progress text.
    status.burst[0].framesLogged = -3;
    std::uint32_t total = 0;
    CLoggingMemoryReadout::RetrieveBurst(2, status, 1, total, progress);
    EXPECT_EQ(total, 5u);
    CLoggingMemoryReadout::RetrieveBurst(2, status, 0, total, progress);
    CLoggingMemoryReadout::RetrieveBurst(0, status, 1, total, progress);
    EXPECT_EQ(total, 5u);
    EXPECT_EQ(progress.operations, std::vector<std::string>({"Retrieving logged data (Burst 2 logging)"}));
}

TEST_F(ReadoutTest, RingsThatDoNotFitTheLoggingMemoryAreRefusedBeforeAnyRead)
{
    const std::uint32_t memorySectors =
        static_cast<std::uint32_t>(CLoggingMemoryReadout::kMaxLoggingMemoryBytes / kSector);
    // The ring from 10 with length 4 ends at 13, so a newest sector of 14 is outside. Four full
    // sectors and a partial newest one need 5 places in a ring of 4. With all ones, a 32-bit sum
    // of first and length would wrap to the small number 0xFFFE, so this case guards the check
    // against overflow.
    const struct {
        const char* name;
        LogRing ring;
        bool fits;
    } cases[] = {
        {"empty status", {0, 0, 0, 0, 0}, true},
        {"whole memory", {0, memorySectors, 1, 0, 0}, true},
        {"ring past the memory", {1, memorySectors, 1, 1, 0}, false},
        {"no ring", {0, 0, 1, 0, 0}, false},
        {"newest below the first", {10, 4, 1, 9, 0}, false},
        {"newest past the ring", {10, 4, 1, 14, 0}, false},
        {"more to read than the ring", {0, 4, 4, 2, 1}, false},
        {"more frames than a sector", {0, 4, 1, 2, kFps + 1}, false},
        {"all ones", {0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF}, false},
    };
    for (const auto& c : cases) {
        for (const bool fastest : {false, true}) {
            LogStatus status;
            if (fastest) {
                status.fastest[0] = c.ring;
                status.lapMarker[0] = 3;
            } else {
                status.normal = c.ring;
            }
            EXPECT_EQ(readout.StatusFits(logging.data(), status), c.fits) << c.name << " fastest " << fastest;
            if (c.fits)
                continue;
            // Cleared here so that an empty list afterwards proves the refusal came before any
            // request went out.
            link.logger.ClearRequests();
            std::uint32_t total = 0, records = 0;
            try {
                if (fastest)
                    readout.RetrieveFastestLap(logging.data(), status, image, total, records, progress);
                else
                    readout.RetrieveNormal(logging.data(), status, image, total, records, nullptr, progress);
                ADD_FAILURE() << c.name << " was read";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message().toStdString(), "The logger's log status is not valid.") << c.name;
            }
            EXPECT_TRUE(link.logger.Requests().empty()) << c.name;
            EXPECT_EQ(records, 0u) << c.name;
        }
    }
    // A lap marker of 0 or -1 leaves its ring unread, whatever it holds.
    LogStatus unused;
    unused.fastest[1] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    unused.lapMarker[1] = -1;
    EXPECT_TRUE(readout.StatusFits(logging.data(), unused));
}
