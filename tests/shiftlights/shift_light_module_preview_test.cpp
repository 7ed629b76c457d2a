/*
 * Tests the preview window, which plays a module's entries on a row of lights while the user ticks
 * the entries whose condition should hold. Each test builds a module, opens the form on it and
 * calls the timer handler by hand, since ticking an item is checked after the next handler call. A
 * ticked entry shows its TrueLights in Colour1, an unticked one its FalseLights in ColourOff.
 */
#include "shiftlights/shift_light_module_preview.h"

#include "tests/app/channels/kvr_channel_config.h"
#include "tests/support/test_support.h"

#include <QListWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// ColourOff is blue, unlike the Colour1 values used below, so a light in the false case cannot be
// mistaken for one in the true case.
YRK_PATTERN Entry(std::int16_t channel, std::uint16_t trueLights, std::uint32_t colour)
{
    YRK_PATTERN p;
    p.EnableChannel = channel;
    p.Enabled = 1;
    p.TrueLights = trueLights;
    p.Colour1 = colour;
    p.ColourOff = 0xFF0000FF;
    return p;
}

struct PreviewFixture : ::testing::Test {
    kvrchan::KvrChannelConfig config;

    std::unique_ptr<TFormShiftLightModulePreview> Open(const SHIFT_LIGHT_MODULE& module)
    {
        auto form = std::make_unique<TFormShiftLightModulePreview>(nullptr, &config.Document, module);
        form->TimerRefresh->stop(); // the test steps the timer itself
        return form;
    }
    static TLightShape* Light(TFormShiftLightModulePreview& form, int i)
    {
        // The lights are found by object name, ShapeSL0 to ShapeSL15, so renaming them in the form
        // makes this return null.
        return form.findChild<TLightShape*>(QStringLiteral("ShapeSL%1").arg(i));
    }
    static void Tick(TFormShiftLightModulePreview& form, int item)
    {
        form.findChild<QListWidget*>("CheckListBox")->item(item)->setCheckState(Qt::Checked);
    }
};

TEST_F(PreviewFixture, ShowsEightOrTenLightsByType)
{
    SHIFT_LIGHT_MODULE module;
    module.ModuleType = kModuleTypeYrk;
    auto eight = Open(module);
    // Changes the variable the first form was opened with. That form must still show eight lights,
    // so it may not follow the caller's module after opening.
    module.ModuleType = kModuleTypeF6xx;
    auto ten = Open(module);
    // isVisible is false for any child of a window that is not shown, so both forms have to be
    // shown before the lights are compared.
    eight->show();
    ten->show();
    for (int i = 0; i < 16; ++i) {
        ASSERT_NE(Light(*eight, i), nullptr) << i;
        EXPECT_EQ(Light(*eight, i)->isVisible(), i < 8) << i;
        EXPECT_EQ(Light(*ten, i)->isVisible(), i < 10) << i;
    }
    // Two more lights at a spacing of 36 pixels make the window 72 wider.
    EXPECT_EQ(ten->width() - eight->width(), 72);
    EXPECT_EQ(Light(*ten, 1)->x() - Light(*ten, 0)->x(), 36);
    EXPECT_EQ(eight->windowTitle(), "Shift Light Module Preview");
}

TEST_F(PreviewFixture, NamesEntriesAndShowsTicksWithPriority)
{
    SHIFT_LIGHT_MODULE module;
    module.ModuleType = kModuleTypeYrk;
    // 0x0006 is bits 1 and 2, and the next entry's 0x000C is bits 2 and 3. They overlap in bit 2,
    // which decides the priority check below.
    module.Patterns[0] = Entry(45, 0x0006, 0xFFFF0000); // lights 2, 3
    module.Patterns[0].FalseLights = 0x0001;
    module.Patterns[1] = Entry(300, 0x000C, 0xFF00FF00); // lights 3, 4; not listed
    auto form = Open(module);
    auto* list = form->findChild<QListWidget*>("CheckListBox");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "Engine RPM");
    EXPECT_EQ(list->item(1)->text(), "Channel Not Found");
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);

    // Before the first tick every light is hatched.
    EXPECT_EQ(Light(*form, 0)->Brush().style(), Qt::BDiagPattern);

    // Nothing ticked: only the false-case light of entry 0, in ColourOff.
    form->TimerRefreshTimer();
    EXPECT_EQ(Light(*form, 0)->Brush().style(), Qt::SolidPattern);
    EXPECT_EQ(Light(*form, 0)->Brush().color(), QColor(0, 0, 253));
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(Light(*form, i)->Brush().style(), Qt::BDiagPattern) << i;

    Tick(*form, 0);
    Tick(*form, 1);
    form->TimerRefreshTimer();
    // Entry 0 now holds, so its false-case light goes out as its true-case lights come on.
    EXPECT_EQ(Light(*form, 0)->Brush().style(), Qt::BDiagPattern);
    EXPECT_EQ(Light(*form, 1)->Brush().color(), QColor(253, 0, 0));
    EXPECT_EQ(Light(*form, 2)->Brush().color(), QColor(253, 0, 0)) << "the earlier entry wins";
    EXPECT_EQ(Light(*form, 3)->Brush().color(), QColor(0, 253, 0));

    form->show();
    form->grab().save(kvrtest::ArtefactPath("shift_light_module_preview.png"));
}

TEST_F(PreviewFixture, AModuleOfOnesOpensAndRuns)
{
    SHIFT_LIGHT_MODULE module;
    // Every 16-bit field reads as -1, including the module type and the enable channels. A type of
    // -1 matches no known module and is shown with eight lights.
    std::vector<std::uint8_t> ones(kShiftLightModulesRecordBytes, 0xFF);
    module = ReadShiftLightModules(ones.data()).Modules[0];
    auto form = Open(module);
    EXPECT_EQ(form->findChild<QListWidget*>("CheckListBox")->count(), 0) << "no positive enable channel";
    form->TimerRefreshTimer();
    EXPECT_EQ(Light(*form, 7)->Brush().style(), Qt::SolidPattern) << "entries with channel -1 still take part";
    // The form is never shown here, so isVisible would be false in any case; isVisibleTo tells
    // whether the light would appear along with the form.
    EXPECT_EQ(Light(*form, 8)->isVisibleTo(form.get()), false);
}

} // namespace
