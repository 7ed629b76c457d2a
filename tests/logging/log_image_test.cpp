/*
 * Writes device log images to a temporary folder, reads them back and checks the fields, the
 * refusals and the loading into a configuration document. Write builds a file through
 * CLogImageWriter, Patch overwrites chosen bytes in it, and Failure turns the reader's exception
 * into text to compare. The path and the configuration bytes are shared fixture state, so a file
 * must be written before it is patched or read, and a second Write replaces the first. The status
 * test needs no file and decodes raw byte blocks. The load test runs on the same fixture with
 * scripted or collected prompts.
 */
#include "logging/log_image.h"

#include "config/document/device_config_t.h"
#include "foundation/file_exceptions.h"
#include "logging/log_image_load.h"
#include "tests/config/document/document_test_support.h"
#include "tests/support/scripted_prompts.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "tests/comms/comms_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The writer is given this times ten and the reader gets it plain, so 17 matches a stored 170
// while 18 is refused.
constexpr std::uint16_t kVersion = 17;
// A record takes this many bytes plus 12, here 1036. The reader needs the same size to step from
// one record to the next.
constexpr std::uint32_t kSector = 1024;

struct LogImageTest : ::testing::Test {
    QTemporaryDir dir;
    // Built from dir, so dir must stay declared above it: members are initialised in declaration
    // order.
    std::string path = dir.filePath("logimage.001").toStdString();
    std::vector<std::uint8_t> config = std::vector<std::uint8_t>(log_image::kConfigBytes, 0x11);

    // An image of the what-flags with records of the kinds given.
    void Write(std::uint32_t what, const std::string& custom, const std::string& id,
               const std::vector<std::uint32_t>& kinds, bool withConfig = true)
    {
        CLogImageWriter writer;
        // ASSERT_TRUE returns from the enclosing function on failure, which is why this helper has
        // to return void.
        ASSERT_TRUE(writer.Create(path));
        writer.WriteHeader(what, 1234, kVersion * 10, withConfig ? config.data() : nullptr, custom);
        std::vector<std::uint8_t> status(log_image::kStatusBytes, 0);
        // Byte 36 is where LogStatus::Decode finds framesInNewest. A single non-zero byte in the
        // block shows on reading back that the status was taken from the right offset.
        status[36] = 7;
        std::vector<std::uint8_t> engine(log_image::kEngineLogBytes, 0xE1);
        writer.WriteDeviceBlocks(what, id, status.data(), engine.data(), nullptr);
        std::uint32_t n = 0;
        for (const std::uint32_t kind : kinds) {
            std::vector<std::uint8_t> record(kSector + 12, 0x5A);
            std::memcpy(record.data(), &kind, 4);
            // Counts run 10, 11, 12 and so on in file order. As they differ, a total per kind
            // shows which records were added to it.
            const std::uint32_t frames = 10 + n++;
            std::memcpy(record.data() + 4, &frames, 4);
            writer.WriteSectorRecord(record.data(), static_cast<std::uint32_t>(record.size()));
        }
        writer.Close();
    }
    std::vector<std::uint8_t> Bytes() const
    {
        QFile file(QString::fromStdString(path));
        file.open(QIODevice::ReadOnly);
        const QByteArray all = file.readAll();
        return std::vector<std::uint8_t>(all.begin(), all.end());
    }
    // Overwrites bytes in place and leaves the rest of the file as it was. ReadWrite matters here:
    // QFile truncates the file when it is opened with WriteOnly alone.
    void Patch(std::size_t at, const void* data, std::size_t size) const
    {
        QFile file(QString::fromStdString(path));
        file.open(QIODevice::ReadWrite);
        file.seek(static_cast<qint64>(at));
        file.write(static_cast<const char*>(data), static_cast<qint64>(size));
    }
    // Gives the exception text, or "(read)" when the reader returns normally. That includes any
    // returned result, so it does not tell Loaded from NoConfiguration or Stopped.
    std::string Failure(std::uint16_t version = kVersion)
    {
        LogImageContents contents;
        try {
            ReadLogImage(path, version, kSector, nullptr, contents, nullptr);
        } catch (const Exception& e) {
            return e.what();
        }
        return "(read)";
    }
};

} // namespace

