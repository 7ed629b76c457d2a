#include "foundation/progress.h"
#include "logging/log_conversion.h"
#include "logging/log_image.h"
#include "logging/logging_rates.h"
#include "platform/positioned_file.h"
#include "tests/support/scripted_prompts.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kSector = 65536;
constexpr std::uint32_t kRecords = 7;
constexpr int kChannels = 2;

template <class T>
T GetAt(const QByteArray& bytes, qsizetype at)
{
    T value {};
    std::memcpy(&value, bytes.constData() + at, sizeof value);
    return value;
}

// Stopped once the channels are decoded and being copied into the file.
class StoppingProgress final : public IProgress {
public:
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void SetTitle(const std::string&) override {}
    std::string GetTitle() override { return {}; }
    void SetOperation(const std::string& text) override
    {
        if (text.rfind("Building normal channel", 0) == 0)
            building = true;
    }
    void SetDetail(const std::string&) override {}
    void EnableCancel(bool) override {}
    void SetCancelCaption(const std::string&) override {}
    bool IsCancelled() override { return building; }
    void SetCancelled(bool) override {}
    void Reset() override {}
    void Finish() override {}
    void SetPercent(int) override {}
    int GetPosition() override { return 0; }
    void BeginStage(int, int) override {}
    void StageStep(int) override {}

    bool building = false;
};

} // namespace

// Two channels with more samples than fit in memory, so that both go to the
// file while they are decoded; the user stops after the first is copied.
// The file ends at the video synchronisation record as it always did: the
// second channel's samples are not left behind it.
TEST(LogConversionStop, StoppedBuildEndsAtTheVideoSyncRecord)
{
    QTemporaryDir dir;
    std::vector<std::uint8_t> logging(logging_block::kBytes, 0);
    for (int i = 0; i < kChannels; ++i) {
        std::uint8_t* e = logging.data() + logging_block::kNormalEntries + i * logging_block::kEntryBytes;
        const std::int16_t id = static_cast<std::int16_t>(i + 1), code = 6;
        const std::uint16_t mask = LogRateMasks[6];
        std::memcpy(e + logging_block::kEntryChannel, &id, 2);
        std::memcpy(e + logging_block::kEntryRateCode, &code, 2);
        std::memcpy(e + logging_block::kEntryMask, &mask, 2);
    }
    const std::int16_t count = kChannels;
    std::memcpy(logging.data() + logging_block::kNormalCount, &count, 2);
    const std::int32_t words = WordsPerFrame(logging.data() + logging_block::kNormalEntries, kChannels);
    std::memcpy(logging.data() + logging_block::kNormalWordsPerFrame, &words, 4);
    const std::uint16_t frames = FramesPerSector(kSector, words);
    std::memcpy(logging.data() + logging_block::kFramesPerSector, &frames, 2);

    const std::string image = dir.filePath("logimage.001").toStdString();
    {
        PositionedFile file;
        ASSERT_TRUE(file.Open(image, PositionedFile::OpenWrite | PositionedFile::OpenCreate));
        std::vector<std::uint8_t> record(kSector + 12);
        for (std::uint32_t r = 0; r < kRecords; ++r) {
            for (std::size_t i = 12; i < record.size(); ++i)
                record[i] = static_cast<std::uint8_t>(i * 31 + r);
            const std::uint32_t kind = 0, framesInRecord = frames, sector = kRecords - r;
            std::memcpy(record.data(), &kind, 4);
            std::memcpy(record.data() + 4, &framesInRecord, 4);
            std::memcpy(record.data() + 8, &sector, 4);
            file.WriteAt(record.data(), record.size(), std::int64_t {r} * static_cast<std::int64_t>(record.size()));
        }
    }
    LogConversionInputs in;
    in.imagePath = image;
    in.outputPath = dir.filePath("out.ld").toStdString();
    in.what = LogWhatLoggedData;
    in.logging = logging;
    in.sectorSize = kSector;
    in.recordCount = kRecords;
    in.normalFrames = kRecords * frames;
    in.tempFolder = dir.path().toStdString();
    // More than the half of the largest channel budget that one buffer holds.
    ASSERT_GT(std::uint64_t {in.normalFrames} * 100 * 2, 64u * GetMemoryPageSize() / 2);

    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES);
    StoppingProgress progress;
    ASSERT_TRUE(WriteLoggedDataFile(in, &progress));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Build Stopped"));

    QFile file(QString::fromStdString(in.outputPath));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray ld = file.readAll();
    const auto descriptors = GetAt<std::uint32_t>(ld, 8);
    const auto data = GetAt<std::uint32_t>(ld, 12);
    const std::uint32_t channelBytes = in.normalFrames * 100 * 2;
    EXPECT_EQ(GetAt<std::uint32_t>(ld, descriptors + 8), data);
    EXPECT_EQ(GetAt<std::uint32_t>(ld, descriptors + 124 + 8), 0u) << "the second channel was not copied";
    const auto video = GetAt<std::uint32_t>(ld, 64 + 1612);
    EXPECT_EQ(video, data + channelBytes);
    EXPECT_EQ(static_cast<std::uint32_t>(ld.size()), video + 58);
}
