/*
 * Builds device trees that go past the limits of the image, then checks what was written, which
 * errors name the part left out, and that the bytes outside the builder's areas kept their
 * pattern. Channel ids, thresholds and markers differ from pin to pin within a test, so a value
 * read back from a record tells which pin it came from. The fixture supplies a KVR root, an image
 * and a feedback collector; the bus test builds a root of its own into the same image. The last
 * test drives CCanIdAllocator alone.
 */
#include "builder_test_tree.h"

#include "config/image/can_id_allocator.h"
#include "config/image/main_cfg_builder.h"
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

// Trees the image has no room for: what fits is written, the rest is an
// error, and nothing outside the builder's areas changes.
class ImageLimitsTest : public ::testing::Test {
protected:
    bool Build(IQuarnDevice& root) { return BuildDeviceTreeImage<Dev_WFT>(image.Data(), &root, 0, feedback); }

    // Feeds of type 1 count as errors. Each match is returned, so a size of 1 shows that the text
    // was reported and that it was reported only once.
    std::vector<std::string> ErrorsContaining(const std::string& part) const
    {
        std::vector<std::string> errors;
        for (const auto& feed : feedback.GetFeeds())
            if (feed->GetType() == 1 && feed->GetText().find(part) != std::string::npos)
                errors.push_back(feed->GetText());
        return errors;
    }

    void ExpectNothingChangedOutside() const
    {
        const std::vector<std::int32_t> changed = image.ChangedOutsideAreas();
        // The streamed message is evaluated only when the expectation fails, and then the list has
        // a first element; front() is not called on an empty list.
        EXPECT_TRUE(changed.empty()) << "first changed byte at " << changed.front();
        EXPECT_EQ(image.Int16(ib::kBlockCountOffset + 2), 0);
    }

    CPatternImage image;
    CFeedbackCollectorImpl feedback;
    DevicePtr root {MakeDevice<CKvrMainUnit>("KVR")};
};

TEST_F(ImageLimitsTest, NinthIoDeviceIsLeftOut)
{
    // The markers run from 0 to 8 and each device writes over output record 0 in turn, so the 7
    // read back below is the eighth device's. An 8 would mean the ninth had been written.
    for (int i = 0; i < 9; ++i) {
        auto& slave = AddSlave<CRqv3Device>(*root, "Aux" + std::to_string(i));
        AddInput(slave, static_cast<std::int16_t>(700 + i));
        AddOutput(slave).SetMode(1, static_cast<std::int16_t>(i));
    }
    EXPECT_FALSE(Build(*root));
    EXPECT_EQ(ErrorsContaining("cannot be configured").size(), 1u);
    EXPECT_EQ(ErrorsContaining("Aux8(").size(), 1u);
    EXPECT_EQ(image.Int16(ib::kBlockCountOffset), 8);
    for (int b = 0; b < 8; ++b)
        EXPECT_EQ(image.Int16(CPatternImage::Input(b, 0) + ib::kPinChannelId), 700 + b);
    // Every peripheral numbers its outputs from record 0; the ninth is not written.
    EXPECT_EQ(image.Int16(CPatternImage::Output(0)), 7);
    ExpectNothingChangedOutside();
}

TEST_F(ImageLimitsTest, InputsBeyondTheRecordsOfABlockAreLeftOut)
{
    auto& front = AddSlave<CJ444Device>(*root, "Front");
    for (int i = 0; i < 57; ++i)
        AddInput(front, static_cast<std::int16_t>(1000 + i));
    // The 57 pins above, channels 1000 to 1056, fill the records. A further pin with channel id 0
    // is no error; only Extra, which has an id, is reported.
    AddInput(front, 0);
    AddInput(front, 1100).Name = "Extra";
    auto& rear = AddSlave<CJ412Device>(*root, "Rear");
    EXPECT_FALSE(Build(*root));
    EXPECT_EQ(ErrorsContaining("cannot be configured").size(), 1u);
    EXPECT_EQ(ErrorsContaining("Extra of Front(").size(), 1u);
    EXPECT_EQ(image.Int16(CPatternImage::Input(0, 56) + ib::kPinChannelId), 1056);
    EXPECT_TRUE(image.IsZero(CPatternImage::Speed(0, 0), ib::kSpeedRecords * ib::kSpeedRecordBytes + 4));
    // Rear still gets block 1, so a full block does not end the walk.
    EXPECT_EQ(image.Int16(CPatternImage::Block(1) + ib::kHeaderHardwareType), rear.GetHardwareType());
    EXPECT_TRUE(image.IsZero(CPatternImage::Input(1, 0), 57 * ib::kInputRecordBytes));
    ExpectNothingChangedOutside();
}

