/*
 * Builds chains of fake conversion steps and checks how the runner walks them from a stored
 * version to the newest one. The runner takes a version times ten, finds where its tenth enters
 * the chain, lets each following step build the next image from the previous one, and gathers the
 * follow-ups the steps leave. The bytes of the result, its size and the follow-up list show which
 * steps ran. Follow-ups run separately, after a conversion, and write their names into a log owned
 * by the test.
 */
#include "conversion/cfg_convert_runner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A follow-up that records its runs in a shared log.
class CLoggedFollowUp : public CDeviceConfigConversion {
public:
    CLoggedFollowUp(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    bool Convert(CDeviceConfig*) override
    {
        m_log.push_back(m_name);
        return true;
    }

private:
    // Held by reference, so the log has to outlive the runner that keeps the follow-ups; the tests
    // declare it first, and it is destroyed last.
    std::vector<std::string>& m_log;
    std::string m_name;
};

// A step that copies the old image and writes its to-version into byte 6,
// so a result shows which steps ran; optionally it leaves a follow-up.
class CFakeStep : public CCfgConvertStep {
public:
    CFakeStep(std::int16_t from, std::int16_t to, std::int32_t oldSize, std::int32_t size,
              std::vector<std::string>* log = nullptr)
        : CCfgConvertStep(CfgLayout {to, from, size, 8, 4, 8, 4, 12}, oldSize), m_log(log)
    {
    }

    void AddFollowUpConversions(FollowUpConversions& list) override
    {
        // The name carries the version the step leads to, so the step 50 -> 51 logs "to 51"; a
        // step without a log leaves nothing.
        if (m_log)
            list.push_back(std::make_unique<CLoggedFollowUp>(*m_log, "to " + std::to_string(GetToVersion())));
    }

protected:
    void Build(CImageMover& mover) override
    {
        // The smaller of the two sizes keeps the copy inside both images: 16 bytes for the step 50
        // -> 51, whose images have 16 and 20.
        mover.Copy(0, 0, std::min(GetOldImageSize(), GetImageSize()));
        // Comes after the copy, which would otherwise put the old image's bytes 6 and 7 back.
        mover.Set16(6, GetToVersion());
    }

private:
    std::vector<std::string>* m_log;
};

// Layout descriptor 50, steps 50 -> 51 -> 52 -> 56 with growing images.
std::unique_ptr<CCfgConvertRunner> MakeRunner(std::vector<std::string>* log = nullptr)
{
    auto runner = std::make_unique<CCfgConvertRunner>();
    runner->AddStep(std::make_unique<CCfgLayoutDescriptor>(CfgLayout {50, 50, 16, 8, 4, 8, 4, 12}));
    runner->AddStep(std::make_unique<CFakeStep>(50, 51, 16, 20, log));
    runner->AddStep(std::make_unique<CFakeStep>(51, 52, 20, 24));
    runner->AddStep(std::make_unique<CFakeStep>(52, 56, 24, 32, log));
    return runner;
}

} // namespace

TEST(CfgConvertRunner, TakesTheStoredVersionsTenthAndReportsTheNewestTimesTen)
{
    std::vector<std::string> log;
    auto runner = MakeRunner(&log);
    // 515 / 10 is 51 in whole numbers, so 515 and 510 both name the 20-byte layout of version 51.
    EXPECT_EQ(runner->GetImageSize(515), 20);
    EXPECT_EQ(runner->GetImageSize(510), 20);
    EXPECT_EQ(runner->GetImageSize(500), 16);

    std::vector<std::uint8_t> old(20, 0);
    old[0] = 0xAB;
    std::vector<std::uint8_t> image;
    std::int16_t version = 0;
    ASSERT_TRUE(runner->Convert(old.data(), 515, image, version));
    EXPECT_EQ(version, 560);
    ASSERT_EQ(image.size(), 32u);
    EXPECT_EQ(image[0], 0xAB);
    EXPECT_EQ(image[6], 56);
    // Only the steps from 51 on ran: the step 50 -> 51 left no follow-up.
    EXPECT_EQ(runner->GetFollowUpConversions().size(), 1u);
}

