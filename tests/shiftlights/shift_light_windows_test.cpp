/*
 * Checks that the shift light window factory builds its two dialogs when given a configuration
 * document and hands other requests to the factory it was laid over. OtherWindows stands in for
 * that earlier factory and logs the kinds it is asked for, so the log shows which requests were
 * passed on.
 */
#include "shiftlights/shift_light_windows.h"

#include "shiftlights/shift_light_modules.h"
#include "shiftlights/shift_lights_form.h"
#include "tests/app/channels/kvr_channel_config.h"

#include <QDialog>

#include <gtest/gtest.h>

namespace {

// Records what reaches the windows installed before.
struct OtherWindows : ISubsystemWindows {
    std::vector<SubsystemWindow> asked;

    // Returns null after logging, so a null window together with a new entry in asked means the
    // request was forwarded.
    std::unique_ptr<QDialog> CreateWindow(SubsystemWindow kind, const SubsystemWindowArgs&) override
    {
        asked.push_back(kind);
        return nullptr;
    }
    std::unique_ptr<ISimulationWindow> CreateSimulateByFunction() override { return nullptr; }
    std::unique_ptr<ISimulationWindow> CreateTelemetryByFunction(QWidget*) override { return nullptr; }
};

TEST(ShiftLightWindows, MakeBothWindowsForKvrConfigurationsAndPassTheRestOn)
{
    KvrChannelWindowsScope services;
    kvrchan::KvrChannelConfig config;
    OtherWindows others;
    ShiftLightSubsystemWindows windows(others);

    std::unique_ptr<QDialog> window =
        windows.CreateWindow(SubsystemWindow::ShiftLightModules, {nullptr, &config.Document, nullptr});
    // An assertion rather than an expectation, because the pointer is used on the next line.
    ASSERT_NE(dynamic_cast<TFormShiftLightModules*>(window.get()), nullptr);
    window->reject();
    window = windows.CreateWindow(SubsystemWindow::ShiftLights, {nullptr, &config.Document, nullptr});
    ASSERT_NE(dynamic_cast<TFormShiftLights*>(window.get()), nullptr);
    window->reject();
    EXPECT_TRUE(others.asked.empty());

    // Without a document even the two shift light kinds go to the earlier factory, in the order
    // asked.
    EXPECT_EQ(windows.CreateWindow(SubsystemWindow::ShiftLights, {nullptr, nullptr, nullptr}), nullptr);
    EXPECT_EQ(windows.CreateWindow(SubsystemWindow::ShiftLightModules, {nullptr, nullptr, nullptr}), nullptr);
    EXPECT_EQ(others.asked, (std::vector{SubsystemWindow::ShiftLights, SubsystemWindow::ShiftLightModules}));
}

TEST(ShiftLightWindows, InstallGoesOverTheWindowsBefore)
{
    OtherWindows others;
    // The recorder must be in place before the install call, which takes whatever is current as
    // the factory to fall back on.
    ISubsystemWindows* previous = SetSubsystemWindows(&others);
    InstallShiftLightWindows();
    EXPECT_NE(&GetSubsystemWindows(), &others);
    GetSubsystemWindows().CreateWindow(SubsystemWindow::ViewChannels, {});
    EXPECT_EQ(others.asked, std::vector{SubsystemWindow::ViewChannels});
    // The recorder is a local object, so the earlier factory has to be restored before it goes out
    // of scope.
    SetSubsystemWindows(previous);
}

} // namespace