TEST_F(ImageLimitsTest, FifthSpeedInputIsLeftOut)
{
    auto& front = AddSlave<CJ444Device>(*root, "Front");
    for (int i = 0; i < 5; ++i) {
        CTestInputPin& pin = AddInput(front, static_cast<std::int16_t>(1200 + i));
        pin.Speed = true;
        pin.Name = "Speed" + std::to_string(i);
        CTestCalibration& calibration = pin.Calibrate<CTestSpeed>();
        calibration.Threshold = static_cast<std::int16_t>(10 + i);
    }
    EXPECT_FALSE(Build(*root));
    EXPECT_EQ(ErrorsContaining("cannot be configured").size(), 1u);
    EXPECT_EQ(ErrorsContaining("Speed4 of Front(").size(), 1u);
    // The thresholds run from 10 to 14: the fourth speed pin's 13 is in record 3, and Speed4's 14
    // has no record.
    EXPECT_EQ(image.Int16(CPatternImage::Speed(0, 3) + ib::kSpeedValues), 13);
    EXPECT_TRUE(image.IsZero(CPatternImage::Block(0) + ib::kBlockDiagnosticChannel, 4));
    // Front is the only device below the root, so the whole of the next block must stay zero.
    EXPECT_TRUE(image.IsZero(CPatternImage::Block(1), ib::kDeviceBlockBytes));
    ExpectNothingChangedOutside();
}

TEST_F(ImageLimitsTest, OutputsBeyondADevicesRecordsAreLeftOut)
{
    auto& slave = AddSlave<CRqv3Device>(*root, "Aux");
    for (int i = 0; i < 9; ++i)
        AddOutput(slave, static_cast<std::uint16_t>(i)).SetMode(1, static_cast<std::int16_t>(50 + i));
    // Unused outputs past the records are no fault.
    AddOutput(slave, 9).Enabled = false;
    EXPECT_FALSE(Build(*root));
    EXPECT_EQ(ErrorsContaining("cannot be configured").size(), 1u);
    // Output names count from 1, so the ninth output, index 8, is Aux9.
    EXPECT_EQ(ErrorsContaining("Aux9 of Aux(").size(), 1u);
    EXPECT_EQ(image.Int16(CPatternImage::Output(7)), 57);
    // Marker 58 must not appear in record 8, nor anything in the records up to 23 and the 200
    // bytes after them.
    EXPECT_TRUE(image.IsZero(CPatternImage::Output(8), 16 * ib::kOutputRecordBytes + 200));
    ExpectNothingChangedOutside();
}

TEST_F(ImageLimitsTest, ThirdExpanderHasABlockButNoOutputRecords)
{
    // The first expander's outputs start at record 8 and the second's at 16. A third run would
    // start at 24, just past the records checked below.
    AddOutput(AddSlave<CJ444Device>(*root, "One")).SetMode(1, 1);
    AddOutput(AddSlave<CJ444Device>(*root, "Two")).SetMode(1, 2);
    auto& three = AddSlave<CJ412Device>(*root, "Three");
    AddInput(three, 1300);
    CTestVideoSyncMode& sync = AddOutput(three).SetVideoSyncMode(6, 3);
    sync.Frequency = 1000;
    EXPECT_FALSE(Build(*root));
    EXPECT_EQ(ErrorsContaining("cannot be configured").size(), 1u);
    EXPECT_EQ(ErrorsContaining("Aux1 of Three(").size(), 1u);
    EXPECT_EQ(image.Int16(CPatternImage::Output(8)), 1);
    EXPECT_EQ(image.Int16(CPatternImage::Output(16)), 2);
    EXPECT_TRUE(image.IsZero(CPatternImage::Output(17), 7 * ib::kOutputRecordBytes + 200));
    EXPECT_EQ(image.Int16(CPatternImage::Block(2) + ib::kHeaderSerial), 2);
    // The packet field stays 0 although the output left out has a video sync mode with a frequency
    // of 1000.
    EXPECT_EQ(image.Int16(CPatternImage::Block(2) + ib::kHeaderPacket), 0);
    EXPECT_EQ(image.Int16(CPatternImage::Input(2, 0) + ib::kPinChannelId), 1300);
    ExpectNothingChangedOutside();
}

