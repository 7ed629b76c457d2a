#include "logging/kvr_logging_retrieve.h"

#include "comms/command_words.h"
#include "config/document/config_image.h"
#include "config/file/device_config_filer.h"
#include "foundation/crc.h"
#include "foundation/named_directories.h"
#include "logging/logging_rates.h"
#include "tests/support/scripted_prompts.h"
#include "tests/workflow/transfer_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace transfertest;
namespace ci = config_image;
namespace rr = retrieve_result;

constexpr std::uint32_t kSector = 0x80000;
constexpr std::int32_t kChannels = 3;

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

// The logger holds a configuration with three channels logged at 100 per
// second, made for it; its logging status and sectors are set per case.
struct RetrieveTest : ::testing::Test {
    explicit RetrieveTest(simlogger::SimLoggerOptions loggerOptions = {}) : logger(loggerOptions)
    {
        SetNamedDirectory(LoggingImagesDir, dir.filePath("images").toStdString());
        SetNamedDirectory(LoggedDataFilesDir, dir.filePath("data").toStdString());
        QDir(dir.path()).mkpath("images");
        InstallConfigTransfer({[] { return std::string(); }});
        previousPause = SetConfigTransferPause([this](int ms) { logger.AdvanceTime(ms); });
        shell.connect = [this] {
            ++connects;
            return std::make_unique<CDashComms>(PipeTransport(logger), kDashCommsRememberIdentity, nullptr,
                                                std::set<eHALT_REASON> {});
        };
        shell.isPasswordSet = [](int, const std::uint8_t*) { return false; };
        shell.checkPassword = [](int, const std::uint8_t*, CDeviceComms&) { return true; };
        shell.retrieveOptions = [this] { return options; };
        shell.showNotAvailable = [this](const QString& what) { notAvailable.push_back(what); };
        shell.clock = {[this] { return elapsed; },
                       [this](int ms) {
                           elapsed += static_cast<std::uint32_t>(ms);
                           logger.AdvanceTime(ms);
                       }};
        StoreConfiguration(logger.Options().serial);
    }
    ~RetrieveTest() override { SetConfigTransferPause(previousPause); }

    void StoreConfiguration(std::uint32_t serial)
    {
        KvrDocument source;
        std::uint8_t* logging = source.GetImage() + ci::kLoggingOffset;
        std::memset(logging, 0, logging_block::kBytes);
        for (std::int32_t i = 0; i < kChannels; ++i) {
            std::uint8_t* e = logging + logging_block::kNormalEntries + i * logging_block::kEntryBytes;
            const std::int16_t id = static_cast<std::int16_t>(5 + i), code = 6;
            const std::uint16_t mask = LogRateMasks[6];
            std::memcpy(e + logging_block::kEntryChannel, &id, 2);
            std::memcpy(e + logging_block::kEntryRateCode, &code, 2);
            std::memcpy(e + logging_block::kEntryMask, &mask, 2);
        }
        const std::int16_t count = kChannels;
        std::memcpy(logging + logging_block::kNormalCount, &count, 2);
        words = WordsPerFrame(logging + logging_block::kNormalEntries, kChannels);
        framesPerSector = FramesPerSector(kSector, words);
        // The logger keeps the frame size high half first.
        const std::uint32_t stored = (static_cast<std::uint32_t>(words) << 16) | (static_cast<std::uint32_t>(words) >> 16);
        std::memcpy(logging + logging_block::kNormalWordsPerFrame, &stored, 4);
        std::memcpy(logging + logging_block::kFramesPerSector, &framesPerSector, 2);
        const std::string raw = source.GetFiler()->BuildCustomisationBlock();
        Bytes block(raw.begin(), raw.end());
        while (block.size() % 4 != 0)
            block.push_back(0);
        source.StampImage(static_cast<std::int32_t>(serial), CalcCrc32(block.data(), static_cast<int>(block.size())),
                          100, static_cast<std::uint32_t>(block.size()), 0);
        StoreSwapped(logger, 0, Bytes(source.GetImage(), source.GetImage() + kImageSize));
        StoreSwapped(logger, kImageSize, block);
    }

