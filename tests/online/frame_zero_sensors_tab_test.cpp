/*
 * Tests the tab that edits groups of zero sensors, with real widgets and a configuration in
 * memory. Groups are stored in the document, loaded into the tab's manager, changed through
 * buttons and modal dialogs, and written back only by SaveToConfig. A click that opens a modal
 * dialog doesn't return until the dialog closes, so the driver or the scripted answer has to be in
 * place first. The checks cover button states, unique names, selection after a change and the text
 * shown for current values.
 */
#include "online/windows/frame_kvr_zero_sensors_custom_tab.h"

#include "online/windows/form_kvr_zero_custom_sensor_select.h"
#include "online/windows/frm_custom_filter_group.h"
#include "online/windows/zero_sensor_frames.h"
#include "online/zero_sensor_mgr.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/online/zero_sensor_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace zerotest;

// The configuration is declared before the tab, so it is destroyed after it and the tab's link to
// the document holds for the tab's whole life.
class GroupsTab : public ::testing::Test {
protected:
    void Store(const char* name, const std::vector<CZeroSensorInfo>& infos)
    {
        // Puts a group straight into the document, past the tab. It has to be called before
        // LoadFromConfig, which is when the tab takes the groups over.
        auto group = std::make_unique<CZeroSensorInfoGroup>(name);
        group->GetInfos() = infos;
        config.Document.GetZeroSensors()->GetGroups().push_back(std::move(group));
    }
    std::vector<bool> Enabled() const
    {
        std::vector<bool> enabled;
        // The flags come in this order: add, change and delete group, then add, change and remove
        // sensor, then zero and zero all. The expected lists in the tests rely on it.
        for (QPushButton* button : {tab.BttnAddGroup, tab.BttnChangeGroup, tab.BttnDeleteGroup, tab.ButtonAdd,
                                    tab.ButtonChange, tab.ButtonRemove, tab.ButtonZero, tab.ButtonZeroAll})
            enabled.push_back(button->isEnabled());
        return enabled;
    }
    // Types the name into the group dialog and presses OK.
    static kvrtest::ModalDialogDriver::Action Name(const QString& name)
    {
        // The name is captured by value because the action runs later, when the dialog is open and
        // the argument is gone.
        return [name](QWidget& dialog) {
            dialog.findChild<QLineEdit*>("EditGroupName")->setText(name);
            dialog.findChild<QPushButton*>("ButtonOk")->click();
        };
    }

    ZeroConfig config;
    TFrameKVRZeroSensorsCustomTab tab {nullptr};
};

TEST_F(GroupsTab, WithoutGroupsOnlyTheGroupAddButtonIsEnabled)
{
    // Until a configuration is loaded not even a group can be added.
    EXPECT_EQ(Enabled(), std::vector<bool>(8, false));
    tab.LoadFromConfig(&config.Document);
    EXPECT_EQ(tab.ListBxFilterGroup->count(), 0);
    EXPECT_EQ(Enabled(), (std::vector<bool> {true, false, false, false, false, false, false, false}));
}

TEST_F(GroupsTab, GroupNamesAreUniqueInAnyCaseAndNotBlank)
{
    Store("Front", {});
    Store("Rear", {});
    tab.LoadFromConfig(&config.Document);
    CZeroSensorMgr& manager = *tab.GetManager();
    // The dialog edits this group, so it has to leave it out when it compares names.
    CZeroSensorGroup* front = manager.GetGroups()[0].get();

    kvrtest::ScriptedPrompts prompts;
    // Exactly two answers, for the two refused names. The count at the end of the test shows that
    // the accepted names raised no message.
    prompts.Then(IDOK).Then(IDOK);
    {
        TFrmCustomFilterGroup dialog(front, &manager, nullptr);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Custom Filter Group :"));
        EXPECT_EQ(dialog.EditGroupName->text(), QStringLiteral("Front"));
        EXPECT_EQ(dialog.EditGroupName->maxLength(), 20);
        // Differs from the stored name Rear only in its letters' case and must still be refused.
        dialog.EditGroupName->setText(QStringLiteral("rEAR"));
        dialog.ButtonOkClick();
        EXPECT_EQ(prompts.Last().Text, QStringLiteral("Group Name must be unique. Another group with name rEAR allready "
                                                      "exists.\nPlease supply a unique group name."));
        EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Unique Group Name required"));
        EXPECT_EQ(prompts.Last().Flags, MB_OK);
        dialog.EditGroupName->setText(QStringLiteral(" \t "));
        dialog.ButtonOkClick();
        EXPECT_EQ(prompts.Last().Text,
                  QStringLiteral("Group Name must not be blank. Please supply a valid unique group name."));
        // A refused name leaves the dialog without a result and the group with its old name, so
        // the user can correct the text.
        EXPECT_EQ(dialog.result(), 0);
        EXPECT_EQ(front->GetInfoGroup().GetName(), "Front");
        // Its own name in other letters is no clash; the text is kept as typed.
        dialog.EditGroupName->setText(QStringLiteral("FRONT"));
        dialog.ButtonOkClick();
        EXPECT_EQ(dialog.result(), IDOK);
        EXPECT_EQ(front->GetInfoGroup().GetName(), "FRONT");
    }
    TFrmCustomFilterGroup dialog(front, &manager, nullptr);
    // Leading blanks count in the comparison, so this is a different name from Rear. It is stored
    // with its blanks.
    dialog.EditGroupName->setText(QStringLiteral("  Rear"));
    dialog.ButtonOkClick();
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(front->GetInfoGroup().GetName(), "  Rear");
    EXPECT_EQ(prompts.Asked().size(), 2u);
}

