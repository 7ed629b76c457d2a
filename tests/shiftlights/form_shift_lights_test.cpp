/*
 * Drives the shift lights setup window against an in-memory KVR document and checks its widgets,
 * its prompts and the bytes it leaves behind. The usual path is to store a record in the image's
 * shift light section, open the window on the document, click or type, then press OK or Cancel and
 * read the section or the whole document back. Edits gather in the window's working copy, and OK
 * is what carries them into the image. Prompts and pickers block the call that raises them, so a
 * test queues its answers before it triggers one. The fixture also decides which channels count as
 * generated, and the input and default channel checks depend on that.
 */
#include "shiftlights/form_shift_lights.h"

#include "app/channels/kvr_channel_services.h"
#include "app/channels/channel_select.h"
#include "app/channels/channel_select_dialog.h"
#include "app/controls/clip_string_grid.h"
#include "app/controls/std_controls.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/filer_messages.h"
#include "channels/references/cfg_chan_desc_list.h"
#include "config/document/config_image.h"
#include "config/document/device_config_helper.h"
#include "config/document/device_config_t.h"
#include "config/tree/calc_sections.h"
#include "config/tree/function_sections.h"
#include "foundation/grid_helpers.h"
#include "tests/app/channels/channel_windows_support.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A KVR document whose channel references, once Overloaded is set, need more
// channels than the logger has slots for.
class OverloadableDocument : public CDeviceConfigT<Dev_WFT> {
public:
    // Runs the normal build first, so the image's real references stay in the list, and then adds
    // 1000 more descriptors if the flag is set. The channel limit check on OK then has more
    // channels than it can place.
    void BuildChanDescList() override
    {
        CDeviceConfigT<Dev_WFT>::BuildChanDescList();
        if (!Overloaded)
            return;
        CCfgChanDescList* list = GetChanDescList();
        // Past the last reference of the image, 4 bytes a reference.
        constexpr std::int32_t kArea = 807000;
        // Ids 1 to 1000 land at 807004 to 811000, one reference every 4 bytes, so no two
        // descriptors share a word.
        for (std::int16_t id = 1; id <= 1000; ++id) {
            const std::int32_t at = kArea + 4 * id;
            // The build itself changes the image. A test that compares images must therefore have
            // the list built before it takes its copy.
            WriteImage().SetWord(at, id);
            CCfgChanDesc desc(list, at, at + 2);
            desc.SetOutput(true);
            list->GetDescs().push_back(desc);
        }
    }

    // The list is built the other way from the next request on.
    void SetOverloaded(bool overloaded)
    {
        Overloaded = overloaded;
        // Dropping the list forces a rebuild that sees the new flag. A list built earlier would
        // otherwise stay in use and the flag would have no effect.
        ClearChanDescList();
    }

    bool Overloaded = false;
};

// The dictionary knows the window's default channels; gear detection makes
// channel 124 from 40 and 45, lap gain/loss makes 41 and 1.
struct ShiftLightsFixture : ::testing::Test {
    // Declared as the first member so that its constructor runs before the filers below are made.
    // Quiet mode is then already on and the message callback discards its text.
    struct QuietFilers {
        QuietFilers() { SetFilerQuietMode([] { return true; }, [](const QString&) {}); }
    } quiet;
    KvrChannelWindowsScope services;
    // Parent of the document's own filer. It is declared before the document, so it is destroyed
    // after it and the child never outlives its parent.
    CChannelListFiler defaults{nullptr};
    OverloadableDocument document;
    // Built from the same 9, 2 and -1 as the RPM channel entries below, so the texts and raw
    // values in the tests convert as those channels do.
    DisplayUnits rpm{9, 2, -1, -1};

