/*
 * Builds images from small device trees and checks the words that end up in the device blocks,
 * input records and output records. A test sets up a root with slaves and pins, runs the fixture's
 * build over a buffer that starts with a non-zero pattern, and reads the result at fixed offsets.
 * Because of that pattern, a zero found afterwards was written by the build, and a byte changed
 * outside the two target areas can be noticed. Block numbers depend on the root: below a KVR
 * logger the first slave gets block 0, below another logger it gets block 1.
 */
#include "builder_test_tree.h"

#include "config/image/main_cfg_builder.h"
#include "device/dash_logger_traits.h"
#include "device/hardware_types.h"
#include "device/kvr/dev_wft.h"
#include "foundation/feedback_collector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace buildertest;
using devicetest::CJ412Device;
using devicetest::CJ444Device;
using devicetest::CKvrMainUnit;
using devicetest::CRqv3Device;
using devicetest::CRqv3MainUnit;
using devicetest::MakeDevice;
namespace ib = image_build;

namespace {

// The image and the feedback belong to one test and are not reset between builds, so a test that
// builds repeatedly has to restore the image itself.
class MainCfgBuilderTest : public ::testing::Test {
protected:
    // The serial number is also stored in the root device, so a build changes the tree as well as
    // the image. The result is false for a null root and when block validation reports an error.
    bool Build(IQuarnDevice& root, std::uint16_t serial = 0)
    {
        return BuildDeviceTreeImage<Dev_WFT>(image.Data(), &root, serial, feedback);
    }

    // Feeds of type 1 count as errors here; feeds of other types are left out.
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> errors;
        for (const auto& feed : feedback.GetFeeds())
            if (feed->GetType() == 1)
                errors.push_back(feed->GetText());
        return errors;
    }

    // Errors of the builder itself, without the block validation's lines.
    std::vector<std::string> ErrorsContaining(const std::string& part) const
    {
        std::vector<std::string> errors = Errors();
        std::erase_if(errors, [&](const std::string& text) { return text.find(part) == std::string::npos; });
        return errors;
    }

    // The offset is relative to the start of the block, so word n of a header is read with offset
    // 2 * n.
    std::int16_t Header(std::int32_t block, std::int32_t offset) const { return image.Int16(CPatternImage::Block(block) + offset); }

    CPatternImage image;
    CFeedbackCollectorImpl feedback;
};

DevicePtr KvrLogger() { return DevicePtr(MakeDevice<CKvrMainUnit>("KVR")); }

TEST_F(MainCfgBuilderTest, TwoExpandersBelowAKvrLoggerFillTheFirstTwoBlocks)
{
    // The arguments are slot, kind and base address. Kind 12 supplies the rate of the first
    // expander and kind 14 that of the second, giving 160 for 0x10 and 40 for 0x07 in word 6
    // below.
    image.SetCanTemplate(3, 12, 0x10);
    image.SetCanTemplate(7, 14, 0x07);
    DevicePtr root = KvrLogger();
    auto& front = AddSlave<CJ444Device>(*root, "Front");
    auto& rear = AddSlave<CJ412Device>(*root, "Rear");
    AddInput(front, 501);
    AddInput(rear, 502);

    EXPECT_TRUE(Build(*root));
    EXPECT_TRUE(feedback.GetFeeds().empty());
    // Word 2 is the hardware type and word 5 the CAN identifier, which grows by 2 from one slave
    // to the next: 0x602, then 0x604.
    const std::vector<std::int16_t> first {0, 0, 4, 0, 125, 0x602, 160, 0};
    const std::vector<std::int16_t> second {0, 0, 5, 1, 125, 0x604, 40, 1};
    for (std::int32_t word = 0; word < 8; ++word) {
        EXPECT_EQ(Header(0, 2 * word), first[word]) << "word " << word;
        EXPECT_EQ(Header(1, 2 * word), second[word]) << "word " << word;
    }
    EXPECT_EQ(image.Int16(CPatternImage::Input(0, 0) + ib::kPinChannelId), 501);
    EXPECT_EQ(image.Int16(CPatternImage::Input(1, 0) + ib::kPinChannelId), 502);
    EXPECT_EQ(Header(0, ib::kBlockDiagnosticChannel), 0);
    EXPECT_EQ(image.Int16(ib::kBlockCountOffset), 2);
    // Two blocks are used, so blocks 2 to 7 must have been cleared of the pattern.
    EXPECT_TRUE(image.IsZero(CPatternImage::Block(2), 6 * ib::kDeviceBlockBytes));
    EXPECT_TRUE(image.IsZero(ib::kOutputArea, ib::kOutputAreaBytes));
    EXPECT_TRUE(image.ChangedOutsideAreas().empty());
}

