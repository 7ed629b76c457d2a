#include "workflow/config_sender.h"
#include "logging/kvr_logging_retrieve.h"

#include "comms/command_words.h"
#include "comms/comms_messages.h"
#include "comms/commsexception.h"
#include "details/detail_confirm_options.h"
#include "details/details_blocks.h"
#include "details/event_details.h"
#include "details/logged_data_filer.h"
#include "config/document/config_image.h"
#include "config/file/device_config_filer.h"
#include "foundation/crc.h"
#include "foundation/named_directories.h"
#include "logging/logged_data_format.h"
#include "logging/logging_rates.h"
#include "platform/file_claims.h"
#include "tests/logging/failing_writes.h"
#include "tests/logging/logged_data_logger.h"
#include "tests/logging/scripted_details.h"
#include "tests/simlogger/sim_logged_config.h"
#include "tests/support/forked_child.h"
#include "tests/support/golden_files.h"
#include "tests/support/scoped_named_directories.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"
#include "tests/workflow/transfer_test_support.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iostream>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

using namespace transfertest;
namespace ci = config_image;
namespace rr = retrieve_result;

using loggedtest::kChannels;

template <class T>
T GetAt(const QByteArray& bytes, qsizetype at)
{
    T value {};
    std::memcpy(&value, bytes.constData() + at, sizeof value);
    return value;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The event's short comment as the file's header holds it.
std::string HeaderShortComment(const QByteArray& file)
{
    constexpr qsizetype kAt = ld_format::kHeaderPosition + 1508;
    if (file.size() < kAt + 64)
        return "<no header>";
    const char* text = file.constData() + kAt;
    return std::string(text, strnlen(text, 64));
}

// The event's long comment as the file's event block holds it.
std::string EventBlockLongComment(const QByteArray& file)
{
    // The pointer to the event block.
    constexpr qsizetype kDetailsOffsetAt = 36;
    if (file.size() < kDetailsOffsetAt + 4)
        return "<no header>";
    const qsizetype block = GetAt<std::int32_t>(file, kDetailsOffsetAt);
    if (block <= 0 || file.size() < block + 128 + 1024)
        return "<no event block>";
    const char* text = file.constData() + block + 128;
    return std::string(text, strnlen(text, 1024));
}

// Quiet mode of the error reporter as the program has it: while on, the
// texts are collected, line breaks made blanks, instead of shown.
struct QuietReporter {
    static bool& On()
    {
        static bool on = false;
        return on;
    }
    static QStringList& Messages()
    {
        static QStringList messages;
        return messages;
    }
    static void Add(const QString& text)
    {
        QString line = text;
        Messages().append(line.replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }
    static void Install()
    {
        CommsErrorReporter reporter;
        reporter.ShowErrorMessage = [](const QString& text, const QString& caption, unsigned flags) {
            if (!On())
                return ShowMessageBox(text, caption, flags);
            Add(text);
            return IDOK;
        };
        reporter.IsQuietErrors = [] { return On(); };
        reporter.AddQuietMessage = &Add;
        SetCommsErrorReporter(reporter);
    }
};

// A progress that tells what it is asked to show, and is stopped on demand.
class WatchingProgress final : public IProgress {
public:
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void SetTitle(const std::string&) override {}
    std::string GetTitle() override { return {}; }
    void SetOperation(const std::string& text) override
    {
        if (onOperation)
            onOperation(text);
    }
    void SetDetail(const std::string& text) override { details.push_back(text); }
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

    std::function<void(const std::string&)> onOperation;
    std::vector<std::string> details;
    bool cancelled = false;
};

// The logger holds a configuration with three channels logged at 100 per
// second, made for it; its logging status and sectors are set per case.
struct RetrieveTest : ::testing::Test {
    explicit RetrieveTest(simlogger::SimLoggerOptions loggerOptions = {}) : logger(loggerOptions)
    {
        folders.Set(LoggingImagesDir, dir.filePath("images").toStdString());
        folders.Set(LoggedDataFilesDir, dir.filePath("data").toStdString());
        QDir(dir.path()).mkpath("images");
        SetTelemetryMetadataPathSource([] { return std::string(); });
        previousPause = SetConfigTransferPause([this](int ms) { logger.AdvanceTime(ms); });
        shell.connect = [this] {
            ++connects;
            return std::make_unique<CDashComms>(PipeTransport(logger), kDashCommsRememberIdentity, nullptr,
                                                std::set<eHALT_REASON> {});
        };
        shell.isPasswordSet = [](int, const std::uint8_t*) { return false; };
        shell.checkPassword = [](int, const std::uint8_t*, CDeviceComms&) { return true; };
        shell.retrieveOptions = [this] { return options; };
        QuietReporter::Install();
        shell.beginQuiet = [] { QuietReporter::On() = true; };
        shell.quietMessages = [] { return QuietReporter::Messages(); };
        shell.endQuiet = [] {
            QuietReporter::On() = false;
            QuietReporter::Messages().clear();
        };
        shell.clock = {[this] { return elapsed; },
                       [this](int ms) {
                           elapsed += static_cast<std::uint32_t>(ms);
                           logger.AdvanceTime(ms);
                       }};
        StoreConfiguration(logger.Options().serial);
    }
    ~RetrieveTest() override
    {
        SetConfigTransferPause(previousPause);
        SetCommsErrorReporter({});
        QuietReporter::On() = false;
        QuietReporter::Messages().clear();
    }

    void StoreConfiguration(std::uint32_t serial)
    {
        KvrDocument source;
        const loggedtest::LoggingLayout layout = loggedtest::StoreLoggingConfiguration(logger, source, serial);
        words = layout.words;
        framesPerSector = layout.framesPerSector;
    }
    void SetStatus(std::uint32_t sectors, std::uint32_t full, std::uint32_t newest)
    {
        loggedtest::SetLogStatus(logger, sectors, full, newest);
    }
    void GiveSector(std::uint32_t sector, std::uint8_t seed) { loggedtest::GiveLogSector(logger, sector, seed); }
    std::uint16_t ControlWord(std::uint32_t offset)
    {
        const Bytes& control = logger.Area(MemoryArea::Control);
        return control.size() < offset + 2
            ? 0
            : static_cast<std::uint16_t>((control[offset] << 8) | control[offset + 1]);
    }
    QStringList DataFiles() const { return QDir(dir.filePath("data")).entryList({"*.ld"}, QDir::Files); }
    // The logger has done what it was asked on its own time, before new
    // data is logged.
    void LetTheLoggerCatchUp() { logger.AdvanceTime(logger.Options().clearMs); }
    void ClearControlWords() { logger.Area(MemoryArea::Control).assign(logger.Area(MemoryArea::Control).size(), 0); }
    // A logger with two full sectors of logged data.
    void GiveLoggedData()
    {
        SetStatus(4, 2, 2);
        GiveSector(0, 1);
        GiveSector(1, 2);
    }
    // Retrieves that data and leaves it in the logger, giving the size of a
    // whole image of it; later retrievals clear.
    void RetrieveOnceKeepingTheData(std::int64_t& imageBytes)
    {
        GiveLoggedData();
        options = retrieve_options::NeverClear << retrieve_options::ChoiceShift;
        CKvrLoggingRetrieve first(1, shell);
        first.Run(nullptr, 0);
        ASSERT_EQ(first.GetResult(), rr::Completed) << first.GetMessage();
        imageBytes = QFileInfo(QString::fromStdString(first.GetImageFileName())).size();
        options = retrieve_options::AlwaysClear << retrieve_options::ChoiceShift;
    }
    // Reads of the logging memory among the memory requests the logger saw.
    std::vector<int> SectorReads() const
    {
        std::vector<int> reads;
        int memory = 0;
        for (const simlogger::RequestRecord& r : logger.Requests()) {
            if (r.command != 3 && r.command != 4)
                continue;
            if (r.command == 4 && r.area == LoggingArea::LoggingMemory)
                reads.push_back(memory);
            ++memory;
        }
        return reads;
    }

    // One of two copies that retrieve into one folder at once.
    void RetrieveAsOneCopyOfTwo();

    QuietChannelFiles quietFiles;
    loggedtest::ScopedConfirmOptions confirmOptions;
    loggedtest::ScriptedDetails details;
    QTemporaryDir dir;
    kvrtest::ScopedNamedDirectories folders;
    simlogger::SimLogger logger;
    kvrtest::ScriptedPrompts prompts;
    std::function<void(int)> previousPause;
    LoggingShell shell;
    int options = retrieve_options::AlwaysClear << retrieve_options::ChoiceShift;
    std::uint32_t elapsed = 0;
    int connects = 0;
    std::int32_t words = 0;
    std::uint16_t framesPerSector = 0;
};

struct NeverPausingRetrieveTest : RetrieveTest {
    NeverPausingRetrieveTest() : RetrieveTest(simlogger::SimLoggerOptions {.neverPauses = true}) {}
};

} // namespace

TEST(LoggingRetrieveTitle, SubjectFollowsTheWhatFlags)
{
    const struct {
        int what;
        const char* title;
    } cases[] = {{1, "Get Logged Data"}, {3, "Get Logged Data"}, {5, "Get Logged Data"}, {7, "Get Logged Data"},
                 {0, "Get Logged Data"}, {2, "Get Engine Log"},  {4, "Get Tell-tales"},  {6, "Get Statistics"}};
    for (const auto& c : cases)
        EXPECT_EQ(CKvrLoggingRetrieve(c.what, {}).GetTitle("Get"), c.title) << c.what;
}

// The simulated logger served with logged data holds the configuration the
// data was logged with, so that a first Get Logged Data retrieves it.
TEST_F(RetrieveTest, TheServedLoggersLoggedDataComesWithItsConfiguration)
{
    std::vector<std::uint8_t>& area = logger.Area(MemoryArea::Configuration);
    std::fill(area.begin(), area.end(), 0);
    simlogger::HoldLoggingConfiguration(logger);
    logger.GiveLoggedSectors(4);
    CKvrLoggingRetrieve retrieve(1, shell);
    retrieve.Run(nullptr, 0);
    ASSERT_EQ(retrieve.GetResult(), rr::Completed) << retrieve.GetMessage();
    ASSERT_EQ(DataFiles().size(), 1);
    EXPECT_GT(QFileInfo(QString::fromStdString(retrieve.GetLoggedDataFileName())).size(),
              4 * static_cast<qint64>(loggedtest::kSector) / 4);

    // A configuration sent to it meanwhile is the one it keeps.
    const std::vector<std::uint8_t> sent = area;
    area[100] ^= 0x5A;
    const std::vector<std::uint8_t> changed = area;
    simlogger::HoldLoggingConfiguration(logger);
    EXPECT_TRUE(area == changed);
    EXPECT_FALSE(area == sent);
}

// A logger without a configuration, or with one of another version, is told
// apart from one whose firmware is too old for the program.
TEST_F(RetrieveTest, AConfigurationThatDoesNotFitSaysWhatIsWrong)
{
    const struct {
        const char* what;
        std::uint8_t fill;
        int version10; // stored as the image's version word, or -1
        QString text;
    } cases[] = {
        {"never written", 0x00, -1,
         QStringLiteral("The device contains no configuration.\nYou should send a configuration to the device first.")},
        {"erased", 0xFF, -1,
         QStringLiteral("The device contains no configuration.\nYou should send a configuration to the device first.")},
        {"older", 0x00, 160,
         QStringLiteral("The device contains a configuration of version 16.0, and this program makes version 17.0.\n"
                        "You should send a configuration to the device; when it refuses one, update the device "
                        "firmware.")},
    };
    for (const auto& c : cases) {
        GiveLoggedData();
        std::vector<std::uint8_t>& area = logger.Area(MemoryArea::Configuration);
        std::fill(area.begin(), area.end(), c.fill);
        if (c.version10 >= 0) {
            // Kept as a send leaves it, each byte pair swapped.
            area[5] = static_cast<std::uint8_t>(c.version10 & 0xFF);
            area[4] = static_cast<std::uint8_t>(c.version10 >> 8);
        }
        const std::size_t before = prompts.Asked().size();
        prompts.Then(IDOK);
        CKvrLoggingRetrieve retrieve(1, shell);
        retrieve.Run(nullptr, 0);
        EXPECT_EQ(retrieve.GetResult(), rr::ConfigVersion) << c.what;
        ASSERT_EQ(prompts.Asked().size(), before + 1) << c.what;
        EXPECT_EQ(prompts.Last().Text, c.text) << c.what;
        EXPECT_TRUE(DataFiles().isEmpty()) << c.what;
    }
}

TEST_F(RetrieveTest, EmptyLoggerAcknowledgesAndWritesNoLoggedDataFile)
{
    SetStatus(8, 0, 0);
    prompts.Then(IDOK);
    CKvrLoggingRetrieve retrieve(7, shell);
    retrieve.Run(nullptr, 0);

    EXPECT_EQ(retrieve.GetResult(), rr::NothingToRetrieve);
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("There is no logged data to retrieve."));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Get Logged Data"));
    EXPECT_EQ(ControlWord(LoggingControl::AcknowledgeOffset), LoggingControl::RetrievalAcknowledge);
    EXPECT_EQ(ControlWord(LoggingControl::ClearLoggedDataOffset), 0);
    EXPECT_TRUE(DataFiles().isEmpty());
    // The image holds header, configuration, customisations, calibration,
    // identification and the status, and nothing after them.
    const QByteArray image = ReadAll(QString::fromStdString(retrieve.GetImageFileName()));
    const auto stored = GetAt<std::uint32_t>(image, 20);
    const auto idLength = GetAt<std::int16_t>(image, 52 + stored + 408 + 2);
    EXPECT_EQ(image.size(), 52 + stored + 408 + 2 + 2 + idLength + 180);
    EXPECT_EQ(GetAt<std::uint32_t>(image, 8), 7u);
}

