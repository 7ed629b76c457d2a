/*
 * Tests the module setup window from the stored section to the stored section. A test fills
 * record, Store writes it into the document image, and the form edits a working copy that reaches
 * the image when OK is pressed and is dropped on Cancel. The stored form differs from the one in
 * memory: SaveShiftLightModules and LoadShiftLightModules convert between them, while
 * ReadShiftLightModules returns the fields as they are stored. Checks on converted values
 * therefore use the last one.
 */
#include "shiftlights/shift_light_modules.h"

#include "app/controls/list_view.h"
#include "config/tree/function_sections.h"
#include "shiftlights/shift_light_pattern.h"
#include "tests/app/channels/kvr_channel_config.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// FalseLights is always 0x0042, so that conversions can be checked on both masks at once.
YRK_PATTERN Entry(std::int16_t channel, std::uint16_t lights)
{
    YRK_PATTERN p;
    p.EnableChannel = channel;
    p.Enabled = 1;
    p.TrueLights = lights;
    p.FalseLights = 0x0042;
    p.Colour1 = 0xFFFF0000;
    p.BitMask = 0xFFFF;
    return p;
}

struct ModulesFixture : ::testing::Test {
    KvrChannelWindowsScope services;
    kvrchan::KvrChannelConfig config;
    SHIFT_LIGHT_MODULES record;

    // Finds the section in the image being written. The pointer is fetched anew on each call and
    // not kept, so it always belongs to the current image.
    std::uint8_t* Section()
    {
        std::uint8_t* section = nullptr;
        config.Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
            GetShiftLightModuleSettings(written, section);
        });
        return section;
    }
    void Store() { SaveShiftLightModules(record, Section()); }
    SHIFT_LIGHT_MODULES Stored() { return LoadShiftLightModules(Section()); }
    std::unique_ptr<TFormShiftLightModules> Open()
    {
        // Stores record first, which overwrites the whole section. Tests that patch bytes in the
        // section by hand build the form themselves, or their bytes would be lost here.
        Store();
        auto form = std::make_unique<TFormShiftLightModules>(nullptr, &config.Document);
        form->TimerRefresh->stop();
        return form;
    }
    static void ChooseType(TFormShiftLightModules& form, int type)
    {
        // Setting the index in code does not raise QComboBox::activated, so the handler is called
        // explicitly. The type constants used here are also the positions in the list.
        form.ComboBoxYRKType->setCurrentIndex(type);
        form.ComboBoxYRKTypeChange();
    }
    static void ChooseBus(TFormShiftLightModules& form, int bus)
    {
        form.ComboBoxCANBus->setCurrentIndex(bus);
        form.ComboBoxCANBusChange();
    }
};

TEST_F(ModulesFixture, AnEmptyYrkCModuleOpensWithThePresets)
{
    record.Modules[0].ModuleType = kModuleTypeYrkC;
    auto form = Open();
    EXPECT_EQ(form->windowTitle(), "Shift Light Module Setup");
    EXPECT_EQ(form->TabControl->tabText(0), "YRK 1");
    EXPECT_EQ(form->TabControl->tabText(1), "YRK 2");
    ASSERT_EQ(form->ListViewPatterns->topLevelItemCount(), 4);
    const std::int16_t channels[] = {6004, 6008, 6007, 6006};
    // The presets were inserted into the working copy on opening, as the stored module had no
    // entries. The last check of this test confirms that they never reached the document.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(form->WorkingCopy().Modules[0].Patterns[k].EnableChannel, channels[k]);
    EXPECT_FALSE(form->ButtonAdd->isEnabled());
    EXPECT_TRUE(form->ButtonRemoveAll->isEnabled());
    form->TimerRefreshTimer();
    form->show();
    form->grab().save(kvrtest::ArtefactPath("shift_light_modules.png"));
    form->ButtonCancel->click();
    EXPECT_EQ(Stored().Modules[0].Patterns[0].EnableChannel, 0) << "Cancel writes nothing";
}

