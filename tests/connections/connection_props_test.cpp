/*
 * Tests the window that adds or edits a device connected to the logger or to another device. New
 * opens it for a device that does not exist yet, which OK stores in Made, while Edit opens it on
 * an existing one. Tests choose a type, fill in the fields, press OK and then check the device,
 * the idents and the offered lists. The display name mode is a global that the window can change,
 * so the fixture saves it and puts it back.
 */
#include "connections/connection_props.h"

#include "device/dash_logger_factories.h"
#include "device/hardware_types.h"
#include "tests/connections/connections_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

using conntest::KvrConfig;

// Hardware type numbers, passed to Config.Add and compared with what GetHardwareType returns.
constexpr std::int16_t kGex = 1;
constexpr std::int16_t kRqv3 = 3;
constexpr std::int16_t kJ444 = 4;
constexpr std::int16_t kJ412 = 5;

QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

class ConnectionPropsTest : public ::testing::Test {
protected:
    // The three ids are the diagnostic channels the window can propose. It takes the first free
    // one, so 7674 comes up unless a test marks it as used.
    ConnectionPropsTest() : Config({7674, 7675, 7676})
    {
        // Opens a level of ident changes for the channels that the tests and the window record;
        // the destructor resets it.
        Config.Document.BeginIdentChanges();
    }
    ~ConnectionPropsTest() override
    {
        // A device made by OK is destroyed here. A test that destroys it earlier must set Made
        // back to null, or it would be destroyed twice.
        if (Made)
            Made->Destroy();
        Config.Document.ResetIdentChanges();
        DisplayModuleMode = m_mode;
    }

    // A window for a new device under the parent (the logger by default).
    std::unique_ptr<TFormKVRConnectionProps> New(bool display = true, bool expander = true, bool module = true,
                                                 IQuarnDevice* parent = nullptr)
    {
        // The window receives the address of Made and fills it on OK, so Made stays null as long
        // as the input is refused.
        auto form = std::make_unique<TFormKVRConnectionProps>(nullptr, &Config.Document, &Config.Slaves(parent),
                                                              &Made, display, expander, module);
        form->show();
        return form;
    }
    // Taken by reference because the window gets the address of the caller's own pointer, which
    // must therefore outlive the window. The slave list is that of the device's parent, and all
    // three permissions are off.
    std::unique_ptr<TFormKVRConnectionProps> Edit(IQuarnDevice*& device)
    {
        auto form = std::make_unique<TFormKVRConnectionProps>(nullptr, &Config.Document,
                                                              &Config.Slaves(device->GetParent()), &device, false,
                                                              false, false);
        form->show();
        return form;
    }

    static QComboBox* Types(QWidget& form) { return form.findChild<QComboBox*>("ComboBoxHWType"); }
    // Setting the index in code runs the window's own reaction to a new type, such as its height
    // and visible fields. A name that is not offered gives -1 and clears the selection, so choose
    // one the permissions allow.
    static void ChooseType(QWidget& form, const QString& name)
    {
        Types(form)->setCurrentIndex(Types(form)->findText(name));
    }
    static void Fill(QWidget& form, const QString& serial, const QString& name)
    {
        form.findChild<QLineEdit*>("EditSerial")->setText(serial);
        form.findChild<QLineEdit*>("EditName")->setText(name);
    }
    // OK pressed, answering the message it is expected to show (none when empty).
    static void PressOk(TFormKVRConnectionProps& form, const QString& message = QString())
    {
        // The answer is queued before OK is pressed because the message appears during the call.
        // Without an expected message nothing is queued and the checks below are skipped.
        kvrtest::ScriptedPrompts prompts;
        if (!message.isEmpty())
            prompts.Then(IDOK);
        form.ButtonOKClick();
        if (message.isEmpty())
            return;
        EXPECT_EQ(prompts.Last().Text, message);
        EXPECT_EQ(prompts.Last().Caption, form.windowTitle());
        EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    }
    // A display-capable peripheral with a slave list of its own (two buses).
    IQuarnDevice* AddDisplayWithSlaves()
    {
        IQuarnDevice* display = CSingleton<CQuarnDevicesFactory<Dev_RQV3>>::Instance()->CreateMainDevice(&Config.Document);
        display->SetParent(Config.Document.GetRootDevice());
        Config.Slaves().AddSlave(display);
        return display;
    }