TEST(CfgConvertRunner, UnknownVersionsHaveNoSizeAndDoNotConvert)
{
    auto runner = MakeRunner();
    std::vector<std::uint8_t> old(64, 1);
    // In tenths these are 57, past the newest; 49, before the oldest; 53, which lies between 52
    // and 56 but is no step's version; and a negative one.
    for (std::int16_t version : {std::int16_t(570), std::int16_t(490), std::int16_t(530), std::int16_t(-10)}) {
        EXPECT_EQ(runner->GetImageSize(version), 0) << version;
        EXPECT_EQ(runner->GetHeaderSize(version), 0) << version;
        EXPECT_EQ(runner->GetCANSectionOffset(version), 0) << version;
        // Filled beforehand, so the checks below show that a failed conversion empties the image
        // and zeroes the version.
        std::vector<std::uint8_t> image(5, 9);
        std::int16_t newVersion = 7;
        EXPECT_FALSE(runner->Convert(old.data(), version, image, newVersion)) << version;
        EXPECT_TRUE(image.empty());
        EXPECT_EQ(newVersion, 0);
    }
    CCfgConvertRunner empty;
    std::vector<std::uint8_t> image;
    std::int16_t newVersion = 0;
    EXPECT_FALSE(empty.Convert(old.data(), 500, image, newVersion));
}

TEST(CfgConvertRunner, ARefusingStepLeavesTheChainShortOfTheNewest)
{
    auto runner = std::make_unique<CCfgConvertRunner>();
    runner->AddStep(std::make_unique<CFakeStep>(50, 51, 16, 20));
    // A gap: nothing starts at 51.
    runner->AddStep(std::make_unique<CFakeStep>(52, 56, 24, 32));
    std::vector<std::uint8_t> old(16, 0);
    std::vector<std::uint8_t> image;
    std::int16_t version = 0;
    // The first step reaches 51 and nothing carries on to 56; a partly converted image is not
    // handed out.
    EXPECT_FALSE(runner->Convert(old.data(), 500, image, version));
    EXPECT_TRUE(image.empty());
}

TEST(CfgConvertRunner, EachConvertKeepsOnlyItsOwnFollowUpsAndRunsThemInOrder)
{
    std::vector<std::string> log;
    auto runner = MakeRunner(&log);
    EXPECT_FALSE(runner->RunFollowUpConversions(nullptr));

    std::vector<std::uint8_t> old(16, 0);
    std::vector<std::uint8_t> image;
    std::int16_t version = 0;
    ASSERT_TRUE(runner->Convert(old.data(), 500, image, version));
    // The second conversion must replace the first one's follow-ups: the list holds two entries
    // afterwards, not four.
    ASSERT_TRUE(runner->Convert(old.data(), 500, image, version));
    EXPECT_EQ(runner->GetFollowUpConversions().size(), 2u);
    EXPECT_TRUE(runner->RunFollowUpConversions(nullptr));
    EXPECT_EQ(log, (std::vector<std::string> {"to 51", "to 56"}));

    // From 52 only the last step runs: its follow-up alone is left.
    std::vector<std::uint8_t> at52(24, 0);
    ASSERT_TRUE(runner->Convert(at52.data(), 520, image, version));
    ASSERT_EQ(runner->GetFollowUpConversions().size(), 1u);
    log.clear();
    EXPECT_TRUE(runner->RunFollowUpConversions(nullptr));
    EXPECT_EQ(log, (std::vector<std::string> {"to 56"}));
}

TEST(CfgConvertRunner, HeadersAndSectionsRideOnAnOtherwiseEmptyImage)
{
    auto runner = MakeRunner();
    const std::vector<std::uint8_t> header {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<std::uint8_t> out(CCfgConvertRunner::kNewestHeaderSize, 0xEE);
    // The fake newest image is shorter than a real header: nothing is copied.
    EXPECT_TRUE(runner->ConvertHeader(header.data(), 500, out.data()));
    EXPECT_EQ(out[0], 0xEE);

    const std::vector<std::uint8_t> section {9, 8, 7, 6};
    std::vector<std::uint8_t> can(4, 0);
    // 510 enters at 51 and passes two steps. They copy the old bytes and then write only bytes 6
    // and 7, so the section comes out as it went in.
    ASSERT_TRUE(runner->ConvertCANSection(section.data(), 510, can.data()));
    EXPECT_EQ(can, section);
    EXPECT_FALSE(runner->ConvertRS232Section(section.data(), 570, can.data()));
}