TEST_F(ModulesFixture, LightsFollowTheTypeAndComeBack)
{
    record.Modules[0].ModuleType = kModuleTypeYrk;
    record.Modules[0].CanId = 40;
    record.Modules[0].Patterns[0] = Entry(42, 0x0081);
    auto form = Open();
    EXPECT_TRUE(form->ButtonAdd->isEnabled());
    ChooseType(*form, kModuleTypeF6xx);
    // Eight lights are centred on ten, so the mask moves up by one: 0x0081 (bits 0 and 7) becomes
    // 0x0102 (bits 1 and 8), and 0x0042 becomes 0x0084. Going back moves it down again without
    // loss.
    EXPECT_EQ(form->WorkingCopy().Modules[0].Patterns[0].TrueLights, 0x0102);
    EXPECT_EQ(form->WorkingCopy().Modules[0].Patterns[0].FalseLights, 0x0084);
    ChooseType(*form, kModuleTypeYrk);
    EXPECT_EQ(form->WorkingCopy().Modules[0].Patterns[0], Entry(42, 0x0081));

    // Via YRK-C, whose presets are inserted on the way, and back.
    ChooseType(*form, kModuleTypeYrkC);
    EXPECT_EQ(form->WorkingCopy().Modules[0].Patterns[0].EnableChannel, 6004);
    EXPECT_EQ(form->ListViewPatterns->topLevelItemCount(), 4);
    ChooseType(*form, kModuleTypeYrk);
    // The user's own entries must be kept while the presets are shown, and the presets must go
    // again: slot 1 held one and is empty now.
    EXPECT_EQ(form->WorkingCopy().Modules[0].Patterns[0], Entry(42, 0x0081));
    EXPECT_EQ(form->WorkingCopy().Modules[0].Patterns[1].EnableChannel, 0);
}

TEST_F(ModulesFixture, TwoYrksOnOneBusGetBothCanIds)
{
    record.Modules[0].ModuleType = kModuleTypeYrk;
    record.Modules[0].CanId = 40;
    auto form = Open();
    form->TabControl->setCurrentIndex(1);
    // Both modules start on bus 0. Choosing a type that would clash moves the new module to the
    // free bus without asking.
    ChooseType(*form, kModuleTypeYrk);
    EXPECT_EQ(form->WorkingCopy().Modules[1].CanBus, 1) << "moved off the other's bus";
    ChooseBus(*form, 0);
    EXPECT_EQ(form->WorkingCopy().Modules[0].CanId, 40);
    EXPECT_EQ(form->WorkingCopy().Modules[1].CanId, 44);
    EXPECT_EQ(form->WorkingCopy().Modules[1].CanBus, 0);
    // With two YRKs on one bus the IDs 40 and 44 are both taken, so the box shows the second ID
    // and cannot be changed.
    EXPECT_TRUE(form->CheckBoxAltCANID->isChecked());
    EXPECT_FALSE(form->CheckBoxAltCANID->isEnabled());
}

TEST_F(ModulesFixture, OneBusForTwoOtherModulesAsksAndYesExchanges)
{
    record.Modules[0].ModuleType = kModuleTypeYrkC;
    record.Modules[0].CanId = 40;
    record.Modules[1].ModuleType = kModuleTypeF6xx;
    record.Modules[1].CanId = 40;
    record.Modules[1].CanBus = 1;
    auto form = Open();
    form->TabControl->setCurrentIndex(1);
    kvrtest::ScriptedPrompts prompts;
    // Answers are used up in order, so the first bus change is refused and the second accepted.
    prompts.Then(IDNO).Then(IDYES);
    ChooseBus(*form, 0);
    EXPECT_EQ(form->WorkingCopy().Modules[1].CanBus, 1) << "No refuses";
    // A refusal has to put the list back as well, or it would show a bus that the module does not
    // use.
    EXPECT_EQ(form->ComboBoxCANBus->currentIndex(), 1);
    ChooseBus(*form, 0);
    EXPECT_EQ(prompts.Last().Caption, "Shift Light Module Setup");
    EXPECT_EQ(prompts.Last().Text, "Only one shift light module can be used on a CAN bus. YRK 1 is currently configured "
                                   "to use the selected bus.\r\n\r\nAre you sure you want to use the selected bus for "
                                   "this shift light module instead ?");
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING);
    // Yes swaps the buses: the other module gets the one this module gives up, so both stay
    // connected.
    EXPECT_EQ(form->WorkingCopy().Modules[0].CanBus, 1);
    EXPECT_EQ(form->WorkingCopy().Modules[1].CanBus, 0);
}