    // The logging status as the logger keeps it: 16-bit words high byte
    // first, the five 32-bit fields high half first.
    void SetStatus(std::uint32_t sectors, std::uint32_t full, std::uint32_t newest)
    {
        Bytes status(180, 0);
        const std::uint32_t fields[5] = {sectors, full, 0, newest, 0};
        for (int i = 0; i < 5; ++i) {
            const std::uint32_t device = (fields[i] << 16) | (fields[i] >> 16);
            std::memcpy(status.data() + 4 * i, &device, 4);
        }
        Bytes& area = logger.Area(MemoryArea::LogStatus);
        area.resize(180);
        for (std::size_t i = 0; i < 180; ++i)
            if (i < 104 || i > 105) // the pause word is the logger's own
                area[i] = status[i ^ 1u];
    }
    void GiveSector(std::uint32_t sector, std::uint8_t seed)
    {
        Bytes bytes(kSector, 0);
        bytes[0] = static_cast<std::uint8_t>(sector >> 24);
        bytes[1] = static_cast<std::uint8_t>(sector >> 16);
        bytes[2] = static_cast<std::uint8_t>(sector >> 8);
        bytes[3] = static_cast<std::uint8_t>(sector);
        for (std::uint32_t i = 256; i < kSector; ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 7 + seed);
        logger.SetLogSector(sector, bytes);
    }
    std::uint16_t ControlWord(std::uint32_t offset)
    {
        const Bytes& control = logger.Area(MemoryArea::Control);
        return control.size() < offset + 2
            ? 0
            : static_cast<std::uint16_t>((control[offset] << 8) | control[offset + 1]);
    }
    QStringList DataFiles() const { return QDir(dir.filePath("data")).entryList({"*.ld"}, QDir::Files); }

    QuietChannelFiles quietFiles;
    QTemporaryDir dir;
    simlogger::SimLogger logger;
    kvrtest::ScriptedPrompts prompts;
    std::function<void(int)> previousPause;
    LoggingShell shell;
    int options = retrieve_options::AlwaysClear << retrieve_options::ChoiceShift;
    std::uint32_t elapsed = 0;
    int connects = 0;
    std::vector<QString> notAvailable;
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
    EXPECT_EQ(ControlWord(LoggingControl::ClearLoggedDataOffset), LoggingControl::ClearLoggedData);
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

TEST_F(RetrieveTest, ClearChoicesDecideWhetherTheMemoryIsCleared)
{
    const struct {
        const char* name;
        int choice;
        int answer; // to the clear question; 0 when none is asked
        std::uint16_t cleared;
    } cases[] = {{"never", retrieve_options::NeverClear, 0, 0},
                 {"ask, no", retrieve_options::AskToClear, IDNO, 0},
                 {"ask, yes", retrieve_options::AskToClear, IDYES, LoggingControl::ClearLoggedData}};
    for (const auto& c : cases) {
        logger.Area(MemoryArea::Control).assign(logger.Area(MemoryArea::Control).size(), 0);
        SetStatus(4, 1, 1);
        GiveSector(0, 3);
        options = c.choice << retrieve_options::ChoiceShift;
        if (c.answer != 0)
            prompts.Then(c.answer);
        CKvrLoggingRetrieve retrieve(1, shell);
        retrieve.Run(nullptr, 0);
        EXPECT_EQ(retrieve.GetResult(), rr::Completed) << c.name;
        EXPECT_EQ(ControlWord(LoggingControl::ClearLoggedDataOffset), c.cleared) << c.name;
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
    EXPECT_EQ(ControlWord(LoggingControl::ClearLoggedDataOffset), LoggingControl::ClearLoggedData);
    EXPECT_EQ(ControlWord(LoggingControl::AcknowledgeOffset), 0);
    EXPECT_TRUE(DataFiles().isEmpty());
}

// The two extra Get Logged Data modes make no channel data files: the file
// gets its other sections and no channels, and the logger is still acknowledged.
TEST_F(RetrieveTest, ModesWithoutChannelFilesWriteNoChannels)
{
    for (const int mode : {1, 2}) {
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