    ShiftLightsFixture()
    {
        ChannelList& list = *defaults.GetChannelList();
        list.InsertCategory(chanwin::Category(1, -1, 1, "Engine"));
        list.AddChannel(chanwin::Entry(1, "Engine Speed", 1, 9, 2, -1));
        list.AddChannel(chanwin::Entry(40, "Vehicle Speed", 1));
        list.AddChannel(chanwin::Entry(41, "Lap Gain", 1));
        list.AddChannel(chanwin::Entry(42, "Gear", 1));
        list.AddChannel(chanwin::Entry(45, "Engine RPM", 1, 9, 2, -1));
        list.AddChannel(chanwin::Entry(124, "Current Gear", 1));
        list.AddChannel(chanwin::Entry(6005, "Up Shift RPM", 1, 9, 2, -1));
        // Id 6006 becomes "Shift Light 1" and 6009 "Shift Light 4". These are the names the output
        // edits and the prompts show.
        for (std::int16_t id = 6006; id <= 6009; ++id)
            list.AddChannel(chanwin::Entry(id, "Shift Light " + std::to_string(id - 6005), 1));
        list.AddChannel(chanwin::Entry(6010, "Down Shift Light", 1));
        list.AddChannel(chanwin::Entry(7013, "Down Shift RPM", 1, 9, 2, -1));
        // The defaults must be filled before this point, because ResetToParent takes the
        // document's channels from them.
        document.SetChannelListFiler(new CChannelListFiler(&defaults), true);
        document.GetChannelListFiler()->ResetToParent();

        document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
            std::uint8_t* image = written.data();
            // Both sections are cleared first, so that the channels set below are the only ones
            // they refer to.
            std::memset(image + calc_sections::kGearDetectionOffset, 0, calc_sections::kGearDetectionBytes);
            std::memset(image + calc_sections::kLapGainLossOffset, 0, 40);
            // Channels 40 and 45 are inputs of gear detection and not outputs. That leaves 45
            // known to the dictionary but not generated, which the input check test relies on.
            SetChanx(calc_sections::kGearDetectionOffset + 0, 40);
            SetChanx(calc_sections::kGearDetectionOffset + 4, 45);
            SetChanx(calc_sections::kGearDetectionOffset + 8, 124);
            SetChanx(calc_sections::kLapGainLossOffset + 8, 41);
            SetChanx(calc_sections::kLapGainLossOffset + 12, 1);
            std::memset(Section(), 0, kShiftLightsRecordBytes);
        });
    }

    // Writes a 4-byte channel reference: the identifier in the first word and zero in the second,
    // so nothing left over from the image remains beside the new id.
    void SetChanx(std::int64_t offset, std::int16_t id)
    {
        document.WriteImage().SetWord(static_cast<std::int32_t>(offset), id);
        document.WriteImage().SetWord(static_cast<std::int32_t>(offset + 2), 0);
    }
    // Looks up the record's place in the image afresh on each call, so no test keeps a pointer
    // across edits of the document.
    std::uint8_t* Section()
    {
        std::uint8_t* section = nullptr;
        document.WriteImage().Edit([&](std::span<std::uint8_t> written) { GetShiftLightSettings(written, section); });
        return section;
    }
    // Goes straight to the image and past the window. Call it before Open, since the window loads
    // the record when it is made.
    void Store(const SHIFT_LIGHTS& record) { WriteShiftLights(record, Section()); }
    SHIFT_LIGHTS Stored() { return ReadShiftLights(Section()); }
    // Gives the raw value for a typed RPM, so expectations follow the unit's scaling instead of
    // fixed raw numbers.
    std::int16_t Rpm(const char* text) const { return rpm.TextToRaw16(text); }

    // A record with the up method on through light 1 and a generated RPM input.
    static SHIFT_LIGHTS UpSimpleRecord()
    {
        SHIFT_LIGHTS record;
        // Channel 41 comes out of lap gain/loss in the fixture, so the check for a generated RPM
        // input passes and OK raises no question about it.
        record.RpmChannel.Id = 41;
        // The output is what turns the up method on. UpShiftMethod is 0 both here and in a cleared
        // record, and the cleared one opens with Off checked.
        record.UpShiftLightChannels[0].Id = 6006;
        return record;
    }
    // The window works on the fixture's document. Tests hold it in a local, so it is gone before
    // the document is.
    std::unique_ptr<TFormShiftLights> Open() { return std::make_unique<TFormShiftLights>(&document, nullptr); }
    static void Click(QRadioButton* radio)
    {
        // A real click emits clicked(), which setChecked() would not, so handlers tied to a user's
        // click run too.
        radio->click();
    }
};