    KvrConfig Config;
    IQuarnDevice* Made = nullptr;

private:
    // Read when the fixture is constructed, before a test or window can change the global.
    bool m_mode = DisplayModuleMode;
};

TEST_F(ConnectionPropsTest, NewDeviceWithAllPermissionsOffersEveryType)
{
    auto form = New();
    EXPECT_EQ(Items(Types(*form)), QStringList({"R480", "R420", "RQV2", "RQV3", "HQV", "HQV3", "NQV3", "GEX", "ZGEX",
                                                "J444", "J412"}));
    EXPECT_EQ(Types(*form)->currentText(), "R480");
    EXPECT_TRUE(Types(*form)->isEnabled());
    EXPECT_EQ(form->findChild<QLabel*>("LabelNameExample")->text(), "e.g. \"Display\"");
    // A new device proposes the first free diagnostic channel at once.
    EXPECT_TRUE(form->findChild<QCheckBox*>("CheckBoxDiagnosticChannel")->isChecked());
    EXPECT_EQ(form->DiagnosticChannel(), 7674);
    EXPECT_EQ(form->height(), TFormKVRConnectionProps::kPeripheralHeight);
    ASSERT_TRUE(form->grab().save(kvrtest::ArtefactPath("connection_props.png")));

    ChooseType(*form, "GEX");
    EXPECT_EQ(form->findChild<QLabel*>("LabelNameExample")->text(), "e.g. \"Front Left\"");
    ChooseType(*form, "J444");
    // An expander is reached through a base address rather than a serial number, so the address
    // list replaces the serial field and the window takes another height.
    EXPECT_EQ(form->height(), TFormKVRConnectionProps::kExpanderHeight);
    EXPECT_TRUE(form->findChild<QGroupBox*>("GroupBox3")->isHidden());
    EXPECT_FALSE(form->findChild<QComboBox*>("ComboBoxBaseExpAds")->isHidden());
    EXPECT_TRUE(form->findChild<QLineEdit*>("EditSerial")->isHidden());
    ASSERT_TRUE(form->grab().save(kvrtest::ArtefactPath("connection_props_expander.png")));
}

TEST_F(ConnectionPropsTest, PermissionsLimitTheTypes)
{
    // Without the display permission the seven display types drop out and the list starts at GEX.
    auto form = New(false, true, true);
    EXPECT_EQ(Items(Types(*form)).value(0), "GEX");
    EXPECT_EQ(Items(Types(*form)), QStringList({"GEX", "ZGEX", "J444", "J412"}));

    for (const bool mode : {true, false}) {
        IQuarnDevice* rqv3 = Config.Add(kRqv3);
        // One hardware type appears under two names: type 3 shows as R480 when the mode is on and
        // as RQV3 when it is off. The mode has to be set before the window opens, and opening must
        // not change it.
        DisplayModuleMode = mode;
        auto edit = Edit(rqv3);
        EXPECT_EQ(Items(Types(*edit)), QStringList({"R480", "R420", "RQV3"}));
        EXPECT_EQ(Types(*edit)->currentText(), mode ? "R480" : "RQV3");
        EXPECT_FALSE(Types(*edit)->isEnabled());
        EXPECT_EQ(DisplayModuleMode, mode);
    }
}

