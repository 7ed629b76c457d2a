#include "foundation/crc.h"
#include "foundation/progress.h"
#include "logging/log_conversion.h"
#include "logging/log_decode_ahead.h"
#include "logging/log_image.h"
#include "logging/logged_data_output.h"
#include "logging/logging_rates.h"
#include "platform/positioned_file.h"
#include "tests/support/scripted_prompts.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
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

// Cancel pressed once, when asked to, at the first operation that begins
// with the text: by default once the channels are decoded and being copied
// into the file.
class StoppingProgress final : public IProgress {
public:
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void SetTitle(const std::string&) override {}
    std::string GetTitle() override { return {}; }
    void SetOperation(const std::string& text) override
    {
        if (text.rfind(at, 0) == 0 && !building) {
            building = true;
            firstAt = text;
        }
    }
    void SetDetail(const std::string&) override {}
    void EnableCancel(bool) override {}
    void SetCancelCaption(const std::string&) override {}
    bool IsCancelled() override { return stop && building && !answered; }
    // A No to the question; a stage that begins sets no answer.
    void SetCancelled(bool) override { answered = answered || building; }
    void Reset() override {}
    void Finish() override {}
    void SetPercent(int) override {}
    int GetPosition() override { return 0; }
    void BeginStage(int, int) override {}
    void StageStep(int) override {}

    std::string at = "Building normal channel";
    bool stop = false;
    bool building = false;
    bool answered = false;
    std::string firstAt;
};

// Records held back from a decode ahead until the test lets them go.
class RecordGate {
public:
    // Records from held on wait until Open.
    explicit RecordGate(std::uint32_t held) : m_held(held) {}
    void Open()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_wake.notify_all();
    }
    // False when the record is still held after a bound far past any run.
    bool Pass(std::uint32_t index)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++asked;
        return m_wake.wait_for(lock, std::chrono::seconds(20), [&] { return m_open || index < m_held; });
    }
    std::uint32_t Asked()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return asked;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::uint32_t m_held;
    bool m_open = false;
    std::uint32_t asked = 0;
};

// The decode ahead as the conversion follows it; its stop lets held
// records go, so that the decode can see it.
class GatedAhead final : public IDecodeAhead {
public:
    GatedAhead(CLogDecodeAhead& ahead, RecordGate& gate) : m_ahead(ahead), m_gate(gate) {}
    std::uint32_t Records() const override { return m_ahead.Records(); }
    std::uint32_t WaitPast(std::uint32_t done) override { return m_ahead.WaitPast(done); }
    void Stop() override
    {
        m_ahead.Stop();
        m_gate.Open();
    }
    void Finish() override
    {
        // Without a stop, the records go once the conversion waits for the end.
        m_gate.Open();
        m_ahead.Finish();
    }
    const LdVideoSync& Sync() const override { return m_ahead.Sync(); }
    std::uint32_t FastestValue() const override { return m_ahead.FastestValue(); }
    CSafeFileHandle& File() override { return m_ahead.File(); }
    const std::vector<ILogFileVar*>& Normal() const override { return m_ahead.Normal(); }
    const std::vector<ILogFileVar*>& Fastest() const override { return m_ahead.Fastest(); }

private:
    CLogDecodeAhead& m_ahead;
    RecordGate& m_gate;
};

// How the channels are decoded: from the image by the conversion, or ahead
// of it from the records as they come (straight from the image file here),
// the conversion following.
enum class Decode { FromImage, Ahead, AheadDoneFirst, AheadHeldAtTheSecond };

struct Channel {
    std::uint32_t dataStart = 0;
    std::uint32_t samples = 0;
    std::uint32_t crc = 0;
};

// A log of two 100-per-second channels in so many records, converted; with
// stop, the user stops at the first operation that begins with stopAt.
class LogConversionStop : public ::testing::TestWithParam<std::uint32_t> {
protected:
    QByteArray Convert(bool stop, Decode decode = Decode::FromImage,
                       const std::string& stopAt = "Building normal channel")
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
        // Each conversion makes its file afresh.
        QFile::remove(QString::fromStdString(in.outputPath));
        channelBytes = in.normalFrames * 100 * 2;