// The fixture's cleared section has no output channels, and that alone makes both methods open as
// Off.
TEST_F(ShiftLightsFixture, NoOutputsOpensWithBothMethodsOffAndTheInputsDisabled)
{
    // Taken before the window opens, so the comparison at the end also covers changes made by
    // merely opening or showing it.
    const std::unique_ptr<CDeviceConfig> before = document.Clone();
    auto form = Open();
    EXPECT_EQ(form->windowTitle(), "Shift Lights Setup");
    EXPECT_EQ(form->PageControl->currentWidget(), form->TabSheetMethod);
    EXPECT_TRUE(form->RadioButtonUpOff->isChecked());
    EXPECT_TRUE(form->RadioButtonDownOff->isChecked());
    EXPECT_FALSE(form->RadioButtonUpSimple->isChecked());
    EXPECT_FALSE(form->RadioButtonDownGear->isChecked());
    for (QWidget* input : {static_cast<QWidget*>(form->EditRPMChannel), static_cast<QWidget*>(form->EditGearChannel),
                           static_cast<QWidget*>(form->ButtonSelectRPMChannel),
                           static_cast<QWidget*>(form->EditFilter), static_cast<QWidget*>(form->EditHysteresis)})
        EXPECT_FALSE(input->isEnabled()) << input->objectName().toStdString();
    for (QCheckBox* box : form->CheckBoxOutput)
        EXPECT_FALSE(box->isEnabled());
    // The window has not been shown yet, so isVisible() would be false for every widget.
    // isHidden() tells which ones were hidden on purpose.
    EXPECT_FALSE(form->LabelUpOff->isHidden());
    EXPECT_TRUE(form->StringGridUpSimple->isHidden());
    EXPECT_TRUE(form->StringGridUpGear->isHidden());
    EXPECT_FALSE(form->LabelDownOff->isHidden());
    EXPECT_TRUE(form->StringGridDownGear->isHidden());
    EXPECT_TRUE(form->EditDownShiftThresholdRPM->isHidden());
    EXPECT_EQ(form->GroupBoxUpSettings->height(), 125);
    EXPECT_EQ(form->GroupBoxDownSettings->height(), 69);
    form->show();
    form->grab().save(kvrtest::ArtefactPath("shift_lights_method.png"));
    form->PageControl->setCurrentWidget(form->TabSheetUpShift);
    form->grab().save(kvrtest::ArtefactPath("shift_lights_up_off.png"));
    form->ButtonCancel->click();
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_TRUE(document.IsEqual(*before));
}

// Walks through the methods in one window, because what a click sets or clears depends on the
// other direction's method as well.
TEST_F(ShiftLightsFixture, MethodsSetTheInputsAndSimpleTakesTheFirstLightsDefault)
{
    auto form = Open();
    Click(form->RadioButtonUpSimple);
    // No output was selected, so turning the method on checks the first light and gives it its
    // default channel, 6006.
    EXPECT_TRUE(form->CheckBoxOutput[0]->isChecked());
    EXPECT_EQ(form->WorkingCopy().UpShiftLightChannels[0].Id, 6006);
    EXPECT_EQ(form->EditOutput[0]->text(), "Shift Light 1");
    EXPECT_TRUE(form->EditOutput[0]->isEnabled());
    EXPECT_FALSE(form->EditOutput[1]->isEnabled()) << "enabled, unchecked box";
    EXPECT_TRUE(form->CheckBoxOutput[1]->isEnabled());
    // This box stays disabled because the down method is still off.
    EXPECT_FALSE(form->CheckBoxOutput[5]->isEnabled());
    // The RPM input was empty and takes channel 1, which lap gain/loss generates in the fixture.
    // The gear input stays 0, as a simple method has no use for it.
    EXPECT_EQ(form->WorkingCopy().RpmChannel.Id, 1);
    EXPECT_EQ(form->EditRPMChannel->text(), "Engine Speed");
    EXPECT_EQ(form->WorkingCopy().GearChannel.Id, 0);
    EXPECT_FALSE(form->EditGearChannel->isEnabled());
    EXPECT_FALSE(form->StringGridUpSimple->isHidden());
    EXPECT_TRUE(form->StringGridUpSimple->isEnabled());

    // A gear dependent method needs the gear input, so this click brings in channel 124 along with
    // the down light's default.
    Click(form->RadioButtonDownGear);
    EXPECT_EQ(form->WorkingCopy().GearChannel.Id, 124);
    EXPECT_TRUE(form->EditGearChannel->isEnabled());
    EXPECT_EQ(form->WorkingCopy().DownShiftLightChannel.Id, 6010);
    EXPECT_FALSE(form->StringGridDownGear->isHidden());

    // The up method is still Simple, so the gear input goes while the RPM input stays. The RPM
    // input is cleared only once the up method is off too.
    Click(form->RadioButtonDownOff);
    EXPECT_EQ(form->WorkingCopy().GearChannel.Id, 0);
    Click(form->RadioButtonUpOff);
    EXPECT_EQ(form->WorkingCopy().RpmChannel.Id, 0) << "both Off clear the RPM input";
    EXPECT_FALSE(form->EditRPMChannel->isEnabled());

    Click(form->RadioButtonUpGear);
    form->PageControl->setCurrentWidget(form->TabSheetUpShift);
    form->show();
    form->grab().save(kvrtest::ArtefactPath("shift_lights_up_gear.png"));
    Click(form->RadioButtonDownSimple);
    form->PageControl->setCurrentWidget(form->TabSheetDownShift);
    form->grab().save(kvrtest::ArtefactPath("shift_lights_down_simple.png"));
    form->reject();
}