TEST_F(MainCfgBuilderTest, ExpanderRateFollowsTheFirstTemplateOfItsKind)
{
    struct Case {
        std::vector<std::pair<std::int16_t, std::int16_t>> templates; // kind, base address by slot
        std::int16_t firstRate;
        std::int16_t secondRate;
    };
    // The address pairs sit on both sides of the change from 40 to 160: 0x0F and 0x10 for kind 12,
    // 0x07 and 0x08 for kind 14. A kind without a template gives 0. In the last case slot 0 is
    // skipped, slot 1 decides with 40 although slot 2 would give 160, and the second expander
    // finds no kind 14.
    const std::vector<Case> cases {
        {{}, 0, 0},
        {{{12, 0x10}, {14, 0x08}}, 160, 160},
        {{{12, 0x0F}, {14, 0x07}}, 40, 40},
        {{{14, 0xF0}}, 0, 160},
        {{{0, 0}, {12, 0x00}, {12, 0x10}}, 40, 0},
    };
    for (const Case& c : cases) {
        CPatternImage fresh;
        // Templates and blocks of the previous case would otherwise still be in the image and
        // could decide this one.
        image = fresh;
        for (std::size_t slot = 0; slot < c.templates.size(); ++slot)
            image.SetCanTemplate(static_cast<std::int32_t>(slot), c.templates[slot].first, c.templates[slot].second);
        DevicePtr root = KvrLogger();
        AddSlave<CJ444Device>(*root, "Front");
        // Both expanders are of the same type here, which shows that the template kind follows the
        // expander's position and not its device type.
        AddSlave<CJ444Device>(*root, "Rear");
        Build(*root);
        EXPECT_EQ(Header(0, ib::kHeaderPacket), c.firstRate) << c.templates.size();
        EXPECT_EQ(Header(1, ib::kHeaderPacket), c.secondRate) << c.templates.size();
    }
}

TEST_F(MainCfgBuilderTest, LoggerOfAnotherTypeFillsBlockZeroWhenItEnds)
{
    DevicePtr root(MakeDevice<CRqv3MainUnit>("Dash"));
    root->SetDiagnosticChannel(7675);
    AddInput(*root, 301);
    auto& slave = AddSlave<CRqv3Device>(*root, "Aux");
    slave.SetSerialNumber(77);
    slave.SetDiagnosticChannel(7674);
    AddInput(slave, 302);

    // The serial number 1234 goes to the root and its block, while the slave keeps its own 77.
    Build(*root, 1234);
    EXPECT_EQ(root->GetSerialNumber(), 1234);
    EXPECT_EQ(Header(0, ib::kHeaderHardwareType), 3);
    EXPECT_EQ(Header(0, ib::kHeaderSerial), 1234);
    EXPECT_EQ(Header(0, ib::kHeaderConstant), 125);
    // Worked out on bus 0 after the slave took its identifiers.
    EXPECT_EQ(Header(0, ib::kHeaderCanId), 0x604);
    // The logger sits on no bus as far as its block is concerned, even though its identifier was
    // taken from bus 0.
    EXPECT_EQ(Header(0, ib::kHeaderCanBus), -1);
    EXPECT_EQ(Header(0, ib::kBlockDiagnosticChannel), 7675);
    EXPECT_EQ(image.Int16(CPatternImage::Input(0, 0) + ib::kPinChannelId), 301);

    EXPECT_EQ(Header(1, ib::kHeaderHardwareType), 3);
    EXPECT_EQ(Header(1, ib::kHeaderSerial), 77);
    EXPECT_EQ(Header(1, ib::kHeaderCanId), 0x602);
    EXPECT_EQ(Header(1, ib::kHeaderCanBus), 0);
    EXPECT_EQ(Header(1, ib::kBlockDiagnosticChannel), 7674);
    EXPECT_EQ(image.Int16(CPatternImage::Input(1, 0) + ib::kPinChannelId), 302);
    // The logger's own block is counted together with the slave's.
    EXPECT_EQ(image.Int16(ib::kBlockCountOffset), 2);
    EXPECT_TRUE(image.ChangedOutsideAreas().empty());
}