TEST_F(ImageLimitsTest, DevicesBelowAPeripheralAreLeftOut)
{
    auto& display = AddSlave<CRqv3MainUnit>(*root, "Display");
    AddInput(display, 1400);
    auto& below = AddSlave<CJ444Device>(display, "Below");
    AddInput(below, 1401);
    AddOutput(below).SetMode(1, 9);
    auto& after = AddSlave<CJ444Device>(*root, "After");
    AddInput(after, 1402);

    EXPECT_FALSE(Build(*root));
    EXPECT_EQ(ErrorsContaining("Below(").size(), 1u);
    EXPECT_EQ(image.Int16(ib::kBlockCountOffset), 2);
    EXPECT_EQ(image.Int16(CPatternImage::Input(0, 0) + ib::kPinChannelId), 1400);
    // Below's channel 1401 must not slip into the second record of Display's block.
    EXPECT_TRUE(image.IsZero(CPatternImage::Input(0, 1), ib::kInputRecordBytes));
    // The peripheral's own block is still finished and the walk goes on.
    EXPECT_EQ(image.Int32(CPatternImage::Input(0, 0) + ib::kPinTimeout), 100 << 16);
    EXPECT_EQ(image.Int16(CPatternImage::Input(1, 0) + ib::kPinChannelId), 1402);
    EXPECT_TRUE(image.IsZero(ib::kOutputArea, ib::kOutputAreaBytes));
    ExpectNothingChangedOutside();
}

TEST_F(ImageLimitsTest, PeripheralOnABusTheLoggerLacks)
{
    // With this root the blocks are shifted: its second slave is read from block 2, while the
    // second slave of the KVR root has block 1.
    DevicePtr dash(MakeDevice<CRqv3MainUnit>("Dash"));
    AddSlave<CJ444Device>(*dash, "Far", 4);
    AddSlave<CJ444Device>(*dash, "Near", 0);
    Build(*dash);
    EXPECT_EQ(ErrorsContaining("Far(").size(), 1u);
    EXPECT_EQ(ErrorsContaining("no CAN bus 4").size(), 1u);
    // The bus table is not touched: the next device still starts above the base.
    EXPECT_EQ(image.Int16(CPatternImage::Block(2) + ib::kHeaderCanId), 0x602);
    ExpectNothingChangedOutside();
}

TEST(CanIdAllocator, RunsOfTheSpanStartOnMultiplesOfIt)
{
    // A take starts at the next multiple of the span above what is already taken and uses up the
    // whole span. On bus 1, span 2 from 0x200 gives 0x202 and uses 0x203 too; span 4 then gives
    // 0x204 and uses up to 0x207, so the next span of 2 starts at 0x208.
    CCanIdAllocator allocator;
    allocator.Reset({0x100, 0x200});
    EXPECT_EQ(allocator.Take(0, 8), 0x108);
    EXPECT_EQ(allocator.Take(0, 8), 0x110);
    // Peek takes nothing, so the Take after it gives the same identifier.
    EXPECT_EQ(allocator.Peek(0, 8), 0x118);
    EXPECT_EQ(allocator.Take(0, 8), 0x118);
    EXPECT_EQ(allocator.Take(1, 2), 0x202);
    EXPECT_EQ(allocator.Take(1, 4), 0x204);
    EXPECT_EQ(allocator.Take(1, 2), 0x208);
    // A bus the table lacks counts from 0 and keeps nothing.
    EXPECT_FALSE(allocator.HasBus(2));
    EXPECT_EQ(allocator.Take(2, 8), 8);
    EXPECT_EQ(allocator.Take(2, 8), 8);
    // No span takes a single identifier.
    allocator.Reset({0x100});
    // After a reset to 0x100 the first identifier is 0x102, not 0x101; from there the count goes
    // up by one.
    EXPECT_EQ(allocator.Take(0, 0), 0x102);
    EXPECT_EQ(allocator.Take(0, 0), 0x103);
}

} // namespace