TEST_F(RetrieveTest, RetrievalConvertsClearsAndConvertsAgainFromTheImage)
{
    // Four sectors, sectors 0 and 1 full, logging in sector 2.
    SetStatus(4, 2, 2);
    GiveSector(0, 1);
    GiveSector(1, 2);
    CKvrLoggingRetrieve retrieve(1, shell);
    retrieve.Run(nullptr, 0);

    ASSERT_EQ(retrieve.GetResult(), rr::Completed) << retrieve.GetMessage();
    EXPECT_TRUE(prompts.Asked().empty());
    EXPECT_EQ(ControlWord(LoggingControl::AcknowledgeOffset), LoggingControl::RetrievalAcknowledge);
    LetTheLoggerCatchUp();
    EXPECT_EQ(logger.ClearsDone(LoggingControl::ClearLoggedDataOffset), 1);
    ASSERT_EQ(DataFiles().size(), 1);
    const QString first = QString::fromStdString(retrieve.GetLoggedDataFileName());
    const QByteArray retrieved = ReadAll(first);
    // Normal header: the logger's serial and the three channels.
    EXPECT_EQ(GetAt<std::uint32_t>(retrieved, 64 + 6), logger.Options().serial);
    EXPECT_EQ(GetAt<std::int16_t>(retrieved, 64 + 22), kChannels);
    // Each channel holds the samples of both sectors, 100 a frame.
    const auto descriptors = GetAt<std::uint32_t>(retrieved, 8);
    ASSERT_NE(descriptors, 0u);
    for (int i = 0; i < kChannels; ++i)
        EXPECT_EQ(GetAt<std::uint32_t>(retrieved, descriptors + 124 * i + 12), 2u * framesPerSector * static_cast<std::uint32_t>(LogRates[6])) << i;

    // The kept image converts to the same file, but for the conversion's date and time.
    const std::string again = dir.filePath("again.ld").toStdString();
    CKvrLoggingRetrieve convert(7, shell);
    convert.ConvertImageFile(retrieve.GetImageFileName(), again, nullptr);
    ASSERT_EQ(convert.GetResult(), rr::Completed);
    QByteArray converted = ReadAll(QString::fromStdString(again));
    ASSERT_EQ(converted.size(), retrieved.size());
    QByteArray expected = retrieved;
    expected.replace(64 + 30, 64, QByteArray(64, '\0'));
    converted.replace(64 + 30, 64, QByteArray(64, '\0'));
    EXPECT_TRUE(converted == expected);
}

// The image and the logged-data file of a retrieval stay byte for byte what
// they were when the golden digests were made (see tests/support/golden_files.h).
TEST_F(RetrieveTest, RetrievedFilesKeepTheirBytes)
{
    GiveLoggedData();
    CKvrLoggingRetrieve retrieve(7, shell);
    retrieve.Run(nullptr, 0);
    ASSERT_EQ(retrieve.GetResult(), rr::Completed) << retrieve.GetMessage();
    QByteArray ld = ReadAll(QString::fromStdString(retrieve.GetLoggedDataFileName()));
    ASSERT_GT(ld.size(), 64 + 94);
    // The date and time of the conversion are the day's.
    ld.replace(64 + 30, 64, QByteArray(64, '\0'));
    const QString golden = QStringLiteral("tests/logging/golden");
    kvrtest::ExpectGoldenDigest(golden, "retrieval.logimage.sha256",
                                ReadAll(QString::fromStdString(retrieve.GetImageFileName())).toStdString());
    kvrtest::ExpectGoldenDigest(golden, "retrieval.ld.sha256", ld.toStdString());
}

TEST_F(RetrieveTest, ClearChoicesDecideWhetherTheMemoryIsCleared)
{
    const struct {
        const char* name;
        int choice;
        int answer; // to the clear question; 0 when none is asked
        int clears;
    } cases[] = {{"never", retrieve_options::NeverClear, 0, 0},
                 {"ask, no", retrieve_options::AskToClear, IDNO, 0},
                 {"ask, yes", retrieve_options::AskToClear, IDYES, 1}};
    for (const auto& c : cases) {
        logger.Area(MemoryArea::Control).assign(logger.Area(MemoryArea::Control).size(), 0);
        SetStatus(4, 1, 1);
        GiveSector(0, 3);
        const int before = logger.ClearsDone(LoggingControl::ClearLoggedDataOffset);
        options = c.choice << retrieve_options::ChoiceShift;
        if (c.answer != 0)
            prompts.Then(c.answer);
        CKvrLoggingRetrieve retrieve(1, shell);
        retrieve.Run(nullptr, 0);
        EXPECT_EQ(retrieve.GetResult(), rr::Completed) << c.name;
        LetTheLoggerCatchUp();
        EXPECT_EQ(logger.ClearsDone(LoggingControl::ClearLoggedDataOffset) - before, c.clears) << c.name;
        if (c.answer != 0) {
            EXPECT_EQ(prompts.Last().Text,
                      QStringLiteral("The logged data has been retrieved.\nDo you want to clear the logging memory ?"));
        }
    }
}

TEST_F(RetrieveTest, ConfigurationOfAnotherLoggerIsRefused)
{
    StoreConfiguration(logger.Options().serial + 1);
    SetStatus(4, 1, 1);
    prompts.Then(IDOK);
    CKvrLoggingRetrieve retrieve(1, shell);
    retrieve.Run(nullptr, 0);
    EXPECT_EQ(retrieve.GetResult(), rr::CommsOrConfig);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The configuration read from the device is not valid.\nYou should "
                                                  "send a valid configuration to the device."));
    EXPECT_TRUE(DataFiles().isEmpty());
}

TEST_F(NeverPausingRetrieveTest, BusyLoggerEndsRetrievalAndEraseWithTheirMessages)
{
    SetStatus(4, 1, 1);
    prompts.Then(IDOK).Then(IDOK);
    CKvrLoggingRetrieve retrieve(1, shell);
    retrieve.Run(nullptr, 0);
    EXPECT_EQ(retrieve.GetResult(), rr::CommsOrConfig);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Logging memory is busy, unable to pause logging."));

    CKvrLoggingRetrieve erase(7, shell);
    erase.EraseLoggingMemory(nullptr);
    EXPECT_EQ(erase.GetResult(), rr::CommsOrConfig);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Logging memory is busy.\nTry again in 20 seconds."));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Erase Logged Data"));
    EXPECT_EQ(ControlWord(LoggingControl::ClearLoggedDataOffset), 0);
}

TEST_F(RetrieveTest, EraseClearsWithoutRetrieving)
{
    SetStatus(4, 1, 1);
    CKvrLoggingRetrieve erase(7, shell);
    erase.EraseLoggingMemory(nullptr);
    EXPECT_EQ(erase.GetResult(), rr::Completed);
    LetTheLoggerCatchUp();
    EXPECT_EQ(logger.ClearsDone(LoggingControl::ClearLoggedDataOffset), 1);
    EXPECT_EQ(ControlWord(LoggingControl::AcknowledgeOffset), 0);
    EXPECT_TRUE(DataFiles().isEmpty());
}

// The two extra Get Logged Data modes make no channel data files: the file
// gets its other sections and no channels, and the logger is still acknowledged.
TEST_F(RetrieveTest, ModesWithoutChannelFilesWriteNoChannels)
{
    for (const int mode : {1, 2}) {
        LetTheLoggerCatchUp();
        SetStatus(4, 1, 1);
        GiveSector(0, 4);
        CKvrLoggingRetrieve retrieve(1, shell);
        retrieve.Run(nullptr, mode);
        ASSERT_EQ(retrieve.GetResult(), rr::Completed) << mode;
        EXPECT_EQ(retrieve.GetMode(), 0);
        const QByteArray file = ReadAll(QString::fromStdString(retrieve.GetLoggedDataFileName()));
        ASSERT_FALSE(file.isEmpty()) << mode;
        EXPECT_EQ(GetAt<std::uint32_t>(file, 8), 0u) << "no descriptors";
        EXPECT_EQ(GetAt<std::uint32_t>(file, 12), 0u) << "no channel data";
        EXPECT_EQ(GetAt<std::int16_t>(file, 64 + 22), 0) << "no channels in the header";
        EXPECT_EQ(ControlWord(LoggingControl::AcknowledgeOffset), LoggingControl::RetrievalAcknowledge);
    }
}