TEST_F(ShiftLightsFixture, ADefaultChannelGeneratedElsewhereIsWarnedAboutAndLeftEmpty)
{
    // Replaces 124 as the gear detection output. The default of light 1 now already has a
    // generator, and giving it to the light would produce the channel twice.
    SetChanx(calc_sections::kGearDetectionOffset + 8, 6006);
    auto form = Open();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Click(form->RadioButtonUpSimple);
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Caption, "Shift Lights Setup");
    EXPECT_EQ(prompts.Last().Text.toStdString(), "The default channel for the Up Shift Light 1 Output is \"Shift Light 1\".\n"
                                   "This channel is already being generated by\n\n\"Gear Detection Output\".\n\n"
                                   "You will need to manually select a different channel for this Output.");
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONWARNING);
    // The box stays checked with no channel behind it. This half-finished state is what the OK
    // below asks about.
    EXPECT_TRUE(form->CheckBoxOutput[0]->isChecked());
    EXPECT_EQ(form->WorkingCopy().UpShiftLightChannels[0].Id, 0);
    EXPECT_EQ(form->EditOutput[0]->text(), "");

    // OK then asks for the empty output; Yes keeps the window on its page.
    prompts.Then(IDYES);
    form->ButtonOkClick();
    EXPECT_EQ(prompts.Last().Text.toStdString(), "There is no Output channel selected for the Up Shift Light 1 output.\n\n"
                                   "Do you want to select a channel now ?");
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING);
    EXPECT_EQ(form->PageControl->currentWidget(), form->TabSheetUpShift);
    // A window that is still open has no final result yet, so the test can only say that it was
    // not accepted.
    EXPECT_NE(form->result(), QDialog::Accepted);
    form->reject();
}

// Both cases start from a record that is otherwise complete, so the RPM input is the only thing OK
// can ask about.
TEST_F(ShiftLightsFixture, InputChecksAskAndYesStaysOnTheMethodPage)
{
    struct Case {
        std::int16_t channel;
        const char* text;
    };
    const Case cases[] = {
        {0, "There is no input channel selected for Engine RPM.\n\nDo you want to select a channel now ?"},
        {45, "The selected input channel for Engine RPM is not being generated.\n\n"
             "Do you want to select a different channel now ?"},
    };
    for (const Case& c : cases) {
        SHIFT_LIGHTS record = UpSimpleRecord();
        // Id 0 stands for no selection. Id 45 is in the dictionary, but in the fixture it is only
        // an input, so it gets the other question.
        record.RpmChannel.Id = c.channel;
        Store(record);
        auto form = Open();
        // Leaves the method page first, so that finding it current afterwards proves that the
        // check switched back to it.
        form->PageControl->setCurrentWidget(form->TabSheetUpShift);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDYES);
        form->ButtonOkClick();
        EXPECT_EQ(prompts.Last().Text.toStdString(), c.text);
        EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONQUESTION);
        EXPECT_EQ(form->PageControl->currentWidget(), form->TabSheetMethod);
        EXPECT_NE(form->result(), QDialog::Accepted);
        form->reject();
    }
}