TEST_F(MainCfgBuilderTest, PeripheralBlocksAreValidatedAndKeepTheirPacketLength)
{
    DevicePtr root = KvrLogger();
    // Both slaves get the same pin and differ only in the number of calibration points, so the
    // point count alone explains why one block passes and the other fails.
    auto addPin = [](IQuarnDevice& slave, int points) {
        slave.SetSerialNumber(501);
        CTestInputPin& pin = AddInput(slave, 302, 0);
        pin.SampleRate = GetPinSampleRate(*slave.GetHardwareInfo(), 0);
        CTestCalibration& calibration = pin.Calibrate<CTestTable>();
        calibration.Rows = points;
        calibration.Inputs = {0, 100};
        calibration.Outputs = {0, 1000};
    };
    addPin(AddSlave<CRqv3Device>(*root, "Good"), 2);
    addPin(AddSlave<CRqv3Device>(*root, "Bad"), 1);

    // One bad block is enough to make the whole build report failure, yet the good block is still
    // completed.
    EXPECT_FALSE(Build(*root));
    // One sample of two bytes per packet.
    EXPECT_EQ(Header(0, ib::kHeaderPacket), 2);
    EXPECT_EQ(Header(1, ib::kHeaderPacket), 0);
    // Stops the test here if there is no error, because front() on an empty vector is undefined.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors().front().find("bad num_points 1"), std::string::npos) << Errors().front();
}

TEST_F(MainCfgBuilderTest, SlavesTakeIdentifiersAboveTheirBusBase)
{
    DevicePtr root(MakeDevice<CRqv3MainUnit>("Dash"));
    // Each bus counts on its own in steps of 2 from its base. A and C on bus 0 get 0x102 and
    // 0x104, B on bus 1 gets 0x202, and the logger finishes last with 0x106. Block numbers follow
    // the order of adding, whatever the bus.
    SlavesOf(*root).SetBusBaseId(0, 0x100);
    SlavesOf(*root).SetBusBaseId(1, 0x200);
    AddSlave<CJ444Device>(*root, "A", 0);
    AddSlave<CRqv3Device>(*root, "B", 1);
    AddSlave<CJ412Device>(*root, "C", 0);
    Build(*root);
    EXPECT_EQ(Header(1, ib::kHeaderCanId), 0x102);
    EXPECT_EQ(Header(2, ib::kHeaderCanId), 0x202);
    EXPECT_EQ(Header(2, ib::kHeaderCanBus), 1);
    EXPECT_EQ(Header(3, ib::kHeaderCanId), 0x104);
    EXPECT_EQ(Header(0, ib::kHeaderCanId), 0x106);
}

TEST_F(MainCfgBuilderTest, PinsKeepTheirPlaceWhenNotWritten)
{
    DevicePtr root = KvrLogger();
    auto& expander = AddSlave<CJ444Device>(*root, "Front");
    // A pin with channel 0 and a pin with method 0 both leave their record zero but still use up
    // its index, so channel 511 lands in record 2 and not in record 0.
    AddInput(expander, 0);
    AddInput(expander, 510).Method = 0;
    AddInput(expander, 511);
    // The KVR logger has no block: its own pins write nothing.
    AddInput(*root, 512);
    EXPECT_TRUE(Build(*root));
    EXPECT_TRUE(image.IsZero(CPatternImage::Input(0, 0), 2 * ib::kInputRecordBytes));
    EXPECT_EQ(image.Int16(CPatternImage::Input(0, 2) + ib::kPinChannelId), 511);
    // Covers records 3 to 56 of the block.
    EXPECT_TRUE(image.IsZero(CPatternImage::Input(0, 3), 54 * ib::kInputRecordBytes));
    EXPECT_TRUE(image.IsZero(CPatternImage::Block(1), ib::kDeviceBlockBytes));
}