TEST_F(RetrieveTest, CommsErrorInTheReadOutConvertsThePartialImageAndKeepsTheData)
{
    // A first retrieval that keeps the data shows where the sector reads fall.
    GiveLoggedData();
    options = retrieve_options::NeverClear << retrieve_options::ChoiceShift;
    logger.ClearRequests();
    CKvrLoggingRetrieve first(1, shell);
    first.Run(nullptr, 0);
    ASSERT_EQ(first.GetResult(), rr::Completed);
    const std::vector<int> reads = SectorReads();
    ASSERT_GE(reads.size(), 2u);
    ClearControlWords();

    options = retrieve_options::AlwaysClear << retrieve_options::ChoiceShift;
    // In the second of the two sectors.
    logger.ScheduleFault(reads[reads.size() * 3 / 4], {simlogger::Fault::Status, 67});
    prompts.Then(IDOK);
    std::vector<std::uint8_t> event(4096, 0);
    std::memcpy(event.data(), "Club Race", 9);
    std::memcpy(event.data() + offsetof(EVENT_DETAILS, ShortComment), "Dry", 3);
    details.ChosenEvent = event;
    std::vector<std::string> operations;
    WatchingProgress progress;
    progress.onOperation = [&](const std::string& text) { operations.push_back(text); };
    CKvrLoggingRetrieve retrieve(1, shell);
    retrieve.Run(&progress, 0);
    EXPECT_EQ(retrieve.GetResult(), rr::NotAllRetrieved);
    ASSERT_FALSE(details.LogPartials.empty());
    EXPECT_TRUE(details.LogPartials.back()) << "the details window names the partial file";
    // Nothing calls a part of the data retrieved: not the progress line, not
    // the file's name, not its details.
    EXPECT_EQ(std::count(operations.begin(), operations.end(), "Logging data retrieved"), 0);
    EXPECT_EQ(std::count(operations.begin(), operations.end(), "Logging data incomplete"), 1);
    EXPECT_NE(retrieve.GetLoggedDataFileName().find("-partial.ld"), std::string::npos)
        << retrieve.GetLoggedDataFileName();
    const QByteArray partialFile = ReadAll(QString::fromStdString(retrieve.GetLoggedDataFileName()));
    EXPECT_EQ(HeaderShortComment(partialFile), "Dry") << "the user's comment is kept as written";
    EXPECT_TRUE(partialFile.contains("Partial retrieval: not all logged data was read"));
    ASSERT_EQ(prompts.Asked().size(), 1u) << "one message for the failure";
    // The message says why the read-out ended.
    EXPECT_EQ(prompts.Last().Text.toStdString(), "Not all data was retrieved.\n"
                                                 "Error reading from device. Memory operation failed Invalid memory base\n"
                                                 "The logging memory has not been cleared.");
    EXPECT_EQ(ControlWord(LoggingControl::AcknowledgeOffset), 0) << "no acknowledgement";
    EXPECT_EQ(logger.ClearsDone(LoggingControl::ClearLoggedDataOffset), 0);
    EXPECT_EQ(ControlWord(LoggingControl::ClearLoggedDataOffset), 0);
    // The partial image became a file of its own.
    EXPECT_EQ(DataFiles().size(), 2);
    EXPECT_NE(retrieve.GetLoggedDataFileName(), first.GetLoggedDataFileName());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(retrieve.GetLoggedDataFileName())));
}

// An image cut inside a sector record, as a killed retrieval left them
// under the name of a whole one: its whole records convert, each where it
// starts, and the file says it is partial.
TEST_F(RetrieveTest, AnImageCutInsideARecordConvertsItsWholeRecordsAsPartial)
{
    SetStatus(6, 4, 4);
    for (std::uint32_t n = 0; n < 4; ++n)
        GiveSector(n, static_cast<std::uint8_t>(1 + n));
    options = retrieve_options::NeverClear << retrieve_options::ChoiceShift;
    CKvrLoggingRetrieve retrieve(1, shell);
    retrieve.Run(nullptr, 0);
    ASSERT_EQ(retrieve.GetResult(), rr::Completed) << retrieve.GetMessage();
    const QString image = QString::fromStdString(retrieve.GetImageFileName());
    EXPECT_EQ(QFileInfo(image).fileName(), QStringLiteral("logimage.001"));
    const QByteArray whole = ReadAll(QString::fromStdString(retrieve.GetLoggedDataFileName()));

    // The newest two sectors whole, half of the third.
    const qint64 record = static_cast<qint64>(loggedtest::kSector) + 12;
    const qint64 records = QFileInfo(image).size() - 4 * record;
    ASSERT_TRUE(QFile::resize(image, records + 2 * record + record / 2));
    std::vector<std::uint8_t> event(4096, 0);
    std::memcpy(event.data(), "Club Race", 9);
    details.ChosenEvent = event;
    prompts.Then(IDOK);
    CKvrLoggingRetrieve convert(7, shell);
    convert.ConvertImageFile(image.toStdString(), dir.filePath("data/cut.ld").toStdString(), nullptr);
    EXPECT_EQ(convert.GetResult(), rr::NotAllRetrieved);
    EXPECT_FALSE(convert.Succeeded());
    const QString cut = dir.filePath("data/cut-partial.ld");
    EXPECT_EQ(convert.GetLoggedDataFileName(), cut.toStdString());
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text.toStdString(), "The image file is incomplete: not all logged data was read into it.\n"
                                                 "The logged data it holds is in the partial file\n" +
                                                     cut.toStdString());
    const QByteArray partial = ReadAll(cut);
    EXPECT_TRUE(partial.contains("Partial retrieval: not all logged data was read"));
    // Each channel holds the newest two sectors' samples, the end of the whole file's.
    const auto wholeDescriptors = GetAt<std::uint32_t>(whole, 8);
    const auto descriptors = GetAt<std::uint32_t>(partial, 8);
    ASSERT_NE(descriptors, 0u);
    for (int i = 0; i < kChannels; ++i) {
        const qsizetype at = descriptors + 124 * i;
        const qsizetype wholeAt = wholeDescriptors + 124 * i;
        const auto samples = GetAt<std::uint32_t>(partial, at + 12);
        ASSERT_EQ(samples, 2u * framesPerSector * static_cast<std::uint32_t>(LogRates[6])) << i;
        const auto wholeSamples = GetAt<std::uint32_t>(whole, wholeAt + 12);
        const QByteArray newest = whole.mid(GetAt<std::uint32_t>(whole, wholeAt + 8) + 2 * (wholeSamples - samples), 2 * samples);
        EXPECT_TRUE(partial.mid(GetAt<std::uint32_t>(partial, at + 8), 2 * samples) == newest) << i;
    }
}

// An image is judged by the records it holds against the sectors its own
// logging status gives, whatever its name says: cut at a record's edge,
// ended by zeros or by another image's records, it converts as partial
// with the records that are its own; whole, it converts as whole under any
// name, one that says partial too.
TEST_F(RetrieveTest, AnImageIsJudgedByTheRecordsItHoldsNotByItsName)
{
    constexpr int kSectors = 12;
    options = retrieve_options::NeverClear << retrieve_options::ChoiceShift;
    // The image of a retrieval of twelve full sectors; newest is where the
    // logger's ring stood, so that another newest gives other sectors.
    const auto retrieveImage = [&](std::uint32_t newest, std::uint8_t seed) {
        SetStatus(kSectors + 2, kSectors, newest);
        for (std::uint32_t n = 0; n < kSectors + 2; ++n)
            GiveSector(n, static_cast<std::uint8_t>(seed + n));
        CKvrLoggingRetrieve retrieve(1, shell);
        retrieve.Run(nullptr, 0);
        EXPECT_EQ(retrieve.GetResult(), rr::Completed) << retrieve.GetMessage();
        return std::make_pair(ReadAll(QString::fromStdString(retrieve.GetImageFileName())),
                              ReadAll(QString::fromStdString(retrieve.GetLoggedDataFileName())));
    };
    const qsizetype record = static_cast<qsizetype>(loggedtest::kSector) + 12;
    // The logger numbers its sectors as it logs them, newest highest; the
    // simulated one leaves that to the test.
    const auto numbered = [&](QByteArray image, std::uint32_t newest) {
        const qsizetype first = image.size() - kSectors * record;
        for (int i = 0; i < kSectors; ++i) {
            const std::uint32_t sequence = newest - static_cast<std::uint32_t>(i);
            std::memcpy(image.data() + first + i * record + 12 + 8, &sequence, 4);
        }
        return image;
    };
    const auto [retrieved, wholeFile] = retrieveImage(kSectors, 1);
    const QByteArray whole = numbered(retrieved, 100);
    // Logged later, over part of the same ring.
    const QByteArray other = numbered(retrieveImage(5, 101).first, 200);
    const auto wholeDescriptors = GetAt<std::uint32_t>(wholeFile, 8);
    ASSERT_NE(wholeDescriptors, 0u);
    ASSERT_EQ(whole.size(), other.size());
    const qsizetype first = whole.size() - kSectors * record;
    ASSERT_GT(first, 0);
    const auto records = [&](const QByteArray& image, int from, int count) {
        return image.mid(first + from * record, count * record);
    };
    const auto zeroedFrom = [&](qsizetype at) {
        QByteArray image = whole;
        image.replace(at, image.size() - at, QByteArray(image.size() - at, '\0'));
        return image;
    };

    struct Case {
        std::string name;
        QByteArray image;
        const char* fileName;
        // The records that are the image's own; all of them: whole.
        int held;
    };
    std::vector<Case> cases;
    for (int k = 0; k <= kSectors; ++k) {
        const std::string at = "cut at record " + std::to_string(k);
        if (k < kSectors)
            cases.push_back({at, whole.left(first + k * record), "logimage.002", k});
        if (k > 0)
            cases.push_back({at + " less a byte", whole.left(first + k * record - 1), "logimage.002", k - 1});
        cases.push_back({at + " and a byte", whole.left(first + k * record + 1), "logimage.002", k});
    }
    cases.push_back({"zeros over the last five records", zeroedFrom(first + 7 * record), "logimage.002", 7});
    cases.push_back({"zeros from inside record 7", zeroedFrom(first + 7 * record + record / 2), "logimage.002", 7});
    cases.push_back({"zeros after the last record", whole + QByteArray(2 * record, '\0'), "logimage.002", kSectors});
    cases.push_back({"another image's last records over its own", whole.left(first + 7 * record) + records(other, 7, 5),
                     "logimage.002", 7});
    cases.push_back({"another image's first records after its own",
                     whole.left(first + 7 * record) + records(other, 0, 5), "logimage.002", 7});
    cases.push_back(
        {"another image's records after the whole", whole + records(other, 10, 2), "logimage.002", kSectors});
    for (const char* name : {"car.img", "logimage.009", "logimage.004-partial"})
        cases.push_back({std::string("whole as ") + name, whole, name, kSectors});
    for (const char* name : {"car.img", "logimage.009"})
        cases.push_back({std::string("seven records as ") + name, whole.left(first + 7 * record), name, 7});

    // The event the files are tagged with, where a partial one says so.
    std::vector<std::uint8_t> event(4096, 0);
    std::memcpy(event.data(), "Club Race", 9);
    details.ChosenEvent = event;
    const QDir judged(dir.filePath("judged"));
    ASSERT_TRUE(judged.mkpath("."));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const bool partial = c.held < kSectors;
        const QString image = judged.filePath(QString::fromUtf8(c.fileName));
        QFile::remove(image);
        {
            QFile file(image);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.name;
            ASSERT_EQ(file.write(c.image), c.image.size()) << c.name;
        }
        const std::string stem = judged.filePath(QString::number(i)).toStdString();
        const std::size_t asked = prompts.Asked().size();
        if (partial)
            prompts.Then(IDOK);
        CKvrLoggingRetrieve convert(7, shell);
        convert.ConvertImageFile(image.toStdString(), stem + ".ld", nullptr);
        EXPECT_EQ(convert.GetResult(), partial ? rr::NotAllRetrieved : rr::Completed) << c.name;
        EXPECT_EQ(prompts.Asked().size(), asked + (partial ? 1 : 0)) << c.name;
        // The details window was told which file it names.
        ASSERT_FALSE(details.LogPartials.empty()) << c.name;
        EXPECT_EQ(details.LogPartials.back(), partial) << c.name;
        details.LogPartials.clear();
        const std::string written = stem + (partial ? "-partial.ld" : ".ld");
        EXPECT_EQ(convert.GetLoggedDataFileName(), written) << c.name;
        const QByteArray file = ReadAll(QString::fromStdString(convert.GetLoggedDataFileName()));
        ASSERT_FALSE(file.isEmpty()) << c.name;
        EXPECT_EQ(file.contains("Partial retrieval: not all logged data was read"), partial) << c.name;
        // Each channel holds the samples of the records that are the image's
        // own, the newest: the end of what the whole image gives.
        const auto descriptors = GetAt<std::uint32_t>(file, 8);
        ASSERT_NE(descriptors, 0u) << c.name;
        for (int ch = 0; ch < kChannels; ++ch) {
            const qsizetype at = descriptors + 124 * ch;
            const qsizetype wholeAt = wholeDescriptors + 124 * ch;
            const auto samples = GetAt<std::uint32_t>(file, at + 12);
            const auto wholeSamples = GetAt<std::uint32_t>(wholeFile, wholeAt + 12);
            const std::uint32_t held =
                static_cast<std::uint32_t>(c.held) * framesPerSector * static_cast<std::uint32_t>(LogRates[6]);
            EXPECT_EQ(samples, held) << c.name << " channel " << ch;
            if (samples != held)
                continue;
            const QByteArray newest =
                wholeFile.mid(GetAt<std::uint32_t>(wholeFile, wholeAt + 8) + 2 * (wholeSamples - samples), 2 * samples);
            EXPECT_TRUE(file.mid(GetAt<std::uint32_t>(file, at + 8), 2 * samples) == newest)
                << c.name << " channel " << ch;
        }
        QFile::remove(QString::fromStdString(convert.GetLoggedDataFileName()));
    }
}