TEST_F(GroupsTab, AddingAGroupSelectsItAndRemovingSelectsTheFirst)
{
    Store("Front", {});
    tab.LoadFromConfig(&config.Document);
    {
        kvrtest::ModalDialogDriver driver;
        // The action is queued before the click because the click itself runs the dialog.
        driver.Then(Name(QStringLiteral("Wings")));
        tab.BttnAddGroup->click();
    }
    ASSERT_EQ(tab.ListBxFilterGroup->count(), 2);
    EXPECT_EQ(tab.ListBxFilterGroup->currentRow(), 1);
    EXPECT_EQ(tab.ListBxFilterGroup->item(1)->text(), QStringLiteral("Wings"));
    {
        kvrtest::ModalDialogDriver driver;
        driver.Then([](QWidget& dialog) { dialog.findChild<QPushButton*>("ButtonCancel")->click(); });
        tab.BttnAddGroup->click();
    }
    // Cancelling must not leave a half-made group behind: Front and Wings are still the only two.
    EXPECT_EQ(tab.GetManager()->GetGroups().size(), 2u);

    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES);
    // The delete acts on the selected group. That is still Wings, since the cancelled dialog did
    // not move the selection.
    tab.BttnDeleteGroup->click();
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Remove group"));
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Removing a group will also remove all the sensors affiliated with "
                                                  "that group.\nWould you still like to remove this group?"));
    ASSERT_EQ(tab.ListBxFilterGroup->count(), 1);
    EXPECT_EQ(tab.ListBxFilterGroup->currentRow(), 0);
    EXPECT_TRUE(tab.SaveToConfig());
    // Wings was added and removed in the tab's manager alone, so the saved document holds just
    // Front.
    ASSERT_EQ(config.Document.GetZeroSensors()->GetGroups().size(), 1u);
    EXPECT_EQ(config.Document.GetZeroSensors()->GetGroups()[0]->GetName(), "Front");
}

TEST_F(GroupsTab, RemovingTheLastSensorLeavesOnlyGroupWork)
{
    Store("Front", {CZeroSensorInfo(kPinChannel, 0, 0)});
    tab.LoadFromConfig(&config.Document);
    ASSERT_EQ(tab.ListView->topLevelItemCount(), 1);
    EXPECT_TRUE(tab.ButtonZero->isEnabled());
    EXPECT_TRUE(tab.ButtonRemove->isEnabled());
    kvrtest::ScriptedPrompts prompts;
    // The first click is answered with No and must keep the sensor, the second with Yes.
    prompts.Then(IDNO).Then(IDYES);
    tab.ButtonRemove->click();
    EXPECT_EQ(tab.ListView->topLevelItemCount(), 1);
    tab.ButtonRemove->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Are you sure you want to remove this sensor ?"));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Remove Sensor"));
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO);
    EXPECT_EQ(tab.ListView->topLevelItemCount(), 0);
    EXPECT_FALSE(tab.ButtonChange->isEnabled());
    EXPECT_FALSE(tab.ButtonRemove->isEnabled());
    EXPECT_FALSE(tab.ButtonZero->isEnabled());
    // Zero All stays enabled for a group without sensors, while the buttons that need a selected
    // sensor go off.
    EXPECT_TRUE(tab.ButtonZeroAll->isEnabled());
    // Zero All on the empty group only refreshes.
    tab.ButtonZeroAll->click();
    EXPECT_EQ(tab.ListView->topLevelItemCount(), 0);
    // The inputs still have their starting values, so nothing was zeroed.
    EXPECT_EQ(config.Inputs(), (std::vector<std::int32_t> {100, 900}));
}