        RecordGate gate(decode == Decode::AheadHeldAtTheSecond ? 1 : records);
        std::optional<CLogDecodeAhead> ahead;
        std::optional<GatedAhead> gated;
        CLoggedDataOutput output(in.outputPath);
        if (decode != Decode::FromImage) {
            // Oldest first: the image holds the newest first.
            const auto source = [&gate, image, records](std::uint32_t index, std::uint8_t* into) {
                if (!gate.Pass(index))
                    return false;
                PositionedFile file;
                const std::int64_t bytes = kSector + 12;
                return file.Open(image, PositionedFile::OpenRead) &&
                    file.ReadAt(into, bytes, (records - 1 - index) * bytes) == bytes;
            };
            ahead.emplace(in, source);
            EXPECT_TRUE(ahead->Running());
            EXPECT_TRUE(ahead->Fits(in));
            EXPECT_TRUE(output.Adopt(ahead->Output()));
            in.workPath = output.WorkPath();
            in.ahead = &gated.emplace(*ahead, gate);
            if (decode == Decode::AheadDoneFirst)
                for (std::uint32_t done = 0; done < records;)
                    done = ahead->WaitPast(done);
        }

        kvrtest::ScriptedPrompts prompts;
        if (stop)
            prompts.Then(IDYES);
        StoppingProgress progress;
        progress.stop = stop;
        progress.at = stopAt;
        EXPECT_TRUE(WriteLoggedDataFile(in, &progress));
        if (stop) {
            EXPECT_EQ(prompts.Last().Caption,
                      QString::fromStdString(stopAt.rfind("Building", 0) == 0 ? "Build Stopped" : "Convert Stopped"));
        }
        stoppedAt = progress.firstAt;
        sourceAsked = gate.Asked();
        if (decode != Decode::FromImage) {
            EXPECT_EQ(output.Commit(), in.outputPath);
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
    void ExpectStoppedBuild(const QByteArray& whole, const QByteArray& ld);

    std::string stoppedAt;
    std::uint32_t sourceAsked = 0;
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
    for (const Decode decode : {Decode::FromImage, Decode::Ahead}) {
        SCOPED_TRACE(decode == Decode::Ahead ? "decoded ahead" : "decoded from the image");
        const QByteArray whole = Convert(false, decode);
        const QByteArray ld = Convert(true, decode);
        ASSERT_FALSE(HasFailure());
        ExpectStoppedBuild(whole, ld);
    }
}

void LogConversionStop::ExpectStoppedBuild(const QByteArray& whole, const QByteArray& ld)
{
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

// Decoded ahead, the file is the one the conversion makes from the image.
TEST_P(LogConversionStop, DecodeAheadGivesTheFileOfTheImage)
{
    const QByteArray fromImage = Convert(false);
    const QByteArray ahead = Convert(false, Decode::Ahead);
    ASSERT_FALSE(HasFailure());
    EXPECT_GT(ahead.size(), 0);
    EXPECT_TRUE(ahead == fromImage);
}

// The convert's stop question while the decode ahead runs, and after it
// ended: Yes stops the decode still running (no record past the one the
// question came after is asked for but the one being read), or drops the
// decode already done. Either way the file is what a stop leaves: no
// channel copied, and the file ends at the video synchronisation record
// just past the sections before the channels.
TEST_P(LogConversionStop, StopWhileDecodingAheadEndsTheDecodeOrDropsIt)
{
    const std::uint32_t records = GetParam();
    for (const Decode decode : {Decode::AheadHeldAtTheSecond, Decode::AheadDoneFirst}) {
        const bool held = decode == Decode::AheadHeldAtTheSecond;
        SCOPED_TRACE(held ? "decode running" : "decode done");
        const QByteArray ld = Convert(true, decode, "Converting sector");
        ASSERT_FALSE(HasFailure());
        EXPECT_EQ(stoppedAt, "Converting sector " + std::to_string(held ? 1 : records) + " of " +
                      std::to_string(records));
        if (held) {
            EXPECT_LE(sourceAsked, std::min(records, 2u)) << "the decode stopped";
        } else {
            EXPECT_EQ(sourceAsked, records);
        }
        const auto data = GetAt<std::uint32_t>(ld, 12);
        EXPECT_EQ(ChannelOf(ld, 0).dataStart, 0u);
        EXPECT_EQ(ChannelOf(ld, 1).dataStart, 0u);
        EXPECT_EQ(GetAt<std::uint32_t>(ld, 64 + 1612), data);
        EXPECT_EQ(static_cast<std::uint32_t>(ld.size()), data + 58);
    }
}

INSTANTIATE_TEST_SUITE_P(Records, LogConversionStop, ::testing::Values(1u, 7u));