// The first window stores simple thresholds. A second one opened on the result switches to gear
// dependent and changes a single gear.
TEST_F(ShiftLightsFixture, SimpleThresholdsReachEveryGearAndGearDependentShowsThem)
{
    Store(UpSimpleRecord());
    {
        auto form = Open();
        ASSERT_TRUE(form->RadioButtonUpSimple->isChecked());
        // SetCell takes the column first and then the row, with the lights in rows from 1. Row 4
        // therefore ends up in UpShiftRpm[gear][3].
        form->StringGridUpSimple->SetCell(1, 1, "5000");
        form->StringGridUpSimple->SetCell(1, 4, "6500");
        form->ButtonOkClick();
        EXPECT_EQ(form->result(), QDialog::Accepted);
    }
    const SHIFT_LIGHTS stored = Stored();
    EXPECT_EQ(stored.UpShiftMethod, 0);
    // The simple table has one value per light, yet OK copies it to all gears, so gear dependent
    // later starts from the same numbers.
    for (int gear = 0; gear < kShiftGearCount; ++gear) {
        EXPECT_EQ(stored.UpShiftRpm[gear][0], Rpm("5000")) << "gear " << gear + 1;
        EXPECT_EQ(stored.UpShiftRpm[gear][3], Rpm("6500")) << "gear " << gear + 1;
    }
    auto form = Open();
    Click(form->RadioButtonUpGear);
    for (int gear = 1; gear <= kShiftGearCount; ++gear)
        EXPECT_EQ(form->StringGridUpGear->Cells(gear, 1), form->StringGridUpSimple->Cells(1, 1));
    // Here the columns are gears: column 10, row 2 is gear 10, light 2, stored as
    // UpShiftRpm[9][1]. Gear 9 keeps 0 for that light, because the simple table left it empty.
    form->StringGridUpGear->SetCell(10, 2, "7000");
    form->ButtonOkClick();
    EXPECT_EQ(Stored().UpShiftMethod, 1);
    EXPECT_EQ(Stored().UpShiftRpm[9][1], Rpm("7000"));
    EXPECT_EQ(Stored().UpShiftRpm[8][1], 0);
}

// Fills the whole record with a pattern, puts valid values in the fields the window works with,
// and expects the rest to survive an OK without edits.
TEST_F(ShiftLightsFixture, OkKeepsLightsFiveToEightAndEveryReservedByte)
{
    std::vector<std::uint8_t> bytes(kShiftLightsRecordBytes);
    // The pattern runs 3, 10, 17 and wraps after 255 at index 36 to 6 at index 37. It repeats only
    // after 256 bytes, so a shifted or cleared reserved byte shows up.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    SHIFT_LIGHTS record = ReadShiftLights(bytes.data());
    record.RpmChannel.Id = 41;
    record.GearChannel.Id = 124;
    record.Filter = 50;
    record.Hysteresis = 100;
    record.UpShiftRpmChannel.Id = 6005;
    for (int k = 0; k < 4; ++k)
        record.UpShiftLightChannels[k].Id = static_cast<std::int16_t>(6006 + k);
    // Lights 5 to 8 get ids 504 to 507, which are not in the fixture's dictionary. OK must carry
    // them through untouched.
    for (int k = 4; k < 8; ++k)
        record.UpShiftLightChannels[k].Id = static_cast<std::int16_t>(500 + k);
    record.UpShiftMethod = 1;
    record.DownShiftMethod = 1;
    record.DownShiftLightChannel.Id = 6010;
    record.DownShiftRpmChannel.Id = 7013;
    for (int gear = 0; gear < kShiftGearCount; ++gear) {
        // Each threshold is different: gear 1, light 1 is 1000 and gear 10, light 4 is 10300. A
        // swapped gear or light would fail the comparison.
        for (int light = 0; light < 4; ++light)
            record.UpShiftRpm[gear][light] = static_cast<std::int16_t>(1000 * (gear + 1) + 100 * light);
        record.DownShiftRpm[gear] = static_cast<std::int16_t>(500 * (gear + 1));
    }
    Store(record);
    auto form = Open();
    // Loading alone must not tidy up or drop anything, or the loss would reach the image with the
    // next OK.
    EXPECT_EQ(form->WorkingCopy(), record);
    form->ButtonOkClick();
    ASSERT_EQ(form->result(), QDialog::Accepted);
    SHIFT_LIGHTS stored = Stored();
    // The channel-limit check fills the words after the identifiers.
    for (SHIFT_LIGHT_CHANX* c : {&stored.RpmChannel, &stored.GearChannel, &stored.UpShiftRpmChannel,
                                 &stored.DownShiftRpmChannel, &stored.DownShiftLightChannel})
        c->X = 0;
    // The same words are cleared on the expected side, so the comparison rests on the identifiers,
    // thresholds, settings and reserved bytes.
    SHIFT_LIGHTS expected = record;
    for (SHIFT_LIGHT_CHANX* c : {&expected.RpmChannel, &expected.GearChannel, &expected.UpShiftRpmChannel,
                                 &expected.DownShiftRpmChannel, &expected.DownShiftLightChannel})
        c->X = 0;
    for (int k = 0; k < 8; ++k) {
        stored.UpShiftLightChannels[k].X = 0;
        expected.UpShiftLightChannels[k].X = 0;
    }
    EXPECT_EQ(stored, expected);
}