TEST_F(ModulesFixture, OkStoresTheLastModuleInUseAndTheImageForm)
{
    record.Modules[1].ModuleType = kModuleTypeF6xx;
    record.Modules[1].CanBus = 1;
    record.Modules[1].Patterns[3] = Entry(42, 0x0201);
    record.Modules[2].Reserved = 0x1234;
    record.Modules[3].ModuleType = kModuleTypeF6xx;
    Store();
    // Module 4 is carried byte for byte, bits beyond ten lights included.
    constexpr std::size_t kModule4Mask = 4 + 3 * kShiftLightModuleBytes + 8 + 16;
    // The low byte comes first, so 0x0F and 0xF0 read back as 0xF00F. That sets bits 12 to 15,
    // which no ten-light module has, so any conversion on the way would show.
    Section()[kModule4Mask] = 0x0F;
    Section()[kModule4Mask + 1] = 0xF0;
    // Built without Open, which would store record again and wipe out the two bytes just written.
    auto form = std::make_unique<TFormShiftLightModules>(nullptr, &config.Document);
    form->ButtonOK->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    const SHIFT_LIGHT_MODULES stored = ReadShiftLightModules(Section());
    // The last module in use among the two the window edits decides the count. The fourth has a
    // type too but does not raise it.
    EXPECT_EQ(stored.ModuleCount, 2);
    EXPECT_EQ(stored.Modules[1].Patterns[3].TrueLights, 0x0300) << "device order";
    // 0xFFFF0000 with its 16-bit halves exchanged is 0x0000FFFF.
    EXPECT_EQ(stored.Modules[1].Patterns[3].Colour1, 0x0000FFFFu) << "colour halves exchanged";
    // The record gave this module no CAN ID, so 40 was filled in by the window.
    EXPECT_EQ(stored.Modules[1].CanId, 40);
    EXPECT_EQ(stored.Modules[0].BrightnessMode, 0);
    EXPECT_EQ(stored.Modules[1].BrightnessMode, 1);
    EXPECT_EQ(stored.Modules[1].Brightness, 50);
    EXPECT_EQ(stored.Modules[2].Reserved, 0x1234);
    EXPECT_EQ(stored.Modules[3].Patterns[0].TrueLights, 0xF00F);
}

TEST_F(ModulesFixture, TheBuiltInModuleIsShownButNotOffered)
{
    record.Modules[0].ModuleType = kModuleTypeBuiltIn;
    record.Modules[0].Patterns[0] = Entry(42, 0x0201);
    auto form = Open();
    // The bus list would count as invisible in a window that was never shown, so showing the form
    // gives the check below its meaning.
    form->show();
    EXPECT_EQ(form->ComboBoxYRKType->currentIndex(), -1);
    EXPECT_FALSE(form->ComboBoxCANBus->isVisible());
    form->ButtonOK->click();
    const SHIFT_LIGHT_MODULES stored = ReadShiftLightModules(Section());
    // Bus 4 and ID 40 were not in the record; they come with the built-in type when OK is pressed.
    EXPECT_EQ(stored.Modules[0].CanBus, 4);
    EXPECT_EQ(stored.Modules[0].CanId, 40);
    EXPECT_EQ(stored.Modules[0].Patterns[0].TrueLights, 0x0300);
}