// A reply lost in the read-out: the progress line says the link is trying
// again, and the retrieval then goes on to the end.
TEST_F(RetrieveTest, ALostReplyInTheReadOutIsShownAsARetryAndTheRetrievalEnds)
{
    GiveLoggedData();
    options = retrieve_options::NeverClear << retrieve_options::ChoiceShift;
    logger.ClearRequests();
    CKvrLoggingRetrieve first(1, shell);
    first.Run(nullptr, 0);
    ASSERT_EQ(first.GetResult(), rr::Completed);
    const std::vector<int> reads = SectorReads();
    ASSERT_GE(reads.size(), 2u);
    ClearControlWords();

    // The last read of the last sector.
    logger.ScheduleFault(reads.back(), {simlogger::Fault::Drop});
    std::vector<std::string> operations;
    WatchingProgress progress;
    progress.onOperation = [&](const std::string& text) { operations.push_back(text); };
    CKvrLoggingRetrieve retrieve(1, shell);
    retrieve.Run(&progress, 0);
    EXPECT_EQ(retrieve.GetResult(), rr::Completed);
    const auto retry = std::find(operations.begin(), operations.end(), "No reply from the KVR, trying again (2 of 3)");
    ASSERT_NE(retry, operations.end()) << ::testing::PrintToString(operations);
    EXPECT_EQ(std::count(operations.begin(), operations.end(), *retry), 1);
    EXPECT_NE(std::find(retry, operations.end(), "Normal logged data retrieved"), operations.end());
}

TEST_F(RetrieveTest, APartialFileMarksItsLongCommentOnlyWhereTheMarkFitsWhole)
{
    GiveLoggedData();
    options = retrieve_options::NeverClear << retrieve_options::ChoiceShift;
    logger.ClearRequests();
    CKvrLoggingRetrieve first(1, shell);
    first.Run(nullptr, 0);
    ASSERT_EQ(first.GetResult(), rr::Completed);
    const std::vector<int> reads = SectorReads();
    ASSERT_GE(reads.size(), 2u);

    const std::string mark = "Partial retrieval: not all logged data was read";
    const std::string fullShort(63, 's');
    // What the event block keeps of a long comment, less one: no room for the mark.
    const std::string nearlyFullLong(1000, 'l');
    struct Case {
        std::string shortComment;
        std::string longComment;
        std::string storedLong;
    };
    const Case cases[] = {
        {"Dry", "", mark},
        {fullShort, "Wet later", "Wet later\n" + mark},
        {"", nearlyFullLong, nearlyFullLong},
        {"Dry", "Wet\n" + mark, "Wet\n" + mark},
    };
    for (const Case& c : cases) {
        ClearControlWords();
        logger.ScheduleFault(reads[reads.size() * 3 / 4], {simlogger::Fault::Status, 67});
        prompts.Then(IDOK);
        std::vector<std::uint8_t> event(4096, 0);
        std::memcpy(event.data(), "Club Race", 9);
        std::memcpy(event.data() + offsetof(EVENT_DETAILS, ShortComment), c.shortComment.data(), c.shortComment.size());
        std::memcpy(event.data() + offsetof(EVENT_DETAILS, LongComment), c.longComment.data(), c.longComment.size());
        details.ChosenEvent = event;
        CKvrLoggingRetrieve retrieve(1, shell);
        retrieve.Run(nullptr, 0);
        ASSERT_EQ(retrieve.GetResult(), rr::NotAllRetrieved) << c.longComment;
        const QByteArray file = ReadAll(QString::fromStdString(retrieve.GetLoggedDataFileName()));
        EXPECT_EQ(HeaderShortComment(file), c.shortComment);
        EXPECT_EQ(EventBlockLongComment(file), c.storedLong) << c.longComment;
    }
}

TEST_F(RetrieveTest, ClearsComeOnlyOnceTheLoggedDataFileIsWritten)
{
    // A logger that clears only once its word is read back: the program
    // writes the request and does not wait on it.
    simlogger::SimLoggerOptions slow;
    slow.clearPolls = 2;
    logger = simlogger::SimLogger(slow);
    StoreConfiguration(logger.Options().serial);
    GiveLoggedData();
    QStringList filesAtClear;
    qint64 sizeAtClear = -1;
    WatchingProgress progress;
    progress.onOperation = [&](const std::string& text) {
        if (text == "Clearing Logged Data") {
            filesAtClear = DataFiles();
            if (!filesAtClear.isEmpty())
                sizeAtClear = QFileInfo(QDir(dir.filePath("data")).filePath(filesAtClear.first())).size();
        }
    };
    CKvrLoggingRetrieve retrieve(1, shell);
    retrieve.Run(&progress, 0);
    ASSERT_EQ(retrieve.GetResult(), rr::Completed);
    ASSERT_EQ(filesAtClear.size(), 1) << "the file is there before the clear";
    EXPECT_EQ(sizeAtClear, QFileInfo(QString::fromStdString(retrieve.GetLoggedDataFileName())).size());
    EXPECT_EQ(logger.ClearsDone(LoggingControl::ClearLoggedDataOffset), 0) << "the word was not read back";
    EXPECT_EQ(ControlWord(LoggingControl::ClearLoggedDataOffset), LoggingControl::ClearLoggedData);
    ASSERT_FALSE(progress.details.empty());
    EXPECT_EQ(progress.details.back(), "It is now safe to disconnect the device.");
}

TEST_F(RetrieveTest, UnconfirmedDetailsBeforeTheRetrievalLeaveTheLoggerUntouched)
{
    GiveLoggedData();
    DetailConfirmOptions::Instance().BeforeLoggingRetrieve = true;
    details.ConfirmAnswer = false;
    CKvrLoggingRetrieve retrieve(1, shell);
    retrieve.Run(nullptr, 0);
    ASSERT_EQ(details.Masks, std::vector<int>{7});
    EXPECT_EQ(details.Texts[0].Caption.toStdString(), retrieve.GetOperationTitle());
    EXPECT_EQ(details.Texts[0].Label, "Please confirm the following details for the pending unload");
    EXPECT_EQ(details.Texts[0].OkCaption, "Unload Now");
    EXPECT_EQ(connects, 0);
    EXPECT_TRUE(logger.Requests().empty());
    EXPECT_EQ(retrieve.GetResult(), rr::Completed);
    EXPECT_TRUE(DataFiles().isEmpty());
    EXPECT_TRUE(details.LogCaptions.empty());

    // Confirmed, the retrieval goes on.
    details.ConfirmAnswer = true;
    CKvrLoggingRetrieve confirmed(1, shell);
    confirmed.Run(nullptr, 0);
    EXPECT_EQ(details.Masks.size(), 2u);
    EXPECT_EQ(confirmed.GetResult(), rr::Completed);
    EXPECT_EQ(DataFiles().size(), 1);
}

TEST_F(RetrieveTest, ConfirmedDetailsTagTheLoggedDataFile)
{
    GiveLoggedData();
    std::vector<std::uint8_t> event(4096, 0);
    std::memcpy(event.data(), "Confirmed Cup", 13);
    details.ChosenEvent = event;
    const std::string chosen = dir.filePath("data/chosen.ld").toStdString();
    details.ChosenFileName = chosen;
    CKvrLoggingRetrieve retrieve(1, shell);
    retrieve.Run(nullptr, 0);
    ASSERT_EQ(retrieve.GetResult(), rr::Completed) << retrieve.GetMessage();
    ASSERT_EQ(details.LogCaptions.size(), 1u) << "the details were missing, so they are confirmed";
    EXPECT_EQ(details.LogCaptions[0].toStdString(), retrieve.GetOperationTitle());
    EXPECT_EQ(details.Serials, std::vector<std::uint32_t>{logger.Options().serial});
    EXPECT_EQ(retrieve.GetLoggedDataFileName(), chosen);
    const QByteArray file = ReadAll(QString::fromStdString(chosen));
    EXPECT_TRUE(file.contains("Confirmed Cup"));
}

TEST_F(RetrieveTest, UnconfirmedLogDetailsWriteNoFileAndClearNothing)
{
    GiveLoggedData();
    details.LogAnswer = false;
    CKvrLoggingRetrieve retrieve(1, shell);
    retrieve.Run(nullptr, 0);
    EXPECT_EQ(details.LogCaptions.size(), 1u);
    EXPECT_TRUE(DataFiles().isEmpty());
    EXPECT_EQ(ControlWord(LoggingControl::ClearLoggedDataOffset), 0);
    // In quiet runs nobody is asked and the file is written.
    details.LogCaptions.clear();
    QuietReporter::On() = true;
    CKvrLoggingRetrieve quiet(1, shell);
    quiet.Run(nullptr, 0);
    QuietReporter::On() = false;
    EXPECT_TRUE(details.LogCaptions.empty());
    EXPECT_EQ(DataFiles().size(), 1);
}