TEST_F(LogImageTest, WrittenImageReadsBack)
{
    Write(LogWhatLoggedData | LogWhatEngineLogs, "custom", "KVR V1.5", {0, 1, 0, 2, 9});
    const auto bytes = Bytes();
    std::int16_t version = 0;
    std::memcpy(&version, bytes.data() + 4, 2);
    EXPECT_EQ(version, 170);
    EXPECT_EQ(bytes[17], 2);
    std::uint32_t stored = 0;
    // The stored size covers the configuration and the customisations together; the 6 is the
    // length of "custom".
    std::memcpy(&stored, bytes.data() + 20, 4);
    EXPECT_EQ(stored, 811352u + 6u);

    LogImageContents contents;
    int configurationCalls = 0;
    // The step runs once, after the customisations have been read, so it can already inspect them.
    ASSERT_EQ(ReadLogImage(path, kVersion, kSector, nullptr, contents,
                           [&](LogImageContents& c) {
                               ++configurationCalls;
                               EXPECT_EQ(c.customisations, std::vector<std::uint8_t>({'c', 'u', 's', 't', 'o', 'm'}));
                               return true;
                           }),
              LogImageRead::Loaded);
    EXPECT_EQ(configurationCalls, 1);
    EXPECT_EQ(contents.header.serial, 1234u);
    EXPECT_EQ(contents.configImage, config);
    EXPECT_EQ(contents.identification, "KVR V1.5");
    EXPECT_EQ(contents.status[36], 7);
    // Index 3263 is the last of the 3264 bytes, so a block read short or shifted would show here.
    EXPECT_EQ(contents.engineLogs[3263], 0xE1);
    // The flags ask for no tell-tales, yet the block is still there at its full 80 bytes, filled
    // with zeros.
    EXPECT_EQ(contents.tellTales, std::vector<std::uint8_t>(80, 0));
    EXPECT_EQ(contents.recordCount, 5u);
    // Frames 10..14 by kind; kind 9 is counted but not added.
    EXPECT_EQ(contents.frameTotals, (std::array<std::uint32_t, 4> {10 + 12, 11, 13, 0}));
    // In file order: the 52-byte header, the configuration, "custom", 410 further bytes, the
    // two-byte text length, the 8 characters of "KVR V1.5", the status and the engine logs. The
    // sum is 815274. A change to any of these blocks moves the records and this figure.
    EXPECT_EQ(contents.recordsOffset, 52u + 811352u + 6u + 408u + 2u + 2u + 8u + 180u + 3264u);

    // The configuration step can stop the read.
    EXPECT_EQ(ReadLogImage(path, kVersion, kSector, nullptr, contents, [](LogImageContents&) { return false; }),
              LogImageRead::Stopped);
}

TEST_F(LogImageTest, TrailingPartRecordAndEngineLogsOnly)
{
    Write(LogWhatLoggedData, "", "", {0, 0, 0});
    {
        QFile file(QString::fromStdString(path));
        file.open(QIODevice::Append);
        // Half a sector cannot hold a whole 1036-byte record, so the reader must leave it out of
        // the count and not fail.
        file.write(QByteArray(kSector / 2, 'x'));
    }
    LogImageContents contents;
    ASSERT_EQ(ReadLogImage(path, kVersion, kSector, nullptr, contents, nullptr), LogImageRead::Loaded);
    EXPECT_EQ(contents.recordCount, 3u);
    // 10 + 11 + 12 from the three whole records.
    EXPECT_EQ(contents.frameTotals[0], 33u);

    // Engine logs only: no status, the engine logs right after the text.
    Write(LogWhatEngineLogs, "", "abc", {});
    ASSERT_EQ(ReadLogImage(path, kVersion, kSector, nullptr, contents, nullptr), LogImageRead::Loaded);
    EXPECT_EQ(contents.engineLogs, std::vector<std::uint8_t>(3264, 0xE1));
    // The same contents object held a status with a 7 in it after the read above, so zeros here
    // also prove that a new read clears what the last one left.
    EXPECT_EQ(contents.status, std::vector<std::uint8_t>(180, 0));
    EXPECT_EQ(contents.recordCount, 0u);
}