TEST_F(ConnectionPropsTest, SerialNumberMustBeFrom1To65535)
{
    struct Case {
        const char* Serial;
        bool Accepted;
    };
    // The values sit on both sides of each limit: 0 and 65536 are just outside, 1 and 65535 just
    // inside. Text that is not a number gets the same message.
    const Case cases[] = {{"0", false}, {"65536", false}, {"abc", false}, {"1", true}, {"65535", true}};
    for (const Case& c : cases) {
        auto form = New();
        ChooseType(*form, "GEX");
        Fill(*form, c.Serial, "Front Left");
        PressOk(*form, c.Accepted ? QString() : QStringLiteral("You must enter a valid device serial number."));
        if (c.Accepted) {
            EXPECT_EQ(form->result(), QDialog::Accepted);
            ASSERT_NE(Made, nullptr);
            EXPECT_EQ(Made->GetSerialNumber(), QString(c.Serial).toUInt());
            EXPECT_EQ(Made->GetHardwareType(), kGex);
            // Clears Made so that the next case starts without a device and the destructor has
            // nothing left to destroy.
            Made->Destroy();
            Made = nullptr;
        } else {
            EXPECT_NE(form->result(), QDialog::Accepted);
            EXPECT_EQ(Made, nullptr);
        }
    }
}

TEST_F(ConnectionPropsTest, ExpanderNeedsNoSerialAndNameKeepsItsBlanks)
{
    {
        auto form = New();
        ChooseType(*form, "GEX");
        // A name of blanks alone is refused, although blanks around other text are kept unchanged,
        // as the second half shows.
        Fill(*form, "12", "   ");
        PressOk(*form, QStringLiteral("You must enter a valid device name."));
        EXPECT_EQ(Made, nullptr);
    }
    auto form = New();
    ChooseType(*form, "J444");
    // The serial field is hidden for an expander. The 99 typed into it must not reach the device,
    // whose serial number stays 0.
    Fill(*form, "99", "  Rear IO ");
    PressOk(*form);
    ASSERT_NE(Made, nullptr);
    EXPECT_EQ(Made->GetHardwareType(), kJ444);
    EXPECT_EQ(Made->GetSerialNumber(), 0);
    EXPECT_EQ(Made->GetName(), "  Rear IO ");
    // With no other expander present, the first address in the list is preselected and stored.
    EXPECT_EQ(Made->GetBaseAddress(), 0x0F0u);
    EXPECT_EQ(Made->GetParent(), Config.Document.GetRootDevice());
}

TEST_F(ConnectionPropsTest, CanBusesComeFromTheParent)
{
    auto form = New();
    auto* buses = form->findChild<QComboBox*>("ComboBoxCANBus");
    EXPECT_EQ(Items(buses), QStringList({"CAN Bus 0", "CAN Bus 1", "CAN Bus 2 (Expansion)", "CAN Bus 3 (Expansion)",
                                         "CAN Bus 4 (Expansion)", "CAN Bus 5 (Expansion)"}));
    EXPECT_EQ(buses->width(), 140);

    IQuarnDevice* display = AddDisplayWithSlaves();
    // The list depends on the device the new one hangs under: six buses below the logger, two
    // below this display.
    auto under = New(false, true, true, display);
    EXPECT_EQ(Items(under->findChild<QComboBox*>("ComboBoxCANBus")), QStringList({"CAN Bus 0", "CAN Bus 1"}));

    // The device's own bus is selected when editing.
    IQuarnDevice* gex = Config.Add(kGex);
    gex->SetCanBus(4);
    auto edit = Edit(gex);
    EXPECT_EQ(edit->findChild<QComboBox*>("ComboBoxCANBus")->currentText(), "CAN Bus 4 (Expansion)");
}