TEST_F(ModulesFixture, CancelAfterEditsLeavesTheDocumentEqual)
{
    record.Modules[0].ModuleType = kModuleTypeYrk;
    record.Modules[0].CanId = 40;
    record.Modules[0].Patterns[0] = Entry(42, 0x0003);
    record.Modules[0].Patterns[1] = Entry(45, 0x000C);
    Store();
    // Cloned after Store, so that the comparison measures the window's edits and not the test's
    // own setup. Open stores the same record once more, which changes nothing.
    const std::unique_ptr<CDeviceConfig> before = config.Document.Clone();
    auto form = Open();
    form->ListViewPatterns->setCurrentItem(form->ListViewPatterns->topLevelItem(1));
    form->ButtonMoveUpClick();
    EXPECT_EQ(form->WorkingCopy().Modules[0].Patterns[0].EnableChannel, 45);
    form->CheckBoxActiveChan->click();
    EXPECT_EQ(form->WorkingCopy().Modules[0].ActivePatternsChannel.Id, 8127);
    form->ButtonRemoveAllClick();
    EXPECT_EQ(form->ListViewPatterns->topLevelItemCount(), 0);
    form->ButtonCancel->click();
    EXPECT_TRUE(config.Document.IsEqual(*before));
}

TEST_F(ModulesFixture, RemovingTheLastRowSelectsTheNewLast)
{
    record.Modules[0].ModuleType = kModuleTypeYrk;
    for (int i = 0; i < 3; ++i)
        record.Modules[0].Patterns[i] = Entry(static_cast<std::int16_t>(40 + i), 1);
    auto form = Open();
    form->ListViewPatterns->setCurrentItem(form->ListViewPatterns->topLevelItem(2));
    form->ButtonRemoveClick();
    ASSERT_EQ(form->ListViewPatterns->topLevelItemCount(), 2);
    // Row 2 is gone, so the selection falls back to row 1. That is now the last row, which is why
    // it cannot move down.
    EXPECT_TRUE(form->ListViewPatterns->topLevelItem(1)->isSelected());
    EXPECT_FALSE(form->ButtonMoveDown->isEnabled());
}

TEST_F(ModulesFixture, ACancelledAddLeavesNoRow)
{
    record.Modules[0].ModuleType = kModuleTypeYrk;
    auto form = Open();
    kvrtest::ModalDialogDriver driver;
    // Queued before the click because the editor is modal: ButtonAddClick does not return until
    // the window is closed. The reference cast throws if some other window turns up.
    driver.Then([](QWidget& window) {
        auto& editor = dynamic_cast<TFormShiftLightPattern&>(window);
        EXPECT_EQ(editor.WorkingCopy().EnableChannel, 0);
        editor.ButtonCancel->click();
    });
    form->ButtonAddClick();
    EXPECT_EQ(form->WorkingCopy().Modules[0].Patterns[0], YRK_PATTERN{});
    EXPECT_EQ(form->ListViewPatterns->topLevelItemCount(), 0);
}

TEST_F(ModulesFixture, ASectionOfOnesOpensOksAndCancels)
{
    for (const bool ok : {false, true}) {
        // Filled on each pass and without Open, which would replace the ones with record. Every
        // count, type and channel is then out of range, and the window still has to open, run a
        // timer step and close either way.
        std::memset(Section(), 0xFF, function_sections::kShiftLightModulesBytes);
        auto form = std::make_unique<TFormShiftLightModules>(nullptr, &config.Document);
        form->TimerRefreshTimer();
        (ok ? form->ButtonOK : form->ButtonCancel)->click();
        EXPECT_EQ(form->result(), ok ? QDialog::Accepted : QDialog::Rejected);
    }
}

} // namespace