TEST_F(LogImageTest, ConfigurationAbsentOrOldHeader)
{
    // Passing no configuration makes the writer store a size of 0, which the reader reports as a
    // result and not as an exception.
    Write(LogWhatLoggedData, "", "", {}, false);
    LogImageContents contents;
    EXPECT_EQ(ReadLogImage(path, kVersion, kSector, nullptr, contents, nullptr), LogImageRead::NoConfiguration);

    // Header version 1 with a stored size of 0 still expects the configuration.
    const std::uint8_t one = 1;
    // Byte 17 is the header version, written as 2. With 1 the reader goes on to fetch 811352
    // configuration bytes that this short file does not hold, hence the end-of-file error.
    Patch(17, &one, 1);
    EXPECT_EQ(Failure(), "File read error - EOF Error reading from file");
}

TEST_F(LogImageTest, RefusedHeadersAndLengths)
{
    Write(LogWhatLoggedData, "", "", {});
    EXPECT_EQ(Failure(18), "The image file is from an incompatible version of " + QGuiApplication::applicationDisplayName().toStdString());
    const std::uint8_t marker = 1;
    Patch(16, &marker, 1);
    // The origin check comes first, whatever the version.
    EXPECT_EQ(Failure(18), "This image file was not created by " + QGuiApplication::applicationDisplayName().toStdString());

    struct Case {
        std::int16_t length;
        bool passes;
    };
    // 1024 is the longest text accepted and 1025 the first refused. For -1 the text itself is
    // empty, and only the patched length field is negative.
    for (const Case c : {Case {1024, true}, Case {1025, false}, Case {-1, false}}) {
        Write(LogWhatLoggedData, "", std::string(static_cast<std::size_t>(std::max<int>(c.length, 0)), 'v'), {});
        // Position of the text length when there are no customisations: 811814. The patch sets it
        // whatever the writer stored there.
        const std::size_t at = 52 + 811352 + 408 + 2;
        Patch(at, &c.length, 2);
        if (c.passes)
            EXPECT_EQ(Failure(), "(read)");
        else
            EXPECT_EQ(Failure(), "File format not valid " + path + " - CopyRight length in image file is too large")
                << c.length;
    }

    // A customisation length beyond the file is refused before it is read.
    Write(LogWhatLoggedData, "", "", {});
    // Taking off the configuration leaves a customisation length of 0x7FFFFFF0, still positive as
    // a signed 32-bit number, so a check for negative lengths alone would not catch it.
    const std::uint32_t huge = 811352u + 0x7FFFFFF0u;
    Patch(20, &huge, 4);
    EXPECT_EQ(Failure(), "File read error - EOF Error reading from file");

    const std::uint32_t nonZero = 5;
    Write(LogWhatLoggedData, "", "", {});
    // The first four bytes must be 0. The version itself still matches here, so this check alone
    // brings the refusal.
    Patch(0, &nonZero, 4);
    EXPECT_NE(Failure().find("incompatible version"), std::string::npos);
    // The lambda gives an empty string if nothing is thrown, so a missing exception fails the
    // comparison too.
    EXPECT_EQ([&] {
        LogImageContents contents;
        try {
            ReadLogImage(dir.filePath("missing").toStdString(), kVersion, kSector, nullptr, contents, nullptr);
        } catch (const Exception& e) {
            return std::string(e.what());
        }
        return std::string();
    }(),
              "File read error - Unable to open image file");
}