// A paste fills several cells at once. The valid ones are kept, and the window leads the user to
// the one that failed.
TEST_F(ShiftLightsFixture, APastedTableWithANonNumericCellIsRefusedAtThatCell)
{
    Store(UpSimpleRecord());
    auto form = Open();
    TClipStringGrid* grid = form->StringGridUpSimple;
    form->PageControl->setCurrentWidget(form->TabSheetUpShift);
    form->show();
    // setCurrentCell takes the row first, unlike SetCell and Cells, which take the column first.
    // The paste starts from this cell.
    grid->setCurrentCell(1, 1);
    // Moves to another page, so the refusal has to bring the up shift page back before it can show
    // the cell.
    form->PageControl->setCurrentWidget(form->TabSheetMethod);
    // One line goes to each row: 5000 to row 1, abc to row 2 and 6000 to row 3. The refusal is
    // therefore expected at row 2.
    QGuiApplication::clipboard()->setText("5000\r\nabc\r\n6000\r\n");
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    // The paste reports success even though one of its entries was refused, because the refusal is
    // handled by the prompt.
    ASSERT_TRUE(grid->PasteTableFromClipboard());
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_TRUE(prompts.Last().Text.startsWith("'abc' is not a valid entry for Up Shift RPM.\n"))
        << prompts.Last().Text.toStdString();
    EXPECT_EQ(prompts.Last().Caption, "Shift Lights Setup");
    EXPECT_EQ(form->PageControl->currentWidget(), form->TabSheetUpShift);
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(grid->currentColumn(), 1);
    EXPECT_NE(GetGridInplaceEditor(*grid), nullptr);
    // The expected text goes to raw and back, so it matches the unit's display format and not the
    // digits as typed.
    EXPECT_EQ(grid->Cells(1, 1), QString::fromStdString(rpm.Raw16ToText(Rpm("5000"), false)));
    form->reject();
}

