#include "config/checks/setup_template.h"
#include "device/quarn_device.h"
#include "foundation/file_exceptions.h"
#include "tests/config/checks/checks_test_support.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace checks_test;

namespace {

class SetupTemplateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QuietChannelFilers();
        ASSERT_NE(source.AddSlave(4), nullptr);
        source.InputPins().back()->SetChannelId(321);
        WriteSetupTemplate(bytes, source.GetRootDevice());
    }

    static void PutInt32(std::string& text, std::size_t at, std::int32_t value)
    {
        for (int i = 0; i < 4; ++i)
            text[at + i] = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
    }

    CChecksDocument source;
    CChecksDocument target;
    std::ostringstream bytes;
};

TEST_F(SetupTemplateTest, WrittenTreeReadsBackIntoADeviceOfTheSameType)
{
    const std::string file = bytes.str();
    ASSERT_GT(file.size(), 256u);
    EXPECT_EQ(file.substr(0, 6), "GEXNET");
    ASSERT_FALSE(target.GetRootDevice()->IsEqual(source.GetRootDevice()));
    std::istringstream in(file);
    EXPECT_TRUE(ReadSetupTemplate(in, target.GetRootDevice()));
    EXPECT_TRUE(target.GetRootDevice()->IsEqual(source.GetRootDevice()));
    EXPECT_EQ(target.InputPins().back()->GetChannelId(), 321);
}

TEST_F(SetupTemplateTest, TemplatesThatDoNotFitLeaveTheDeviceAlone)
{
    const std::string file = bytes.str();
    // Another hardware type: a slave unit of type 5.
    IQuarnDevice* other = target.AddSlave(5);
    ASSERT_NE(other, nullptr);
    {
        std::istringstream in(file);
        EXPECT_FALSE(ReadSetupTemplate(in, other));
        EXPECT_EQ(other->GetHardwareType(), 5);
    }
    // Version 117 is refused before the body is read.
    std::string old = file;
    PutInt32(old, 8, 117);
    std::istringstream in(old);
    EXPECT_FALSE(ReadSetupTemplate(in, target.GetRootDevice()));
    EXPECT_EQ(in.tellg(), 256);
    // Another tag, a file shorter than its head, a body cut short.
    std::string tagged = file;
    tagged[0] = 'X';
    std::istringstream wrongTag(tagged);
    EXPECT_FALSE(ReadSetupTemplate(wrongTag, target.GetRootDevice()));
    std::istringstream shortHead(file.substr(0, 255));
    EXPECT_FALSE(ReadSetupTemplate(shortHead, target.GetRootDevice()));
    std::istringstream shortBody(file.substr(0, file.size() - 1));
    EXPECT_FALSE(ReadSetupTemplate(shortBody, target.GetRootDevice()));
    EXPECT_FALSE(target.GetRootDevice()->IsEqual(source.GetRootDevice()));
    // A length that does not cover its own head is a format error.
    std::string broken = file;
    PutInt32(broken, 12, 255);
    std::istringstream brokenIn(broken);
    EXPECT_THROW(ReadSetupTemplate(brokenIn, target.GetRootDevice()), EFileFormat);
}

TEST(EngineLogWords, HalvesOfEveryValueSwapInPlace)
{
    std::vector<std::uint8_t> record(4 * kEngineLogRecordValues + 2, 0xAB);
    for (int i = 0; i < kEngineLogRecordValues; ++i) {
        record[4 * i] = 1;
        record[4 * i + 1] = 2;
        record[4 * i + 2] = 3;
        record[4 * i + 3] = static_cast<std::uint8_t>(i);
    }
    SwapWordsInEngineLog(record.data());
    for (int i = 0; i < kEngineLogRecordValues; ++i) {
        EXPECT_EQ(record[4 * i], 3);
        EXPECT_EQ(record[4 * i + 1], static_cast<std::uint8_t>(i));
        EXPECT_EQ(record[4 * i + 2], 1);
        EXPECT_EQ(record[4 * i + 3], 2);
    }
    // Nothing past the record.
    EXPECT_EQ(record[4 * kEngineLogRecordValues], 0xAB);
    SwapWordsInEngineLog(nullptr);
}

} // namespace
