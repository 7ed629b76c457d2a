/*
 * Checks the window factory of the display subsystem and the seam its install step fills for the
 * comms setup. The factory wraps the windows installed before it: given a document it makes the
 * display form itself, and it hands the other requests seen here to the wrapped object, which
 * records them. The second test swaps two global pointers, installs the real windows, opens a
 * channel view through the seam and puts the old pointers back at its end.
 */
#include "display/windows/display_windows.h"

#include "commssetup/panel_studio_seam.h"
#include "display/panel_studio_channels.h"
#include "display/windows/display_form.h"
#include "tests/display/display_editors_support.h"

#include <QDialog>

namespace {

using namespace display_test;

// Records what reaches the windows installed before.
struct OtherWindows : ISubsystemWindows {
    // Kept in order of arrival, so a test can check what was passed on and what was not.
    std::vector<SubsystemWindow> asked;

    std::unique_ptr<QDialog> CreateWindow(SubsystemWindow kind, const SubsystemWindowArgs&) override
    {
        asked.push_back(kind);
        return nullptr;
    }
    std::unique_ptr<ISimulationWindow> CreateSimulateByFunction() override { return nullptr; }
    std::unique_ptr<ISimulationWindow> CreateTelemetryByFunction(QWidget*) override { return nullptr; }
};

using DisplayWindows = DisplayEditors;

TEST_F(DisplayWindows, MakeTheSetupForKvrConfigurationsAndPassTheRestOn)
{
    OtherWindows others;
    DisplaySubsystemWindows windows(others);
    std::unique_ptr<QDialog> window = windows.CreateWindow(SubsystemWindow::Display, {nullptr, &Document, nullptr});
    ASSERT_NE(dynamic_cast<TFormDisplay*>(window.get()), nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Display Setup"));
    window->reject();
    EXPECT_TRUE(others.asked.empty());
    // Without a document even the Display kind goes to the wrapped windows, and their null comes
    // back.
    EXPECT_EQ(windows.CreateWindow(SubsystemWindow::Display, {nullptr, nullptr, nullptr}), nullptr);
    EXPECT_EQ(windows.CreateWindow(SubsystemWindow::Logging, {nullptr, &Document, nullptr}), nullptr);
    EXPECT_EQ(others.asked, (std::vector{SubsystemWindow::Display, SubsystemWindow::Logging}));
}

TEST_F(DisplayWindows, InstallFillsTheCommsSetupsPanelStudioSeam)
{
    OtherWindows others;
    ISubsystemWindows* previous = SetSubsystemWindows(&others);
    // Cleared first, so a non-null seam below must come from the install call.
    const IPanelStudioSeam* previousSeam = SetPanelStudioSeam(nullptr);
    InstallDisplayWindows();
    EXPECT_NE(&GetSubsystemWindows(), &others);
    const IPanelStudioSeam* seam = GetPanelStudioSeam();
    ASSERT_NE(seam, nullptr);
    EXPECT_EQ(seam->GetReservedCanIdFirst(), 0x1D220000U);
    EXPECT_EQ(seam->GetReservedCanIdLast(), GetReservedCanIdLast());

    {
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
    // Water Temp is already in the stored table, so the filter refuses it.
    EXPECT_FALSE(view->GetChannelSelectFilter().Accept(kWaterTemp, entry));
    EXPECT_TRUE(view->GetChannelSelectFilter().Accept(kEngineSpeed, entry));

    SetPanelStudioSeam(previousSeam);
    // The global pointer refers to a local of this test, so it must be replaced before the test
    // returns.
    SetSubsystemWindows(previous);
}

} // namespace