TEST_F(ShiftLightsFixture, EnterOpensACellAndChecksItsEntry)
{
    Store(UpSimpleRecord());
    auto form = Open();
    TClipStringGrid* grid = form->StringGridUpSimple;
    form->PageControl->setCurrentWidget(form->TabSheetUpShift);
    form->show();
    grid->setCurrentCell(2, 1);
    // Sends the key directly to the given widget and returns once it has been handled, so the test
    // does not depend on where the focus is.
    const auto press = [](QWidget* target) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
    };
    // Return has two roles here: on the grid it opens an editor for the current cell, and in the
    // editor it checks and commits the entry.
    press(grid);
    QLineEdit* editor = GetGridInplaceEditor(*grid);
    ASSERT_NE(editor, nullptr);
    editor->setText("abc");
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        press(editor);
        EXPECT_TRUE(prompts.Last().Text.startsWith("'abc' is not a valid entry for Up Shift RPM.\n"));
    }
    // Fetched again, since the editor open after the refusal need not be the same object as
    // before.
    editor = GetGridInplaceEditor(*grid);
    ASSERT_NE(editor, nullptr) << "a refused entry stays in its editor";
    EXPECT_EQ(grid->currentRow(), 2);
    editor->setText("4000");
    press(editor);
    EXPECT_EQ(GetGridInplaceEditor(*grid), nullptr);
    // Cells takes column 1, row 2, which is the cell made current above with its row first.
    EXPECT_EQ(grid->Cells(1, 2), QString::fromStdString(rpm.Raw16ToText(Rpm("4000"), false)));
    form->reject();
}

TEST_F(ShiftLightsFixture, LeavingAnEditChecksItUnlessTheFocusGoesToCancel)
{
    Store(UpSimpleRecord());
    auto form = Open();
    form->show();
    form->activateWindow();
    // Focus changes reach the edits only while their window is active, and activation can arrive
    // late, so the test waits for it.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return QApplication::activeWindow() == form.get(); }));
    form->EditFilter->setFocus();
    form->EditFilter->setText("abc");
    {
        // No answer is queued, because moving to Cancel must not ask anything even though the
        // filter holds an invalid text.
        kvrtest::ScriptedPrompts prompts;
        form->ButtonCancel->setFocus();
        EXPECT_TRUE(prompts.Asked().empty());
    }
    // Returns to the edit so that it can be left a second time, now towards an ordinary field,
    // which does trigger the check.
    form->EditFilter->setFocus();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form->EditHysteresis->setFocus();
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_TRUE(prompts.Last().Text.startsWith("'abc' is not a valid entry for filter.\n"));
    // The refusal takes the focus back from the hysteresis edit, so the bad entry cannot be left
    // behind.
    EXPECT_EQ(QApplication::focusWidget(), form->EditFilter);
    form->reject();
}

TEST_F(ShiftLightsFixture, PickersOfferRotationalSpeedForTheRpmFieldsAndPreselectTheDefaults)
{
    SHIFT_LIGHTS record = UpSimpleRecord();
    // With the RPM input empty, the picker has to propose the default, channel 1. The other two
    // buttons open on the channels already stored.
    record.RpmChannel.Id = 0;
    record.UpShiftRpmChannel.Id = 6005;
    Store(record);
    auto form = Open();
    struct Case {
        QPushButton* button;
        std::int16_t selected;
        bool rpmOnly;
    };
    const Case cases[] = {
        {form->ButtonSelectRPMChannel, 1, true},
        {form->ButtonSelectOutput[4], 6005, true},
        {form->ButtonSelectOutput[0], 6006, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        kvrtest::ModalDialogDriver driver;
        // Queued before the click, because the click does not return until the picker closes. The
        // cast throws if some other window appears.
        driver.Then([&c](QWidget& window) {
            auto& picker = dynamic_cast<TFormChannelSelect&>(window);
            EXPECT_EQ(picker.GetSelectedChannel(), c.selected);
            // 9 is the value the fixture gives its RPM channels and is offered by all three
            // pickers. 2 is excluded just for the two RPM fields.
            EXPECT_EQ(picker.ChannelSelect->ExcludedDataTypes().count(9), 0u);
            EXPECT_EQ(picker.ChannelSelect->ExcludedDataTypes().count(2), c.rpmOnly ? 1u : 0u);
            picker.ButtonOk->click();
        });
        c.button->click();
    }
    EXPECT_EQ(form->WorkingCopy().RpmChannel.Id, 1);
    EXPECT_EQ(form->EditRPMChannel->text(), "Engine Speed");
    EXPECT_EQ(form->WorkingCopy().UpShiftRpmChannel.Id, 6005);
    form->reject();
}

TEST_F(ShiftLightsFixture, EscapeInAGridCancels)
{
    Store(UpSimpleRecord());
    auto form = Open();
    // Goes to the grid and not to the window, as it would while a cell has the focus.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(form->StringGridUpSimple, &escape);
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_TRUE(form->isHidden());
}

TEST_F(ShiftLightsFixture, TheMissingUpLightQuestionStoresOnNoAndStaysOnYes)
{
    SHIFT_LIGHTS record;
    record.RpmChannel.Id = 41;
    // An up output without any light. The RPM output is enough to open the window with Simple
    // checked, but no light would ever come on.
    record.UpShiftRpmChannel.Id = 6005;
    Store(record);
    // Yes runs first because it stores nothing, so the No pass still opens on the same record.
    for (const int answer : {IDYES, IDNO}) {
        auto form = Open();
        ASSERT_TRUE(form->RadioButtonUpSimple->isChecked());
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(answer);
        form->ButtonOkClick();
        EXPECT_EQ(prompts.Last().Text.toStdString(), "You should enter at least one Up Shift Light channel for Up Shift Lights to "
                                       "work properly.\n\nDo you want to select one now ?");
        EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING);
        if (answer == IDYES) {
            EXPECT_NE(form->result(), QDialog::Accepted);
            EXPECT_EQ(form->PageControl->currentWidget(), form->TabSheetUpShift);
            form->reject();
            EXPECT_EQ(Stored(), record);
        } else {
            EXPECT_EQ(form->result(), QDialog::Accepted);
            EXPECT_EQ(Stored().UpShiftRpmChannel.Id, 6005);
            EXPECT_EQ(Stored().UpShiftLightChannels[0].Id, 0);
        }
    }
}