// The logger hears of the retrieval only once the logged-data file is whole:
// a stopped or failed conversion neither acknowledges nor clears, and leaves
// no file under the normal name.
TEST_F(RetrieveTest, StoppedOrFailedConversionClearsNothing)
{
    // Stopped: the user confirms the stop while the sectors are decoded.
    GiveLoggedData();
    WatchingProgress progress;
    progress.onOperation = [&progress](const std::string& text) {
        if (text.rfind("Converting sector", 0) == 0)
            progress.cancelled = true;
    };
    prompts.Then(IDYES).Then(IDOK);
    CKvrLoggingRetrieve stopped(1, shell);
    stopped.Run(&progress, 0);
    ASSERT_EQ(prompts.Asked().size(), 2u);
    EXPECT_EQ(prompts.Asked()[0].Caption, QStringLiteral("Convert Stopped"));
    EXPECT_EQ(stopped.GetResult(), rr::Completed);
    // The partial file stays, under a name that says so, and the message names it.
    ASSERT_EQ(DataFiles().size(), 1);
    const QString partial = DataFiles().first();
    EXPECT_TRUE(partial.endsWith(QStringLiteral("00-partial.ld"))) << partial.toStdString();
    EXPECT_TRUE(prompts.Last().Text.contains(QDir(dir.filePath("data")).filePath(partial)))
        << prompts.Last().Text.toStdString();
    EXPECT_EQ(ControlWord(LoggingControl::AcknowledgeOffset), 0);
    EXPECT_EQ(ControlWord(LoggingControl::ClearLoggedDataOffset), 0);

    // Failed: the image is gone when the conversion comes to read it.
    ClearControlWords();
    CKvrLoggingRetrieve failed(1, shell);
    WatchingProgress losing;
    losing.onOperation = [&failed](const std::string& text) {
        if (text.rfind("Converting image to file", 0) == 0)
            QFile::remove(QString::fromStdString(failed.GetImageFileName()));
    };
    prompts.Then(IDOK);
    failed.Run(&losing, 0);
    EXPECT_EQ(failed.GetResult(), rr::OtherError);
    EXPECT_EQ(prompts.Asked().size(), 3u) << "one message for the failed conversion";
    EXPECT_EQ(ControlWord(LoggingControl::AcknowledgeOffset), 0);
    EXPECT_EQ(ControlWord(LoggingControl::ClearLoggedDataOffset), 0);
    EXPECT_EQ(DataFiles(), QStringList{partial}) << "no data-less file of the failure";
    EXPECT_TRUE(QDir(dir.filePath("data")).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty())
        << "nor one under a hidden name";

    // Whole, it is acknowledged.
    ClearControlWords();
    CKvrLoggingRetrieve whole(1, shell);
    WatchingProgress watching;
    std::uint16_t ackDuringConversion = 1;
    watching.onOperation = [&](const std::string& text) {
        if (text.rfind("Converting image to file", 0) == 0)
            ackDuringConversion = ControlWord(LoggingControl::AcknowledgeOffset);
    };
    whole.Run(&watching, 0);
    ASSERT_EQ(whole.GetResult(), rr::Completed) << whole.GetMessage();
    EXPECT_EQ(ackDuringConversion, 0);
    EXPECT_EQ(ControlWord(LoggingControl::AcknowledgeOffset), LoggingControl::RetrievalAcknowledge);
    EXPECT_EQ(DataFiles().size(), 2);
}

// A name that is taken is never written over: the next free number is taken.
TEST_F(RetrieveTest, ATakenNameGivesTheNextNumber)
{
    GiveLoggedData();
    options = retrieve_options::NeverClear << retrieve_options::ChoiceShift;
    const QString wanted =
        QString::fromStdString(MakeLoggedDataFileName(static_cast<std::int32_t>(logger.Options().serial), ""));
    CKvrLoggingRetrieve retrieve(1, shell);
    WatchingProgress progress;
    // Another copy takes the name while this one converts.
    progress.onOperation = [&](const std::string& text) {
        if (text.rfind("Converting image to file", 0) == 0) {
            QFile other(wanted);
            ASSERT_TRUE(other.open(QIODevice::WriteOnly));
            other.write("the other copy's file");
        }
    };
    retrieve.Run(&progress, 0);
    ASSERT_EQ(retrieve.GetResult(), rr::Completed) << retrieve.GetMessage();
    EXPECT_EQ(ReadAll(wanted), QByteArray("the other copy's file"));
    const QString taken = QString::fromStdString(retrieve.GetLoggedDataFileName());
    EXPECT_EQ(taken, wanted.left(wanted.size() - 5) + QStringLiteral("01.ld"));
    EXPECT_GT(QFileInfo(taken).size(), 2 * loggedtest::kSector);

    // A name chosen by hand is kept from harm the same way.
    const std::string chosen = dir.filePath("data/chosen.ld").toStdString();
    QFile(QString::fromStdString(chosen)).open(QIODevice::WriteOnly);
    details.ChosenFileName = chosen;
    CKvrLoggingRetrieve again(1, shell);
    again.Run(nullptr, 0);
    ASSERT_EQ(again.GetResult(), rr::Completed) << again.GetMessage();
    EXPECT_EQ(QFileInfo(QString::fromStdString(chosen)).size(), 0);
    EXPECT_EQ(again.GetLoggedDataFileName(), dir.filePath("data/chosen-01.ld").toStdString());
}

TEST_F(RetrieveTest, TellTalesThatStayUnclearedEndTheRetrieval)
{
    simlogger::SimLoggerOptions never;
    never.clearPolls = -1;
    logger = simlogger::SimLogger(never);
    StoreConfiguration(logger.Options().serial);
    GiveLoggedData();
    options |= retrieve_options::ClearTellTales;
    prompts.Then(IDOK);
    CKvrLoggingRetrieve retrieve(5, shell);
    retrieve.Run(nullptr, 0);
    EXPECT_EQ(retrieve.GetResult(), rr::OtherError);
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Unable to clear telltale data."));
    EXPECT_EQ(ControlWord(LoggingControl::ClearTellTalesOffset), LoggingControl::ClearTellTales);
    // Forty reads, a quarter second apart.
    EXPECT_GE(elapsed, 40u * 250u);
}

TEST_F(RetrieveTest, LoggerClearsTellTalesAndEngineLogsItWasAskedFor)
{
    GiveLoggedData();
    logger.Area(LoggingArea::TellTales).assign(40, 0x5A);
    options |= retrieve_options::ClearTellTales;
    CKvrLoggingRetrieve retrieve(5, shell);
    retrieve.Run(nullptr, 0);
    ASSERT_EQ(retrieve.GetResult(), rr::Completed) << retrieve.GetMessage();
    EXPECT_EQ(logger.ClearsDone(LoggingControl::ClearTellTalesOffset), 1);
    EXPECT_EQ(logger.Area(LoggingArea::TellTales), Bytes(40, 0));
    EXPECT_EQ(ControlWord(LoggingControl::ClearTellTalesOffset), 0);
}

// The clear choice in quiet mode: "Never" holds, "Ask" clears without asking.
TEST_F(RetrieveTest, UnattendedUnloadHonoursTheClearChoice)
{
    const struct {
        const char* name;
        int choice;
        int clears;
    } cases[] = {{"always", retrieve_options::AlwaysClear, 1},
                 {"ask", retrieve_options::AskToClear, 1},
                 {"never", retrieve_options::NeverClear, 0}};
    for (const auto& c : cases) {
        ClearControlWords();
        GiveLoggedData();
        const int before = logger.ClearsDone(LoggingControl::ClearLoggedDataOffset);
        options = c.choice << retrieve_options::ChoiceShift;
        CKvrLoggingRetrieve unload(1, shell);
        EXPECT_TRUE(unload.UnloadToFolder(QString())) << c.name;
        LetTheLoggerCatchUp();
        EXPECT_EQ(logger.ClearsDone(LoggingControl::ClearLoggedDataOffset) - before, c.clears) << c.name;
        EXPECT_EQ(ControlWord(LoggingControl::ClearLoggedDataOffset), 0) << c.name;
        EXPECT_TRUE(prompts.Asked().empty()) << c.name;
    }
}

TEST_F(RetrieveTest, QuietRetrievalLeavesOutAProtectedConfiguration)
{
    GiveLoggedData();
    shell.isPasswordSet = [](int index, const std::uint8_t*) { return index == 5; };
    shell.checkPassword = [](int, const std::uint8_t*, CDeviceComms&) -> bool {
        ADD_FAILURE() << "nobody is asked in quiet mode";
        return false;
    };
    CKvrLoggingRetrieve unload(1, shell);
    EXPECT_TRUE(unload.UnloadToFolder(QString()));
    const QByteArray image = ReadAll(QString::fromStdString(unload.GetImageFileName()));
    ASSERT_GT(image.size(), 24);
    EXPECT_EQ(GetAt<std::uint32_t>(image, 20), 0u) << "no configuration stored";
    EXPECT_TRUE(QFile::exists(QString::fromStdString(unload.GetLoggedDataFileName())));
}

// The report with the logged-data folder, the date and the rates made fixed.
QString NormalisedReport(const QString& path, const QString& dataFolder)
{
    QString text = QString::fromUtf8(ReadAll(path));
    text.replace(dataFolder, QStringLiteral("DATA"));
    text.replace(QString::fromStdString(DateStampText()), QStringLiteral("YYYYMMDD"));
    text.replace(QRegularExpression(QStringLiteral("\\d+\\.\\d [^<]*/sec")), QStringLiteral("RATE"));
    return text;
}

TEST_F(RetrieveTest, UnloadReportNamesTheFileTheRatesAndTheMessages)
{
    GiveLoggedData();
    const QString report = dir.filePath("report.xml");
    CKvrLoggingRetrieve unload(1, shell);
    ASSERT_TRUE(unload.UnloadToFolder(report));
    const QString text = NormalisedReport(report, dir.filePath("data"));
    const QByteArray golden = ReadAll(kvrtest::SourcePath(QStringLiteral("tests/logging/golden/log_unload_report.xml")));
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(text.toStdString(), golden.toStdString());
    EXPECT_TRUE(QuietReporter::Messages().isEmpty()) << "the unload ends quiet mode";
    EXPECT_FALSE(QuietReporter::On());
    // lastlog.tmp tells other programs the same.
    const QByteArray lastLog = ReadAll(dir.filePath("data/lastlog.tmp"));
    EXPECT_TRUE(lastLog.contains(QByteArray::fromStdString(unload.GetLoggedDataFileName()))) << lastLog.toStdString();
}

