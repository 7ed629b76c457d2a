#include "foundation/crc.h"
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
constexpr int kChannels = 2;

template <class T>
T GetAt(const QByteArray& bytes, qsizetype at)
{
    T value {};
    std::memcpy(&value, bytes.constData() + at, sizeof value);
    return value;
}

// Stopped, when asked to, once the channels are decoded and being copied
// into the file.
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
    bool IsCancelled() override { return stop && building; }
    void SetCancelled(bool) override {}
    void Reset() override {}
    void Finish() override {}
    void SetPercent(int) override {}
    int GetPosition() override { return 0; }
    void BeginStage(int, int) override {}
    void StageStep(int) override {}

    bool stop = false;
    bool building = false;
};

struct Channel {
    std::uint32_t dataStart = 0;
    std::uint32_t samples = 0;
    std::uint32_t crc = 0;
};

// A log of two 100-per-second channels in so many records, converted; with
// stop, the user stops the build after the first channel is copied.
class LogConversionStop : public ::testing::TestWithParam<std::uint32_t> {
protected:
    QByteArray Convert(bool stop)
    {
        const std::uint32_t records = GetParam();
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

        const std::string image = m_dir.filePath("logimage.001").toStdString();
        {
            PositionedFile file;
            EXPECT_TRUE(file.Open(image, PositionedFile::OpenWrite | PositionedFile::OpenCreate));
            std::vector<std::uint8_t> record(kSector + 12);
            for (std::uint32_t r = 0; r < records; ++r) {
                for (std::size_t i = 12; i < record.size(); ++i)
                    record[i] = static_cast<std::uint8_t>(i * 31 + r);
                const std::uint32_t kind = 0, framesInRecord = frames, sector = records - r;
                std::memcpy(record.data(), &kind, 4);
                std::memcpy(record.data() + 4, &framesInRecord, 4);
                std::memcpy(record.data() + 8, &sector, 4);
                file.WriteAt(record.data(), record.size(),
                             std::int64_t {r} * static_cast<std::int64_t>(record.size()));
            }
        }
        LogConversionInputs in;
        in.imagePath = image;
        in.outputPath = m_dir.filePath(stop ? "stopped.ld" : "whole.ld").toStdString();
        in.what = LogWhatLoggedData;
        in.logging = logging;
        in.sectorSize = kSector;
        in.recordCount = records;
        in.normalFrames = records * frames;
        in.tempFolder = m_dir.path().toStdString();
        channelBytes = in.normalFrames * 100 * 2;

        kvrtest::ScriptedPrompts prompts;
        if (stop)
            prompts.Then(IDYES);
        StoppingProgress progress;
        progress.stop = stop;
        EXPECT_TRUE(WriteLoggedDataFile(in, &progress));
        if (stop) {
            EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Build Stopped"));
        }
        QFile file(QString::fromStdString(in.outputPath));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    static Channel ChannelOf(const QByteArray& ld, int index)
    {
        const auto at = GetAt<std::uint32_t>(ld, 8) + static_cast<qsizetype>(index) * 124;
        // The descriptor's data pointer, sample count and CRC.
        return {GetAt<std::uint32_t>(ld, at + 8), GetAt<std::uint32_t>(ld, at + 12), GetAt<std::uint32_t>(ld, at + 108)};
    }

    QTemporaryDir m_dir;
    std::uint32_t channelBytes = 0;
};

} // namespace

// The user stops after the first channel is copied. The file ends at the
// video synchronisation record as it always did: the second channel's
// samples are not left behind it. The copied channel's CRC covers its
// samples; the other keeps the CRC of the samples that had gone out when
// the build stopped, none of those still in memory: with one record, all of
// them; with seven, more than one buffer holds, so that some went out.
TEST_P(LogConversionStop, StoppedBuildEndsAtTheVideoSyncRecord)
{
    const QByteArray whole = Convert(false);
    const QByteArray ld = Convert(true);
    ASSERT_FALSE(HasFailure());
    const auto data = GetAt<std::uint32_t>(ld, 12);
    const Channel first = ChannelOf(ld, 0), second = ChannelOf(ld, 1);
    EXPECT_EQ(first.dataStart, data);
    EXPECT_EQ(first.samples * 2, channelBytes);
    EXPECT_EQ(first.crc, CalcCrc32(ld.constData() + data, static_cast<int>(channelBytes)));
    EXPECT_EQ(second.dataStart, 0u) << "the second channel was not copied";
    const auto video = GetAt<std::uint32_t>(ld, 64 + 1612);
    EXPECT_EQ(video, data + channelBytes);
    EXPECT_EQ(static_cast<std::uint32_t>(ld.size()), video + 58);

    // The whole conversion has both channels; the stopped one's second
    // channel has a part of its samples, and the CRC of that part.
    const Channel wholeFirst = ChannelOf(whole, 0), wholeSecond = ChannelOf(whole, 1);
    EXPECT_EQ(wholeFirst.crc, first.crc);
    EXPECT_EQ(wholeSecond.samples * 2, channelBytes);
    ASSERT_LE(std::uint64_t {wholeSecond.dataStart} + channelBytes, static_cast<std::uint64_t>(whole.size()));
    EXPECT_EQ(wholeSecond.crc, CalcCrc32(whole.constData() + wholeSecond.dataStart, static_cast<int>(channelBytes)));
    EXPECT_LT(second.samples, wholeSecond.samples);
    EXPECT_EQ(second.crc, CalcCrc32(whole.constData() + wholeSecond.dataStart, static_cast<int>(second.samples * 2)));
    if (GetParam() > 1) {
        EXPECT_GT(second.samples, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Records, LogConversionStop, ::testing::Values(1u, 7u));
