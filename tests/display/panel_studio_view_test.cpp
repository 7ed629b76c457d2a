/*
 * Checks that installing the seam lets other code open a working view of a document's panel studio
 * channels, with its reserved CAN ids and its channel filter.
 */
#include "display/windows/panel_studio_view.h"

#include "commssetup/panel_studio_seam.h"
#include "display/panel_studio_channels.h"
#include "tests/display/display_editors_support.h"

#include <QDialog>

namespace {

using namespace display_test;

using PanelStudioView = DisplayEditors;

TEST_F(PanelStudioView, InstallFillsTheCommsSetupsPanelStudioSeam)
{
    // Clearing the seam first proves that the install call is what sets it; the old one is put
    // back at the end.
    const IPanelStudioSeam* previousSeam = SetPanelStudioSeam(nullptr);
    InstallPanelStudioSeam();
    const IPanelStudioSeam* seam = GetPanelStudioSeam();
    ASSERT_NE(seam, nullptr);
    EXPECT_EQ(seam->GetReservedCanIdFirst(), 0x1D220000U);
    EXPECT_EQ(seam->GetReservedCanIdLast(), GetReservedCanIdLast());

    {
        // The model ends with this block, so the view opened below can know the channel and bus
        // only through the document.
        CPanelStudioChannels model(Document);
        model.AddChannel(kWaterTemp, 1);
        model.SetCanBus(1);
        model.WriteRssConfig();
    }
    std::unique_ptr<IPanelStudioChannelsView> view = seam->Open(Document);
    EXPECT_EQ(view->GetChannelCount(), 1U);
    EXPECT_TRUE(view->IsReservedCanId(1, 0x1D220005));
    EXPECT_FALSE(view->IsReservedCanId(0, 0x1D220005)) << "only on the channels' bus";
    const CHANNEL_LIST_ENTRY entry {};
    EXPECT_FALSE(view->GetChannelSelectFilter().Accept(kWaterTemp, entry));
    EXPECT_TRUE(view->GetChannelSelectFilter().Accept(kEngineSpeed, entry));

    SetPanelStudioSeam(previousSeam);
}

} // namespace
