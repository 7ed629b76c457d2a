/*
 * Runs the image builder through a configuration document instead of a bare buffer. The document's
 * own root gets two expanders, the builder visits the tree inside the document's edit callback,
 * and the resulting bytes are compared with a copy taken earlier. One image pointer is read before
 * and after the edit, so the copy has to be made first.
 */
#include "builder_test_tree.h"

#include "config/document/device_config_t.h"
#include "config/image/main_cfg_builder.h"
#include "foundation/feedback_collector.h"
#include "tests/config/document/document_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace buildertest;
using devicetest::CJ412Device;
using devicetest::CJ444Device;
namespace ib = image_build;

namespace {

TEST(MainCfgBuilderOnADocument, WritesTheDocumentsTreeIntoItsImage)
{
    // Has to run before the document is created: its filer uses the channel dictionary, which
    // could otherwise ask the user for a master file.
    doctest_support::QuietChannelFilers();
    auto document = std::make_unique<CDeviceConfigT<Dev_WFT>>();
    IQuarnDevice* root = document->GetRootDevice();
    ASSERT_NE(root, nullptr);
    ISlaveDevicesMgr& slaves = SlavesOf(*root);
    // Slaves already in the document would take the first blocks and shift the block numbers
    // checked below.
    while (!slaves.GetSlaves().empty())
        slaves.RemoveSlave(slaves.GetSlaves().front());
    AddInput(AddSlave<CJ444Device>(*root, "Front"), 501);
    AddInput(AddSlave<CJ412Device>(*root, "Rear"), 502);
    const std::uint8_t* image = document->GetConstImage();
    const std::vector<std::uint8_t> before(image, image + config_image::kImageSize);

    CFeedbackCollectorImpl collector;
    document->WriteImage().Edit([&](std::span<std::uint8_t> bytes) {
        CMainCFGBuilder<Dev_WFT> builder(bytes.data(), &collector);
        root->Accept(builder);
    });
    EXPECT_EQ(collector.ErrorCount(), 0);
    EXPECT_EQ(ReadImageInt16(image, ib::kBlockCountOffset), 2);
    EXPECT_EQ(ReadImageInt16(image, CPatternImage::Block(0) + ib::kHeaderHardwareType), 4);
    EXPECT_EQ(ReadImageInt16(image, CPatternImage::Block(1) + ib::kHeaderHardwareType), 5);
    EXPECT_EQ(ReadImageInt16(image, CPatternImage::Input(1, 0) + ib::kPinChannelId), 502);
    // The builder may write to two areas, so the bytes before, between and after them must still
    // equal the copy.
    EXPECT_TRUE(std::equal(image, image + ib::kOutputArea, before.begin()));
    const std::int32_t between = ib::kOutputArea + ib::kOutputAreaBytes;
    EXPECT_TRUE(std::equal(image + between, image + ib::kDeviceBlockArea, before.begin() + between));
    const std::int32_t end = ib::kDeviceBlockArea + ib::kDeviceBlockAreaBytes;
    EXPECT_TRUE(std::equal(image + end, image + config_image::kImageSize, before.begin() + end));
}

} // namespace