TEST_F(MainCfgBuilderTest, OutputsGoToTheirDevicesRecordsAndVideoSyncToItsRecord)
{
    DevicePtr root = KvrLogger();
    auto& slave = AddSlave<CRqv3Device>(*root, "Aux");
    auto& front = AddSlave<CJ444Device>(*root, "Front");
    auto& rear = AddSlave<CJ412Device>(*root, "Rear");
    // SetMode takes the kind first and the marker second. The three slaves start at output records
    // 0, 8 and 16, so output 1 of the second slave is record 9.
    AddOutput(slave).SetMode(2, 100);
    AddOutput(slave, 1).Enabled = false;
    AddOutput(front).SetMode(3, 200);
    AddOutput(front, 1);
    AddOutput(rear).SetMode(1, 300);
    CTestVideoSyncMode& sync = AddOutput(rear, 1).SetVideoSyncMode(6, 301);
    sync.SyncChannel = CHANX {120, 7};
    sync.Frequency = 1000;
    sync.BaudDiv = 2;
    sync.Period = 60;

    Build(*root);
    struct Expected {
        std::int32_t record;
        std::int16_t enabled, marker, kind;
    };
    // The disabled output leaves its record zero. An enabled output without a mode sets the
    // enabled word and nothing else that is checked here.
    const std::vector<Expected> expected {
        {0, 1, 100, 2}, {1, 0, 0, 0}, {8, 1, 200, 3}, {9, 1, 0, 0}, {16, 1, 300, 1}, {17, 1, 301, 6}};
    for (const Expected& e : expected) {
        const std::int32_t at = CPatternImage::Output(e.record);
        EXPECT_EQ(image.Int16(at + ib::kOutputEnabledOffset), e.enabled) << e.record;
        EXPECT_EQ(image.Int16(at), e.marker) << e.record;
        EXPECT_EQ(image.Int16(at + 20), e.kind) << e.record;
    }
    // Records 2 to 7 and 10 to 15 are the gaps between the devices and must be cleared too.
    EXPECT_TRUE(image.IsZero(CPatternImage::Output(2), 6 * ib::kOutputRecordBytes));
    EXPECT_TRUE(image.IsZero(CPatternImage::Output(10), 6 * ib::kOutputRecordBytes));
    // The video sync settings go to a separate record in this order: the two channel words,
    // frequency, divisor and period. The output's own record 17 holds just its marker and kind.
    const std::vector<std::int16_t> video {120, 7, 1000, 2, 60};
    for (std::int32_t word = 0; word < 5; ++word)
        EXPECT_EQ(image.Int16(ib::kVideoSyncRecord + 2 * word), video[word]);
    EXPECT_TRUE(image.IsZero(ib::kVideoSyncRecord + ib::kVideoSyncBytes,
                             ib::kOutputArea + ib::kOutputAreaBytes - ib::kVideoSyncRecord - ib::kVideoSyncBytes));
}

TEST_F(MainCfgBuilderTest, AnEmptyTreeLeavesZeroedAreasAndNoRootBuildsNothing)
{
    // A null root is refused before anything is cleared, so the pattern is still there. This check
    // has to precede the second build, which does zero the areas.
    EXPECT_FALSE(BuildDeviceTreeImage<Dev_WFT>(image.Data(), nullptr, 1, feedback));
    EXPECT_FALSE(image.IsZero(ib::kDeviceBlockArea, ib::kDeviceBlockAreaBytes));

    DevicePtr root = KvrLogger();
    EXPECT_TRUE(Build(*root));
    EXPECT_TRUE(image.IsZero(ib::kOutputArea, ib::kOutputAreaBytes));
    EXPECT_TRUE(image.IsZero(ib::kDeviceBlockArea, ib::kDeviceBlockAreaBytes));
    EXPECT_TRUE(image.ChangedOutsideAreas().empty());
}

TEST_F(MainCfgBuilderTest, EveryDeviceKindWritesTheSameImage)
{
    // The traits object is passed for its type alone, which decltype turns into the template
    // argument. The tree is created anew for each call because a build writes the serial number
    // into its root.
    auto build = [](auto traits, CPatternImage& target) {
        DevicePtr root = KvrLogger();
        AddInput(AddSlave<CJ444Device>(*root, "Front"), 501);
        AddOutput(AddSlave<CRqv3Device>(*root, "Aux")).SetMode(2, 5);
        CFeedbackCollectorImpl collector;
        BuildDeviceTreeImage<decltype(traits)>(target.Data(), root.get(), 9, collector);
    };
    build(Dev_WFT {}, image);
    CPatternImage rqv3, nqv3, hqv3;
    build(Dev_RQV3 {}, rqv3);
    build(Dev_NQV3 {}, nqv3);
    build(Dev_HQV3 {}, hqv3);
    const auto equal = [&](const CPatternImage& other) {
        // The whole image is compared, which works because every target starts from the same
        // pattern.
        return std::equal(image.Data(), image.Data() + config_image::kImageSize, other.Data());
    };
    EXPECT_TRUE(equal(rqv3));
    EXPECT_TRUE(equal(nqv3));
    EXPECT_TRUE(equal(hqv3));
}

} // namespace