TEST_F(GroupsTab, SensorsAreAddedAndChangedThroughTheSettingsDialog)
{
    Store("Front", {CZeroSensorInfo(kPinChannel, 0, 0)});
    tab.LoadFromConfig(&config.Document);
    {
        kvrtest::ModalDialogDriver driver;
        driver.Then([](QWidget& window) {
            // The cast to a reference throws if another dialog opens, so a wrong window can't pass
            // unnoticed.
            auto& dialog = dynamic_cast<TFormKVRZeroCustomSensorSelect&>(window);
            dialog.TakeChannel(kCommsChannel);
            dialog.CurrentFrame()->EditZeroValue->setText(QStringLiteral("25"));
            dialog.ButtonOk->click();
        });
        tab.ButtonAdd->click();
    }
    ASSERT_EQ(tab.ListView->topLevelItemCount(), 2);
    EXPECT_EQ(tab.ListView->topLevelItem(1)->text(0), QStringLiteral("Wheel Offset"));
    EXPECT_EQ(tab.ListView->topLevelItem(1)->text(2), QStringLiteral("25"));
    // The new sensor is selected, and the Change clicks below depend on that because they act on
    // the selection.
    EXPECT_TRUE(tab.ListView->topLevelItem(1)->isSelected());

    // Keeps the address of the sensor to show that Cancel leaves the very same object in place and
    // not just an equal one. It isn't used after the accepted change, which may put another object
    // there.
    CZeroSensor* before = tab.GetManager()->GetGroups()[0]->GetSensors()[1].get();
    {
        kvrtest::ModalDialogDriver driver;
        driver.Then([](QWidget& window) {
            auto& dialog = dynamic_cast<TFormKVRZeroCustomSensorSelect&>(window);
            dialog.CurrentFrame()->EditZeroValue->setText(QStringLiteral("99"));
            dialog.ButtonCancel->click();
        });
        tab.ButtonChange->click();
    }
    EXPECT_EQ(tab.GetManager()->GetGroups()[0]->GetSensors()[1].get(), before);
    // The 99 typed before Cancel must not have reached the sensor.
    EXPECT_EQ(before->GetInfo().GetZeroValue(), 25.0);
    {
        kvrtest::ModalDialogDriver driver;
        driver.Then([](QWidget& window) {
            auto& dialog = dynamic_cast<TFormKVRZeroCustomSensorSelect&>(window);
            dialog.CurrentFrame()->EditZeroValue->setText(QStringLiteral("30"));
            dialog.ButtonOk->click();
        });
        tab.ButtonChange->click();
    }
    EXPECT_EQ(tab.ListView->topLevelItem(1)->text(2), QStringLiteral("30"));
    ASSERT_TRUE(tab.SaveToConfig());
    // The first sensor is compared as well, to show that adding and changing the second left it
    // alone.
    EXPECT_EQ(config.Document.GetZeroSensors()->GetGroups()[0]->GetInfos(),
              (std::vector<CZeroSensorInfo> {CZeroSensorInfo(kPinChannel, 0, 0), CZeroSensorInfo(kCommsChannel, 0, 30)}));
}

TEST_F(GroupsTab, CurrentValuesShowTheReadingOrWhyNot)
{
    Store("Front", {CZeroSensorInfo(kPinChannel, 0, 0), CZeroSensorInfo(kCommsChannel, 0, 0)});
    tab.LoadFromConfig(&config.Document);
    ASSERT_EQ(tab.ListView->topLevelItemCount(), 2);
    LiveValues live;
    // The raw reading of 300 is shown as 200, so the pin's row goes through a conversion, while
    // the comms value of 40 appears unchanged.
    live.Raw[119] = 300;
    live.Values[kCommsSlot] = 40;
    tab.UpdateCurrentValues(live.Raw, live.Values);
    EXPECT_EQ(tab.ListView->topLevelItem(0)->text(3), QStringLiteral("200"));
    EXPECT_EQ(tab.ListView->topLevelItem(1)->text(3), QStringLiteral("40"));
    // Values too short for the comms slot; raw readings too short for the pin.
    tab.UpdateCurrentValues(std::vector<std::int32_t>(100), std::vector<std::int16_t>(kCommsSlot));
    // A vector of 100 readings has no index 119, and one of kCommsSlot values ends just before
    // that slot. Both rows must show a text instead of reading past the end.
    EXPECT_EQ(tab.ListView->topLevelItem(0)->text(3), QStringLiteral("Calibration Invalid"));
    EXPECT_EQ(tab.ListView->topLevelItem(1)->text(3), QStringLiteral("Invalid Pin"));
    // Empty vectors are the extreme case of the same rule.
    tab.UpdateCurrentValues({}, {});
    EXPECT_EQ(tab.ListView->topLevelItem(1)->text(3), QStringLiteral("Invalid Pin"));
}

} // namespace