TEST_F(ShiftLightsFixture, CancelAfterEditsLeavesTheDocumentEqual)
{
    Store(UpSimpleRecord());
    const std::unique_ptr<CDeviceConfig> before = document.Clone();
    auto form = Open();
    Click(form->RadioButtonDownSimple);
    // Checking the second box takes that light's default, 6007, into the working copy. Cancel has
    // to drop it along with the table and edit changes.
    form->CheckBoxOutput[1]->click();
    EXPECT_EQ(form->WorkingCopy().UpShiftLightChannels[1].Id, 6007);
    form->StringGridUpSimple->SetCell(1, 2, "4000");
    form->EditFilter->setText("20");
    form->ButtonCancel->click();
    EXPECT_TRUE(document.IsEqual(*before));
}

TEST_F(ShiftLightsFixture, ARefusedOkPutsTheWholeImageBackSoCancelChangesNothing)
{
    Store(UpSimpleRecord());
    document.SetOverloaded(true);
    // Builds the overloaded list now, since the build writes its 1000 ids into the image. Built
    // later, those writes would look like changes made by the window.
    document.GetChanDescList();
    const std::unique_ptr<CDeviceConfig> before = document.Clone();
    // A plain copy of the bytes, to compare the image in full next to the document's own IsEqual.
    const std::vector<std::uint8_t> image(document.GetImage(), document.GetImage() + document.GetImageSize());
    auto form = Open();
    Click(form->RadioButtonDownSimple);
    // Gives OK something new to write, so a failure to restore the image would show.
    form->EditDownShiftThresholdRPM->setText("3000");
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form->ButtonOkClick();
    EXPECT_EQ(prompts.Last().Text.toStdString(), "The maximum number of channels has been exceeded.\n"
                                                 "You should clear some channels and try again.");
    EXPECT_NE(form->result(), QDialog::Accepted);
    // The indices the check wrote before it gave up went back too.
    EXPECT_TRUE(std::vector<std::uint8_t>(document.GetImage(), document.GetImage() + document.GetImageSize())
                == image);
    form->ButtonCancel->click();
    EXPECT_TRUE(document.IsEqual(*before));
}

TEST_F(ShiftLightsFixture, ASectionOfOnesOpensOksAndCancels)
{
    for (const bool ok : {false, true}) {
        // Filled again on each pass, because an OK writes the section. All 16-bit fields now read
        // as -1, which is no valid channel id, and the window still has to open and close
        // normally.
        std::memset(Section(), 0xFF, kShiftLightsRecordBytes);
        auto form = Open();
        form->show();
        (ok ? form->ButtonOk : form->ButtonCancel)->click();
        EXPECT_EQ(form->result(), ok ? QDialog::Accepted : QDialog::Rejected);
    }
}

} // namespace