TEST_F(ConnectionPropsTest, BaseAddressesLeaveOutTheOtherExpander)
{
    IQuarnDevice* first = Config.Add(kJ444);
    first->SetBaseAddress(0x0F0);
    IQuarnDevice* second = Config.Add(kJ412);
    second->SetBaseAddress(0x0F4);
    auto addresses = [](QWidget& form) { return form.findChild<QComboBox*>("ComboBoxBaseExpAds"); };

    auto editFirst = Edit(first);
    // The address of the other expander is left out while the device's own stays: the first one
    // loses 0x0F4 and the second loses 0x0F0. The current address is preselected in both windows.
    EXPECT_EQ(Items(addresses(*editFirst)), QStringList({"0x0F0", "0x0F8", "0x0FC"}));
    EXPECT_EQ(addresses(*editFirst)->currentText(), "0x0F0");
    EXPECT_EQ(editFirst->height(), TFormKVRConnectionProps::kExpanderHeight);
    auto editSecond = Edit(second);
    EXPECT_EQ(Items(addresses(*editSecond)), QStringList({"0x0F4", "0x0F8", "0x0FC"}));
    EXPECT_EQ(addresses(*editSecond)->currentText(), "0x0F4");
    auto added = New();
    EXPECT_EQ(Items(addresses(*added)), QStringList({"0x0F4", "0x0F8", "0x0FC"}));
    EXPECT_EQ(addresses(*added)->currentText(), "0x0F4");
}

TEST_F(ConnectionPropsTest, DiagnosticChannelProposalAndUntick)
{
    // Marking 7674 as used before the window opens moves the proposal on to 7675.
    Config.Document.AddIdent(7674);
    {
        auto form = New();
        EXPECT_EQ(form->DiagnosticChannel(), 7675);
        auto* box = form->findChild<QCheckBox*>("CheckBoxDiagnosticChannel");
        // Unticking sets the channel to 0 and disables both the name field and the select button.
        box->click();
        EXPECT_FALSE(box->isChecked());
        EXPECT_EQ(form->DiagnosticChannel(), 0);
        EXPECT_FALSE(form->findChild<QPushButton*>("ButtonSelectDiagChan")->isEnabled());
        EXPECT_FALSE(form->findChild<QLineEdit*>("EditDiagChan")->isEnabled());
    }
    Config.Document.AddIdent(7675);
    Config.Document.AddIdent(7676);
    auto form = New();
    // With all three ids used there is nothing to propose: the box is still ticked but the channel
    // is 0. OK accepts this and makes a device without a diagnostic channel.
    EXPECT_TRUE(form->findChild<QCheckBox*>("CheckBoxDiagnosticChannel")->isChecked());
    EXPECT_EQ(form->DiagnosticChannel(), 0);
    ChooseType(*form, "GEX");
    Fill(*form, "5", "Front Left");
    PressOk(*form);
    ASSERT_NE(Made, nullptr);
    EXPECT_EQ(Made->GetDiagnosticChannel(), 0);
}

TEST_F(ConnectionPropsTest, OkRecordsTheDiagnosticChannel)
{
    auto form = New();
    ChooseType(*form, "GEX");
    Fill(*form, "5", "Front Left");
    PressOk(*form);
    ASSERT_NE(Made, nullptr);
    EXPECT_EQ(Made->GetDiagnosticChannel(), 7674);
    // The proposal becomes a recorded ident on OK, so a later window would not offer it again.
    EXPECT_EQ(Config.Document.GetAddedIdents(0).count(7674), 1u);
}

TEST_F(ConnectionPropsTest, DisplayTypeChoiceSetsTheNameMode)
{
    struct Case {
        const char* Type;
        bool Mode;
    };
    for (const Case& c : {Case {"R420", true}, Case {"RQV3", false}}) {
        // Starts from the opposite mode, so the check passes only if the window really sets it.
        DisplayModuleMode = !c.Mode;
        auto form = New();
        ChooseType(*form, c.Type);
        Fill(*form, "7", "Display");
        PressOk(*form);
        EXPECT_EQ(DisplayModuleMode, c.Mode) << c.Type;
        ASSERT_NE(Made, nullptr);
        // R420 is stored as type 10 and RQV3 as type 3, so here the number differs as well as the
        // mode.
        EXPECT_EQ(Made->GetHardwareType(), QString(c.Type) == "R420" ? 10 : 3);
        Made->Destroy();
        Made = nullptr;
    }
}

} // namespace