TEST(LogStatus, DecodedFieldsAndRetrievableData)
{
    std::vector<std::uint8_t> bytes(log_image::kStatusBytes, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); };
    auto put16 = [&](std::size_t at, std::int16_t v) { std::memcpy(bytes.data() + at, &v, 2); };
    // An all-zero status is the baseline: nothing is logged, so there is nothing to retrieve.
    EXPECT_FALSE(HasRetrievableData(LogStatus::Decode(bytes.data())));
    put32(0, 8);
    put32(12, 5);
    put16(32, 3);
    put16(36, 9);
    put16(104, 1);
    const LogStatus status = LogStatus::Decode(bytes.data());
    EXPECT_EQ(status.normal.sectorCount, 8u);
    EXPECT_EQ(status.normal.newestSector, 5u);
    EXPECT_EQ(status.normal.firstSector, 3u);
    EXPECT_EQ(status.normal.framesInNewest, 9u);
    EXPECT_EQ(status.loggingPaused, 1);
    EXPECT_TRUE(HasRetrievableData(status));

    // A fastest-lap ring counts only with a lap marker that holds a lap.
    std::vector<std::uint8_t> lap(log_image::kStatusBytes, 0);
    // Sets a 16-bit 1 in the fastest-lap part, which starts at 144. The marker 12 bytes into that
    // part decides whether it counts: -1 means no lap, 3 a real one.
    std::memcpy(lap.data() + 144 + 4, "\x01\x00", 2);
    const std::int32_t none = -1;
    std::memcpy(lap.data() + 144 + 12, &none, 4);
    EXPECT_FALSE(HasRetrievableData(LogStatus::Decode(lap.data())));
    const std::int32_t marker = 3;
    std::memcpy(lap.data() + 144 + 12, &marker, 4);
    EXPECT_TRUE(HasRetrievableData(LogStatus::Decode(lap.data())));
    std::vector<std::uint8_t> burst(log_image::kStatusBytes, 0);
    // Everything else stays zero, so this one field in the part at 72 is enough to make data
    // retrievable.
    burst[72 + 6] = 2;
    EXPECT_TRUE(HasRetrievableData(LogStatus::Decode(burst.data())));
}

namespace {

struct LoadTest : LogImageTest {
    void SetUp() override { doctest_support::QuietChannelFilers(); }
};

} // namespace

TEST_F(LoadTest, ConfigurationAndCustomisationsGoIntoTheDocument)
{
    CDeviceConfigT<Dev_WFT> document;
    // The image's own configuration, recording customisations it does not carry.
    config.assign(document.GetImage(), document.GetImage() + log_image::kConfigBytes);
    // Offset 16 holds the recorded size of the customisations. Write is then given an empty text,
    // and the mismatch between 4 and 0 raises the warning.
    const std::uint32_t recorded = 4;
    std::memcpy(config.data() + 16, &recorded, 4);
    // A marker byte to look for in the document later, as proof that the image's configuration
    // replaced the document's own.
    config[5000] = 0x77;
    Write(LogWhatLoggedData, "", "id", {0});

    LogImageContents contents;
    {
        kvrtest::ScriptedPrompts prompts;
        // Answering No must end the load with false.
        prompts.Then(IDNO);
        EXPECT_FALSE(LoadLogImage(path, document, false, nullptr, contents));
        EXPECT_EQ(prompts.Last().Caption, "Read error");
        EXPECT_EQ(prompts.Last().Text.toStdString(),
                  std::string(log_image_texts::kCustomisationsMissing) + "\r\n\r\nDo you want to continue ?");
    }
    // Quiet mode collects the warning, answers Yes and goes on.
    kvrtest::QuietReporter reporter;
    reporter.Quiet = true;
    ASSERT_TRUE(LoadLogImage(path, document, true, nullptr, contents));
    EXPECT_EQ(reporter.Collected, QStringList {QString::fromUtf8(log_image_texts::kCustomisationsMissing)});
    EXPECT_EQ(document.GetImage()[5000], 0x77);
    EXPECT_EQ(contents.recordCount, 0u); // the KVR sector is far larger than the test's record

    // A stored size of 0: the warning and no conversion; quiet, it is collected.
    Write(LogWhatLoggedData, "", "id", {}, false);
    // The reporter still holds the warning from the load before, which would make the list
    // comparison below fail.
    reporter.Collected.clear();
    EXPECT_FALSE(LoadLogImage(path, document, true, nullptr, contents));
    EXPECT_EQ(reporter.Collected, QStringList {QString::fromUtf8(log_image_texts::kNoConfiguration)});
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    EXPECT_FALSE(LoadLogImage(path, document, false, nullptr, contents));
    EXPECT_EQ(prompts.Last().Caption, "No configuration found");
    EXPECT_EQ(prompts.Last().Text.toStdString(), log_image_texts::kNoConfiguration);
}