TEST_F(RetrieveTest, UnloadOfAnEmptyLoggerSucceedsWithoutALogField)
{
    SetStatus(8, 0, 0);
    const QString report = dir.filePath("empty.xml");
    CKvrLoggingRetrieve unload(1, shell);
    EXPECT_TRUE(unload.UnloadToFolder(report));
    EXPECT_EQ(ControlWord(LoggingControl::AcknowledgeOffset), LoggingControl::RetrievalAcknowledge);
    const QString text = QString::fromUtf8(ReadAll(report));
    EXPECT_TRUE(text.contains(QStringLiteral("<Text ID=\"ExitCode\" Value=\"0\"/>"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("ID=\"Log\""))) << text.toStdString();
    for (const char* empty : {"<Text ID=\"Avg\"></Text>", "<Text ID=\"Max\"></Text>", "<Text ID=\"Min\"></Text>"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(empty))) << empty << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<Text>There is no logged data to retrieve.</Text>"))) << text.toStdString();
    EXPECT_TRUE(DataFiles().isEmpty());
}

TEST_F(RetrieveTest, FailedUnloadReportsMinusOneAndItsReason)
{
    shell.connect = []() -> std::unique_ptr<CDashComms> {
        throw CCommsException(0, 0, "No connection type has been specified.");
    };
    const QString report = dir.filePath("failed.xml");
    CKvrLoggingRetrieve unload(1, shell);
    EXPECT_FALSE(unload.UnloadToFolder(report));
    const QString text = QString::fromUtf8(ReadAll(report));
    EXPECT_TRUE(text.contains(QStringLiteral("<Text ID=\"ExitCode\" Value=\"-1\"/>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("No connection type has been specified."))) << text.toStdString();
    EXPECT_TRUE(prompts.Asked().empty());

    // Without a path the unload runs and writes no report.
    CKvrLoggingRetrieve quiet(1, shell);
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    EXPECT_FALSE(quiet.UnloadToFolder(QString()));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);
}

TEST_F(RetrieveTest, ConfigurationReadRefusalsAreToldOnce)
{
    // Firmware that does not fit: the firmware check tells the user, nothing more.
    simlogger::SimLoggerOptions older;
    older.configVersion = 160;
    logger = simlogger::SimLogger(older);
    StoreConfiguration(logger.Options().serial);
    GiveLoggedData();
    prompts.Then(IDOK);
    CKvrLoggingRetrieve retrieve(1, shell);
    retrieve.Run(nullptr, 0);
    EXPECT_EQ(retrieve.GetResult(), rr::ConfigVersion);
    EXPECT_EQ(retrieve.GetMessage(), "Firmware version incompatible.");
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Incorrect Firmware version"));
    EXPECT_TRUE(DataFiles().isEmpty());
    EXPECT_EQ(ControlWord(LoggingControl::AcknowledgeOffset), 0);
}

namespace {

// Two copies of the program retrieving into one images folder at once.
constexpr const char* kSharedFolderVariable = "KVR_TEST_SHARED_IMAGES";
constexpr const char* kPauseVariable = "KVR_TEST_PAUSE_IN_CONVERSION";
constexpr int kCopyBoundMs = 120000;

// The text after the prefix on the first output line that starts with it.
QString OutputLine(const QByteArray& output, const QByteArray& prefix)
{
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith(prefix))
            return QString::fromLocal8Bit(line.mid(prefix.size())).trimmed();
    return QString();
}

QStringList CopyArguments()
{
    return {QStringLiteral("--gtest_filter=RetrieveTest.TwoCopiesRetrieveIntoOneFolderAtOnce")};
}

} // namespace

// One copy: a retrieval into the shared folders. Told to, it stops while it
// converts until a line comes on its standard input.
void RetrieveTest::RetrieveAsOneCopyOfTwo()
{
    const QString shared = qEnvironmentVariable(kSharedFolderVariable);
    ASSERT_FALSE(shared.isEmpty());
    folders.Set(LoggingImagesDir, QDir(shared).filePath("images").toStdString());
    folders.Set(LoggedDataFilesDir, QDir(shared).filePath("data").toStdString());
    GiveLoggedData();
    options = retrieve_options::NeverClear << retrieve_options::ChoiceShift;
    const bool pause = qEnvironmentVariableIsSet(kPauseVariable);
    CKvrLoggingRetrieve retrieve(1, shell);
    WatchingProgress progress;
    progress.onOperation = [&](const std::string& text) {
        if (pause && text.rfind("Converting image to file", 0) == 0) {
            std::printf("converting %s\n", retrieve.GetImageFileName().c_str());
            std::fflush(stdout);
            std::string line;
            std::getline(std::cin, line);
        }
    };
    retrieve.Run(&progress, 0);
    ASSERT_EQ(retrieve.GetResult(), rr::Completed) << retrieve.GetMessage();
    // Whole: each channel holds the samples of both sectors.
    const QByteArray file = ReadAll(QString::fromStdString(retrieve.GetLoggedDataFileName()));
    const auto descriptors = GetAt<std::uint32_t>(file, 8);
    ASSERT_NE(descriptors, 0u);
    for (int i = 0; i < kChannels; ++i)
        ASSERT_EQ(GetAt<std::uint32_t>(file, descriptors + 124 * i + 12),
                  2u * framesPerSector * static_cast<std::uint32_t>(LogRates[6]))
            << i;
    std::printf("logged data %s\n", retrieve.GetLoggedDataFileName().c_str());
    std::printf("image %s\n", retrieve.GetImageFileName().c_str());
}

// Two copies of the program retrieve into one images folder at once. The
// second runs while the first is between its image and its logged-data
// file, with nine older images in the folder: it deletes the oldest image
// it may, not the first's (made the oldest on purpose), and the first takes
// the next number for its file rather than the second's name. The test runs
// itself as the two copies.
TEST_F(RetrieveTest, TwoCopiesRetrieveIntoOneFolderAtOnce)
{
    if (qEnvironmentVariableIsSet(kSharedFolderVariable)) {
        RetrieveAsOneCopyOfTwo();
        return;
    }
    QTemporaryDir shared;
    QDir folder(shared.path());
    ASSERT_TRUE(folder.mkpath("images") && folder.mkpath("data"));
    const QDir images(folder.filePath("images"));
    for (int n = 1; n <= 9; ++n) {
        QFile old(images.filePath(QString::asprintf("logimage.%03d", n)));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older image");
        ASSERT_TRUE(old.setFileTime(QDateTime(QDate(2001, 1, n), QTime(12, 0)), QFileDevice::FileModificationTime));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kSharedFolderVariable, shared.path());

    // Forked rather than through QProcess: the test's own transfer threads
    // go on after it in the same process under ThreadSanitizer.
    QProcessEnvironment pausing = environment;
    pausing.insert(kPauseVariable, QStringLiteral("1"));
    kvrtest::CForkedChild first(QCoreApplication::applicationFilePath(), CopyArguments(), pausing);
    ASSERT_TRUE(first.Started());
    const QString firstImage = first.WaitForLine("converting ", std::chrono::milliseconds(kCopyBoundMs));
    ASSERT_FALSE(firstImage.isEmpty()) << first.Output().toStdString();
    {
        QFile held(firstImage);
        ASSERT_TRUE(held.open(QIODevice::ReadWrite));
        ASSERT_TRUE(held.setFileTime(QDateTime(QDate(2000, 1, 1), QTime(12, 0)), QFileDevice::FileModificationTime));
    }

    kvrtest::CForkedChild second(QCoreApplication::applicationFilePath(), CopyArguments(), environment);
    ASSERT_TRUE(second.Started());
    second.CloseInput();
    ASSERT_TRUE(second.WaitForExit(std::chrono::milliseconds(kCopyBoundMs)));
    const QByteArray secondOutput = second.Output();
    EXPECT_EQ(second.ExitCode(), 0) << secondOutput.toStdString();
    EXPECT_TRUE(QFile::exists(firstImage)) << "an image in use was deleted";

    first.Write("go\n");
    first.CloseInput();
    ASSERT_TRUE(first.WaitForExit(std::chrono::milliseconds(kCopyBoundMs)));
    const QByteArray firstOutput = first.Output();
    EXPECT_EQ(first.ExitCode(), 0) << firstOutput.toStdString();

    const QString firstFile = OutputLine(firstOutput, "logged data ");
    const QString secondFile = OutputLine(secondOutput, "logged data ");
    ASSERT_FALSE(firstFile.isEmpty());
    ASSERT_FALSE(secondFile.isEmpty());
    EXPECT_NE(firstFile, secondFile);
    EXPECT_EQ(QDir(folder.filePath("data")).entryList({QStringLiteral("*.ld")}, QDir::Files).size(), 2);
    // The oldest image not in use went to make room; the rest are there.
    QStringList expected;
    for (int n = 2; n <= 9; ++n)
        expected << QString::asprintf("logimage.%03d", n);
    expected << QFileInfo(firstImage).fileName() << QFileInfo(OutputLine(secondOutput, "image ")).fileName();
    expected.sort();
    EXPECT_EQ(images.entryList(QDir::Files, QDir::Name), expected);
    EXPECT_EQ(QFileInfo(firstImage).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions()) << "images are the user's alone";
}

// A logger whose status, in frames with valid CRCs, claims sectors that no
// logging memory holds: nothing is read, acknowledged or cleared, and the
// unattended unload fails with the reason.
TEST_F(RetrieveTest, StatusThatDoesNotFitTheLoggingMemoryReadsNothing)
{
    const auto allOnes = [this] {
        Bytes& area = logger.Area(MemoryArea::LogStatus);
        area.assign(180, 0xFF);
        area[104] = 0;
        area[105] = 1;
    };
    const struct {
        const char* name;
        std::function<void()> status;
    } cases[] = {
        {"every byte 0xFF", allOnes},
        {"newest sector outside its ring", [this] { SetStatus(4, 2, 9); }},
        {"more full sectors than the ring", [this] { SetStatus(4, 9, 2); }},
        {"ring larger than any logging memory", [this] { SetStatus(200000, 2, 2); }},
    };
    for (const auto& c : cases) {
        ClearControlWords();
        c.status();
        GiveSector(0, 1);
        GiveSector(1, 2);
        logger.ClearRequests();
        const QString report = dir.filePath("invalid.xml");
        CKvrLoggingRetrieve unload(1, shell);
        EXPECT_FALSE(unload.UnloadToFolder(report)) << c.name;
        EXPECT_EQ(unload.GetMessage(), "The logger's log status is not valid.") << c.name;
        EXPECT_TRUE(SectorReads().empty()) << c.name;
        EXPECT_TRUE(DataFiles().isEmpty()) << c.name;
        EXPECT_EQ(ControlWord(LoggingControl::AcknowledgeOffset), 0) << c.name;
        EXPECT_EQ(ControlWord(LoggingControl::ClearLoggedDataOffset), 0) << c.name;
        const QString text = QString::fromUtf8(ReadAll(report));
        EXPECT_TRUE(text.contains(QStringLiteral("<Text ID=\"ExitCode\" Value=\"-1\"/>"))) << c.name;
        EXPECT_TRUE(text.contains(QStringLiteral("<Text>The logger's log status is not valid.</Text>"))) << c.name;
    }

    // The largest ring a logging memory holds is read as any other.
    ClearControlWords();
    logger.ClearRequests();
    SetStatus(static_cast<std::uint32_t>(CLoggingMemoryReadout::kMaxLoggingMemoryBytes / loggedtest::kSector), 2, 2);
    CKvrLoggingRetrieve retrieve(1, shell);
    retrieve.Run(nullptr, 0);
    EXPECT_EQ(retrieve.GetResult(), rr::Completed) << retrieve.GetMessage();
    EXPECT_FALSE(SectorReads().empty());
    EXPECT_EQ(DataFiles().size(), 1);
}

// A configuration without logging channels never looks at the logger's
// data: the unload fails, though the result says there was nothing to get.
TEST_F(RetrieveTest, UnloadWithoutLoggingChannelsFailsAndLeavesTheData)
{
    KvrDocument source;
    loggedtest::StoreLoggingConfiguration(logger, source, logger.Options().serial, 0);
    GiveLoggedData();
    const QString report = dir.filePath("nochannels.xml");
    CKvrLoggingRetrieve unload(1, shell);
    EXPECT_FALSE(unload.UnloadToFolder(report));
    EXPECT_EQ(unload.GetResult(), rr::NothingToRetrieve);
    EXPECT_TRUE(DataFiles().isEmpty());
    EXPECT_EQ(ControlWord(LoggingControl::ClearLoggedDataOffset), 0);
    // Its image holds all it was to hold, and is not left as a cut one.
    const QFileInfo image(QString::fromStdString(unload.GetImageFileName()));
    EXPECT_TRUE(image.isFile()) << image.filePath().toStdString();
    EXPECT_FALSE(image.fileName().endsWith(QStringLiteral("-partial"))) << image.filePath().toStdString();
    const QString text = QString::fromUtf8(ReadAll(report));
    EXPECT_TRUE(text.contains(QStringLiteral("<Text ID=\"ExitCode\" Value=\"-1\"/>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("There are no logging channels configured."))) << text.toStdString();
    EXPECT_TRUE(ReadAll(dir.filePath("data/lastlog.tmp")).startsWith("01")) << ReadAll(dir.filePath("data/lastlog.tmp")).toStdString();
}

namespace {

// A tmpfs of that size on the folder, in a mount namespace of the test's
// own, where the test may make one (as root); false where it may not. Told
// to, it holds no more than that many files and folders, its own included.
bool MountSmallFileSystem(const std::string& folder, std::int64_t bytes, int inodes = 0)
{
    QDir().mkpath(QString::fromStdString(folder));
    if (::geteuid() != 0)
        return false;
    // Unshared, the mount goes with the test's process.
    if (::unshare(CLONE_NEWNS) == 0)
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    std::string options = "size=" + std::to_string(bytes);
    if (inodes > 0)
        options += ",nr_inodes=" + std::to_string(inodes);
    return ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// The logged-data folder on a small file system of its own: a tmpfs mounted
// for the test where it may make one; else the folder stays where it is and
// the retrieval is told its free space. Filled, it has no room left.
class SmallDataFileSystem {
public:
    SmallDataFileSystem(const std::string& folder, LoggingShell& shell) : m_folder(folder)
    {
        m_mounted = MountSmallFileSystem(folder, std::int64_t {4} << 20);
        if (!m_mounted)
            shell.freeSpace = [this](const std::string&, std::uint64_t& freeBytes) {
                freeBytes = m_full ? 4096 : std::uint64_t {1} << 30;
                return true;
            };
    }
    ~SmallDataFileSystem()
    {
        Empty();
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return m_mounted; }
    void Fill()
    {
        m_full = true;
        if (!m_mounted)
            return;
        QFile filler(QString::fromStdString(m_folder + "/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(65536, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    void Empty()
    {
        m_full = false;
        QFile::remove(QString::fromStdString(m_folder + "/filler"));
    }

private:
    std::string m_folder;
    bool m_mounted = false;
    bool m_full = false;
};

} // namespace

// A full disk stops the retrieval before anything is read: the message says
// how much room is needed where, and that the logger kept its data, which a
// retrieval with room then gets whole.
TEST_F(RetrieveTest, AFullDiskIsToldBeforeTheReadOutAndTheLoggerKeepsItsData)
{
    const std::string data = dir.filePath("data").toStdString();
    SmallDataFileSystem disk(data, shell);
    std::cout << (disk.Mounted() ? "logged-data folder on a tmpfs\n" : "free space told to the retrieval\n");
    disk.Fill();
    GiveLoggedData();
    logger.ClearRequests();
    prompts.Then(IDOK);
    if (disk.Mounted())
        prompts.Then(IDOK); // the drive's low space warning after the run
    CKvrLoggingRetrieve retrieve(1, shell);
    retrieve.Run(nullptr, 0);
    EXPECT_EQ(retrieve.GetResult(), rr::ImageWrite);
    ASSERT_FALSE(prompts.Asked().empty());
    const QString text = prompts.Asked().front().Text;
    const QRegularExpression full(QStringLiteral("^Cannot retrieve the logged data, the disk is full: (\\d+) MB "
                                                 "needed in %1\\.\nThe logging memory has not been cleared\\.$")
                                      .arg(QRegularExpression::escape(QString::fromStdString(data))));
    const QRegularExpressionMatch match = full.match(text);
    ASSERT_TRUE(match.hasMatch()) << text.toStdString();
    // The room for the two logged sectors, in the logged-data file at least.
    EXPECT_GE(match.captured(1).toULongLong() << 20, 2ull * loggedtest::kSector);
    EXPECT_TRUE(SectorReads().empty());
    EXPECT_TRUE(DataFiles().isEmpty());
    EXPECT_EQ(ControlWord(LoggingControl::AcknowledgeOffset), 0);
    EXPECT_EQ(logger.ClearsDone(LoggingControl::ClearLoggedDataOffset), 0);

    disk.Empty();
    if (disk.Mounted())
        prompts.Then(IDOK); // a tmpfs of a few megabytes stays short of space
    CKvrLoggingRetrieve again(1, shell);
    again.Run(nullptr, 0);
    EXPECT_EQ(again.GetResult(), rr::Completed) << again.GetMessage();
    EXPECT_EQ(DataFiles().size(), 1);
    EXPECT_FALSE(SectorReads().empty());
}

namespace {

constexpr const char* kWriteError = "Error writing logged data to disk.\n";
constexpr const char* kNotCleared = "The logging memory has not been cleared.";
// A sector record of the image: the sector and its header.
constexpr std::int64_t kRecordBytes = std::int64_t {loggedtest::kSector} + 12;

// What a message about a failed write never shows: the hidden name of a
// file in the making, the steps and classes of the program, the bare
// exception text.
void ExpectNothingInternal(const QString& text, const char* what)
{
    for (const char* inner : {".part", "Writing", "writing to", "File write error", "CLogFileVar", "log_pointers"})
        EXPECT_FALSE(text.contains(QLatin1String(inner))) << what << ": " << inner << " in " << text.toStdString();
}

} // namespace

// A write the system refuses in a retrieval, in the image or in the
// logged-data file, is told once: the cause, the file the user knows under
// its own name, and that the logger still holds its data, which it does.
TEST_F(RetrieveTest, AWriteFailureIsToldOnceWithItsCauseAndTheFile)
{
    // A first retrieval shows where the image's sector records start.
    std::int64_t imageBytes = 0;
    ASSERT_NO_FATAL_FAILURE(RetrieveOnceKeepingTheData(imageBytes));
    const std::int64_t record = kRecordBytes;
    const std::int64_t records = imageBytes - 2 * record;

    const std::string images = dir.filePath("images").toStdString();
    const std::string data = dir.filePath("data").toStdString();
    enum class Known { Image, LoggedData };
    const struct {
        const char* name;
        loggedtest::FailingWrites::Fault fault;
        int result;
        Known file;
        // The message but for the file's name, which goes where %1 is.
        const char* text;
        bool partialFile;
    } cases[] = {
        {"disk full at the image's header", {images, ENOSPC, 0}, rr::ImageWrite, Known::Image,
         "No space left on device: %1\n\n", false},
        {"disk full in the read-out", {images, ENOSPC, records + record + record / 2}, rr::ImageWrite, Known::Image,
         "No space left on device: %1\n\nSome logged data could not be stored.\n", true},
        {"disk failing in the read-out", {images, EIO, records + record / 2}, rr::ImageWrite, Known::Image,
         "Input/output error: %1\n\nSome logged data could not be stored.\n", true},
        {"images folder without write permission", {images, EACCES, 0, true}, rr::ImageWrite, Known::Image,
         "Permission denied: %1\n\n", false},
        {"disk full at the logged-data file", {data, ENOSPC, 0}, rr::ImageWrite, Known::LoggedData,
         "No space left on device: %1\n\n", false},
        {"disk full in the logged-data file's samples", {data, ENOSPC, records}, rr::ImageWrite, Known::LoggedData,
         "No space left on device: %1\n\n", false},
        {"disk failing at the logged-data file", {data, EIO, 4096}, rr::ImageWrite, Known::LoggedData,
         "Input/output error: %1\n\n", false},
    };
    for (const auto& c : cases) {
        ClearControlWords();
        logger.ClearRequests();
        const QStringList before = DataFiles();
        // The names the retrieval will give its files.
        const std::string image = LoggedDataFiler::GetNextImageFileName() + "-partial";
        const std::string logged = MakeLoggedDataFileName(static_cast<std::int32_t>(logger.Options().serial), "");
        const std::size_t asked = prompts.Asked().size();
        prompts.Then(IDOK);
        CKvrLoggingRetrieve retrieve(1, shell);
        {
            loggedtest::FailingWrites faults(c.fault);
            retrieve.Run(nullptr, 0);
            EXPECT_GT(faults.Refused(), 0) << c.name;
        }
        EXPECT_EQ(retrieve.GetResult(), c.result) << c.name;
        EXPECT_FALSE(retrieve.Succeeded()) << c.name;
        ASSERT_EQ(prompts.Asked().size(), asked + 1) << c.name << ": one message for the failure";
        const QString text = prompts.Last().Text;
        const std::string known = c.file == Known::Image ? image : logged;
        EXPECT_EQ(text.toStdString(),
                  kWriteError + QString::fromUtf8(c.text).arg(QString::fromStdString(known)).toStdString() + kNotCleared)
            << c.name;
        ExpectNothingInternal(text, c.name);
        // Nothing told the logger its data was retrieved, nor cleared it.
        EXPECT_EQ(ControlWord(LoggingControl::AcknowledgeOffset), 0) << c.name;
        EXPECT_EQ(logger.ClearsDone(LoggingControl::ClearLoggedDataOffset), 0) << c.name;
        // A partial file of what was read, at most; never one under a hidden name.
        const int made = static_cast<int>(DataFiles().size() - before.size());
        EXPECT_EQ(made, c.partialFile ? 1 : 0) << c.name;
        if (c.partialFile) {
            EXPECT_NE(retrieve.GetLoggedDataFileName().find("-partial"), std::string::npos) << c.name;
        }
        EXPECT_TRUE(QDir(QString::fromStdString(data)).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty())
            << c.name;
    }

    // The logged-data folder without write permission: the file cannot be
    // made, and the message says which and why.
    ClearControlWords();
    const std::string logged = MakeLoggedDataFileName(static_cast<std::int32_t>(logger.Options().serial), "");
    prompts.Then(IDOK);
    CKvrLoggingRetrieve refused(1, shell);
    {
        loggedtest::FailingWrites faults({data, EACCES, 0, true});
        refused.Run(nullptr, 0);
    }
    EXPECT_EQ(refused.GetResult(), rr::OtherError);
    EXPECT_EQ(prompts.Last().Text.toStdString(),
              "Unable to create output file " + logged + "\nPermission denied\n" + kNotCleared);
    ExpectNothingInternal(prompts.Last().Text, "logged-data folder without write permission");
    EXPECT_EQ(logger.ClearsDone(LoggingControl::ClearLoggedDataOffset), 0);
}

// The same with a disk that fills for real: a small file system of its own
// for the images and the logged-data files, where the test may mount one.
// The free space looks ample before the read-out, as when something else
// fills the disk meanwhile.
TEST_F(RetrieveTest, ADiskThatFillsInTheRetrievalIsToldOnce)
{
    std::int64_t imageBytes = 0;
    ASSERT_NO_FATAL_FAILURE(RetrieveOnceKeepingTheData(imageBytes));
    const std::int64_t record = kRecordBytes;
    const std::int64_t records = imageBytes - 2 * record;
    shell.freeSpace = [](const std::string&, std::uint64_t& freeBytes) {
        freeBytes = std::uint64_t {1} << 30;
        return true;
    };

    const struct {
        const char* name;
        std::int64_t size;
        bool image;
        const char* text;
        // Files and folders it holds at most (0: as many as it likes).
        int inodes = 0;
    } cases[] = {
        {"in the read-out", records + record + record / 2, true,
         "No space left on device: %1\n\nSome logged data could not be stored.\n"},
        {"in the logged-data file", imageBytes + 65536, false, "No space left on device: %1\n\n"},
        // Its two folders and the image: the logged-data file cannot be made.
        {"in the read-out, with no room for another file", records + record + record / 2, true,
         "No space left on device: %1\n\nSome logged data could not be stored.\n", 4},
    };
    for (const auto& c : cases) {
        const std::string disk = dir.filePath(QStringLiteral("disk-%1").arg(&c - cases)).toStdString();
        if (!MountSmallFileSystem(disk, c.size, c.inodes))
            GTEST_SKIP() << "no file system of the test's own to fill (not root)";
        folders.Set(LoggingImagesDir, disk + "/images");
        folders.Set(LoggedDataFilesDir, disk + "/data");
        QDir().mkpath(QString::fromStdString(disk + "/images"));
        QDir().mkpath(QString::fromStdString(disk + "/data"));
        ClearControlWords();
        const std::string known = c.image
            ? LoggedDataFiler::GetNextImageFileName() + "-partial"
            : MakeLoggedDataFileName(static_cast<std::int32_t>(logger.Options().serial), "");
        const std::size_t asked = prompts.Asked().size();
        prompts.Then(IDOK).Then(IDOK);
        CKvrLoggingRetrieve retrieve(1, shell);
        retrieve.Run(nullptr, 0);
        EXPECT_EQ(retrieve.GetResult(), rr::ImageWrite) << c.name;
        // The failure's message, then the drive's low-space warning.
        ASSERT_EQ(prompts.Asked().size(), asked + 2) << c.name;
        const QString text = prompts.Asked()[asked].Text;
        EXPECT_EQ(text.toStdString(),
                  kWriteError + QString::fromUtf8(c.text).arg(QString::fromStdString(known)).toStdString() + kNotCleared)
            << c.name;
        ExpectNothingInternal(text, c.name);
        EXPECT_TRUE(prompts.Asked()[asked + 1].Text.startsWith(QStringLiteral("Warning - Low Disk Space"))) << c.name;
        EXPECT_EQ(ControlWord(LoggingControl::AcknowledgeOffset), 0) << c.name;
        EXPECT_EQ(logger.ClearsDone(LoggingControl::ClearLoggedDataOffset), 0) << c.name;
        EXPECT_TRUE(QDir(QString::fromStdString(disk + "/data")).entryList({"*.ld"}, QDir::Files).isEmpty()) << c.name;
        ::umount2(disk.c_str(), MNT_DETACH);
    }
}

// A device of another kind is refused before anything is read, with the
// operation named in the sentence.
struct OtherDeviceRetrieveTest : RetrieveTest {
    OtherDeviceRetrieveTest() : RetrieveTest(simlogger::SimLoggerOptions {.deviceId = 0x0F000102}) {}
};

TEST_F(OtherDeviceRetrieveTest, TheRefusalNamesTheOperation)
{
    SetStatus(4, 1, 1);
    const struct {
        int what;
        bool erase;
        const char* sentence;
    } cases[] = {{1, false, "Cannot get logged data, the device hardware is incompatible with "},
                 {2, false, "Cannot get engine log, the device hardware is incompatible with "},
                 {7, true, "Cannot erase logged data, the device hardware is incompatible with "}};
    for (const auto& c : cases) {
        prompts.Then(IDOK);
        CKvrLoggingRetrieve retrieve(c.what, shell);
        if (c.erase)
            retrieve.EraseLoggingMemory(nullptr);
        else
            retrieve.Run(nullptr, 0);
        EXPECT_EQ(retrieve.GetResult(), rr::WrongHardware) << c.sentence;
        EXPECT_TRUE(retrieve.GetMessage().starts_with(c.sentence)) << retrieve.GetMessage();
        EXPECT_TRUE(DataFiles().isEmpty());
    }
}

// What a Get puts on the disk, and when: the image and its name, then the
// logged-data file and its name, each synced before the logger hears of the
// retrieval or is cleared. A sync the system refuses is a write failure,
// told once with its cause and the file, and the logger keeps its data.
TEST_F(RetrieveTest, NothingIsGivenUpBeforeTheImageAndTheLoggedDataFileAreOnTheDisk)
{
    const std::string images = dir.filePath("images").toStdString() + "/";
    const std::string data = dir.filePath("data").toStdString() + "/";
    using loggedtest::Synced;
    const auto kindOf = [&](const std::string& path) { return loggedtest::SyncedKind(path, images, data); };
    // The logger at each sync: told of nothing, asked for nothing.
    const auto loggerState = [this] {
        const bool untouched = ControlWord(LoggingControl::AcknowledgeOffset) == 0 &&
            ControlWord(LoggingControl::ClearLoggedDataOffset) == 0 &&
            logger.ClearsDone(LoggingControl::ClearLoggedDataOffset) == 0;
        return std::string(untouched ? "untouched" : "acknowledged or cleared");
    };
    enum class Named { Partial, Whole, Wanted };
    const struct {
        const char* name;
        Synced refused;
        Named file;
    } cases[] = {
        {"the image refused", Synced::Image, Named::Partial},
        {"the image's name refused", Synced::ImagesFolder, Named::Whole},
        {"the logged-data file refused", Synced::LoggedData, Named::Wanted},
        {"the logged-data file's name refused", Synced::DataFolder, Named::Wanted},
        {"every sync done", Synced::Other, Named::Wanted},
    };
    for (const auto& c : cases) {
        ClearControlWords();
        GiveLoggedData();
        const std::string whole = LoggedDataFiler::GetNextImageFileName();
        const std::string logged = MakeLoggedDataFileName(static_cast<std::int32_t>(logger.Options().serial), "");
        const std::size_t asked = prompts.Asked().size();
        const bool fails = c.refused != Synced::Other;
        if (fails)
            prompts.Then(IDOK);
        CKvrLoggingRetrieve retrieve(1, shell);
        std::vector<loggedtest::WatchedSyncs::Sync> syncs;
        {
            loggedtest::WatchedSyncs watched(loggerState,
                                             [&](const std::string& path) { return kindOf(path) == c.refused; });
            retrieve.Run(nullptr, 0);
            syncs = watched.Syncs();
        }
        std::vector<Synced> order;
        for (const auto& sync : syncs) {
            if (kindOf(sync.path) == Synced::Other)
                continue;
            EXPECT_EQ(sync.moment, "untouched") << c.name << ": " << sync.path;
            order.push_back(kindOf(sync.path));
        }
        if (!fails) {
            EXPECT_EQ(retrieve.GetResult(), rr::Completed) << c.name << ": " << retrieve.GetMessage();
            EXPECT_EQ(order, (std::vector<Synced> {Synced::Image, Synced::ImagesFolder, Synced::LoggedData,
                                                   Synced::DataFolder}))
                << c.name;
            EXPECT_EQ(retrieve.GetLoggedDataFileName(), logged) << c.name;
            EXPECT_EQ(ControlWord(LoggingControl::AcknowledgeOffset), LoggingControl::RetrievalAcknowledge) << c.name;
            EXPECT_EQ(ControlWord(LoggingControl::ClearLoggedDataOffset), LoggingControl::ClearLoggedData) << c.name;
            continue;
        }
        ASSERT_FALSE(order.empty()) << c.name;
        EXPECT_EQ(order.back(), c.refused) << c.name << ": the retrieval ends at the refused sync";
        EXPECT_EQ(retrieve.GetResult(), rr::ImageWrite) << c.name;
        EXPECT_FALSE(retrieve.Succeeded()) << c.name;
        ASSERT_EQ(prompts.Asked().size(), asked + 1) << c.name << ": one message for the failure";
        const std::string file =
            c.file == Named::Partial ? whole + "-partial" : c.file == Named::Whole ? whole : logged;
        EXPECT_EQ(prompts.Last().Text.toStdString(),
                  std::string(kWriteError) + "Input/output error: " + file + "\n\n" + kNotCleared)
            << c.name;
        EXPECT_EQ(ControlWord(LoggingControl::AcknowledgeOffset), 0) << c.name;
        EXPECT_EQ(ControlWord(LoggingControl::ClearLoggedDataOffset), 0) << c.name;
        EXPECT_EQ(logger.ClearsDone(LoggingControl::ClearLoggedDataOffset), 0) << c.name;
        EXPECT_TRUE(
            QDir(QString::fromStdString(data)).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty())
            << c.name << ": no work file outlives the failure";
    }
}

// A whole image that cannot take its name (something took it meanwhile)
// ends the Get as a write failure that names it: the logger keeps its data,
// and the image keeps every byte under the name it has.
TEST_F(RetrieveTest, AWholeImageThatCannotTakeItsNameIsToldAndNothingIsCleared)
{
    std::int64_t imageBytes = 0;
    ASSERT_NO_FATAL_FAILURE(RetrieveOnceKeepingTheData(imageBytes));
    ClearControlWords();
    CKvrLoggingRetrieve retrieve(1, shell);
    std::string partial;
    WatchingProgress progress;
    progress.onOperation = [&](const std::string& text) {
        if (text != "Logging data retrieved")
            return;
        partial = retrieve.GetImageFileName();
        QFile taker(QString::fromStdString(partial.substr(0, partial.size() - std::strlen("-partial"))));
        ASSERT_TRUE(taker.open(QIODevice::WriteOnly));
        taker.write("taken");
    };
    const std::size_t asked = prompts.Asked().size();
    prompts.Then(IDOK);
    retrieve.Run(&progress, 0);
    ASSERT_TRUE(partial.ends_with("-partial")) << partial;
    EXPECT_EQ(retrieve.GetResult(), rr::ImageWrite);
    EXPECT_FALSE(retrieve.Succeeded());
    ASSERT_EQ(prompts.Asked().size(), asked + 1);
    EXPECT_EQ(prompts.Last().Text.toStdString(),
              std::string(kWriteError) + "File exists: " + partial + "\n\n" + kNotCleared);
    EXPECT_EQ(ControlWord(LoggingControl::AcknowledgeOffset), 0);
    EXPECT_EQ(ControlWord(LoggingControl::ClearLoggedDataOffset), 0);
    EXPECT_EQ(logger.ClearsDone(LoggingControl::ClearLoggedDataOffset), 0);
    EXPECT_EQ(QFileInfo(QString::fromStdString(partial)).size(), imageBytes) << "the image is whole";
    EXPECT_EQ(ReadAll(QString::fromStdString(partial.substr(0, partial.size() - 8))), QByteArray("taken"));
    // It converts still (the conversion judges it by what it holds, not by
    // its name; messages are collected, not shown).
    QuietReporter::On() = true;
    CKvrLoggingRetrieve convert(1, shell);
    convert.ConvertImageFile(partial, dir.filePath("again.ld").toStdString(), nullptr);
    QuietReporter::On() = false;
    ASSERT_FALSE(convert.GetLoggedDataFileName().empty());
    EXPECT_GT(QFileInfo(QString::fromStdString(convert.GetLoggedDataFileName())).size(), 0);
}

// The hidden work file of a logged-data file left by a killed retrieval is
// removed by the next retrieval into its folder; one another copy holds
// while it writes it, and the user's own hidden files, stay. None is ever
// listed, or numbered, as a file of logged data.
TEST_F(RetrieveTest, AWorkFileLeftByAKilledRetrievalGoesAtTheNextRetrievalIntoItsFolder)
{
    GiveLoggedData();
    ASSERT_TRUE(QDir(dir.path()).mkpath("data"));
    const QString data = dir.filePath("data");
    const std::string logged = MakeLoggedDataFileName(static_cast<std::int32_t>(logger.Options().serial), "");
    const QString stem = QFileInfo(QString::fromStdString(logged)).completeBaseName();
    const QString left = data + "/." + stem + ".ld.0badcafe.part";
    const QString live = data + "/." + stem + ".ld.12345678.part";
    const QString own = data + "/.notes.part";
    for (const QString& path : {left, live, own}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    FileHold writing;
    ASSERT_TRUE(writing.Hold(live.toStdString()));
    EXPECT_TRUE(DataFiles().isEmpty());
    EXPECT_EQ(MakeLoggedDataFileName(static_cast<std::int32_t>(logger.Options().serial), ""), logged);

    CKvrLoggingRetrieve retrieve(1, shell);
    retrieve.Run(nullptr, 0);
    ASSERT_EQ(retrieve.GetResult(), rr::Completed) << retrieve.GetMessage();
    EXPECT_EQ(retrieve.GetLoggedDataFileName(), logged);
    EXPECT_EQ(DataFiles(), QStringList {QFileInfo(QString::fromStdString(logged)).fileName()});
    EXPECT_FALSE(QFileInfo::exists(left)) << "left by a killed retrieval";
    EXPECT_TRUE(QFileInfo::exists(live)) << "held by a copy that writes it";
    EXPECT_TRUE(QFileInfo::exists(own)) << "no work file's name";
}
