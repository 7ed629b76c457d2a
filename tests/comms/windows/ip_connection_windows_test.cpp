// The IP connection windows: the settings of one IP connection and the
// devices that discovery finds.
#include "comms/connection_records.h"
#include "comms/windows/form_ip_discover.h"
#include "comms/windows/form_ip_settings.h"
#include "tests/comms/windows/connection_windows_support.h"
#include "tests/comms/fake_discovery.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using kvrtest::As;
using kvrtest::ScriptedWindows;

class IpWindows : public ::testing::Test {
protected:
    // The record starts as Pit with 417, the values that the refusal and Cancel tests expect to
    // find unchanged. Only the second device has a name, so the device list must supply one for
    // the first.
    IpWindows()
    {
        record.SetName("Pit");
        record.SetSerialNumber(417);
        CEthernetDevice named = kvrtest::Ipv4Device("192.168.1.20", 5000, "777");
        named.name = "KVR-777";
        discovery.devices = {kvrtest::Ipv4Device("192.168.1.10", 5000, "12"), named};
    }

    // The settings window fills its fields from this record and writes to it only when OK accepts
    // them.
    CIPDeviceConnectionInfo record;
    kvrtest::FakeDiscovery discovery;
};

TEST_F(IpWindows, SerialNumberMustBeFrom1To65535)
{
    struct Case {
        const char* serial;
        bool accepted;
    };
    // 0 and 65536 lie just outside the range, and 65535 is the largest number 16 bits hold. "12a"
    // is refused as a whole, not read as 12. The accepted case comes last because it changes the
    // record, which the cases before it expect to hold 417.
    for (const Case c : {Case{"0", false}, Case{"65536", false}, Case{"12a", false}, Case{"-5", false},
                         Case{"", false}, Case{"65535", true}}) {
        SCOPED_TRACE(c.serial);
        TFormDeviceConnectionIPSettings settings(nullptr, record);
        settings.EditName->setText(QStringLiteral("Garage"));
        settings.EditSerialNum->setText(QString::fromLatin1(c.serial));
        kvrtest::ScriptedPrompts prompts;
        // An accepted number raises no prompt, so an answer is queued only for the refusals.
        if (!c.accepted)
            prompts.Then(IDOK);
        settings.ButtonOKClick();
        EXPECT_EQ(settings.result() == QDialog::Accepted, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(record.GetSerialNumber(), 65535);
            EXPECT_EQ(record.GetName(), "Garage");
        } else {
            EXPECT_EQ(prompts.Last().Text, QStringLiteral("You must enter a valid serial number"));
            EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Invalid Serial"));
            EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONWARNING);
            EXPECT_EQ(record.GetSerialNumber(), 417);
            // The name Garage was valid, but a refused number keeps it out of the record as well.
            EXPECT_EQ(record.GetName(), "Pit");
        }
    }
}

TEST_F(IpWindows, EmptyNameIsRefusedBeforeTheSerialNumberIsLookedAt)
{
    TFormDeviceConnectionIPSettings settings(nullptr, record);
    EXPECT_EQ(settings.EditName->text(), QStringLiteral("Pit"));
    EXPECT_EQ(settings.EditSerialNum->text(), QStringLiteral("417"));
    // The & marks the letter after it as the label's shortcut key.
    EXPECT_EQ(settings.LabelSerialNumber->text(), QStringLiteral("KVR Serial &Number :"));
    // Both fields are now invalid. The single prompt below is about the name, so the check stops
    // at the first fault.
    settings.EditName->clear();
    settings.EditSerialNum->setText(QStringLiteral("12a"));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    settings.ButtonOKClick();
    EXPECT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("You must enter a name for this connection"));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Invalid Name"));
    EXPECT_NE(settings.result(), QDialog::Accepted);
}

// Search fills in the chosen device's number; Cancel still leaves the record
// exactly as it was.
TEST_F(IpWindows, CancelAfterSearchLeavesTheRecordAsItWas)
{
    ScriptedWindows windows;
    // This step plays the user in the discovery window: the timer handler is called directly to
    // fill the list, so nothing waits for a real timer. Row 1 is the device with serial 777.
    windows.Steps.push_back([](QDialog& dialog) {
        auto& discover = As<TFormDeviceConnectionIPDiscover>(dialog);
        discover.Timer1Timer();
        discover.ListViewDevices->setCurrentItem(discover.ListViewDevices->topLevelItem(1));
        discover.ButtonSelectClick();
        return discover.result();
    });
    TFormDeviceConnectionIPSettings settings(nullptr, record);
    settings.ButtonSearchClick();
    EXPECT_EQ(windows.Titles, std::vector<QString>{QStringLiteral("Connected Devices")});
    // The number reaches the edit field only. The record still holds 417 and would change only at
    // OK.
    EXPECT_EQ(settings.EditSerialNum->text(), QStringLiteral("777"));
    settings.EditName->setText(QStringLiteral("Changed"));
    settings.reject();
    EXPECT_EQ(record.GetSerialNumber(), 417);
    EXPECT_EQ(record.GetName(), "Pit");
    EXPECT_EQ(record.GetType(), CONNECTION_TYPE_IP);

    // The window was already rejected; it is shown again just for the picture.
    settings.show();
    EXPECT_TRUE(settings.grab().save(kvrtest::ArtefactPath(QStringLiteral("ip_connection_settings.png"))));
}

TEST_F(IpWindows, ListFollowsDiscoveryAndKeepsTheSelection)
{
    TFormDeviceConnectionIPDiscover discover(nullptr, true);
    // Constructing the window is enough to start discovery for both service types.
    EXPECT_EQ(discovery.serviceTypes, (std::vector<std::string>{"_quarn-gw-can._udp", "_quarn-0E._udp"}));
    EXPECT_FALSE(discover.ButtonSelect->isEnabled());
    discover.Timer1Timer();
    QTreeWidget& list = *discover.ListViewDevices;
    ASSERT_EQ(list.topLevelItemCount(), 2);
    // A device without a name is listed as KVR. The third column joins its address and port.
    EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("KVR"));
    EXPECT_EQ(list.topLevelItem(0)->text(1), QStringLiteral("12"));
    EXPECT_EQ(list.topLevelItem(0)->text(2), QStringLiteral("192.168.1.10:5000"));
    EXPECT_EQ(list.topLevelItem(1)->text(0), QStringLiteral("KVR-777"));
    list.setCurrentItem(list.topLevelItem(1));
    EXPECT_TRUE(discover.ButtonSelect->isEnabled());

    // Nothing changed: the same rows, still selected.
    QTreeWidgetItem* kept = list.topLevelItem(1);
    discover.Timer1Timer();
    // Comparing the pointers shows that the row itself was kept; a rebuilt list would have new
    // items and lose the selection.
    EXPECT_EQ(list.topLevelItem(1), kept);
    EXPECT_TRUE(kept->isSelected());
    discover.show();
    EXPECT_TRUE(discover.grab().save(kvrtest::ArtefactPath(QStringLiteral("ip_connected_devices.png"))));

    // A device still to be resolved is asked for; the last one leaves.
    CEthernetDevice unresolved;
    unresolved.properties["ser"] = "55";
    // The new list drops 777, which is the selected device, and keeps the first one.
    discovery.devices = {discovery.devices[0], unresolved};
    discover.Timer1Timer();
    // The device has only a serial number and no address yet, so the window asks discovery to
    // resolve it by that number.
    EXPECT_EQ(discovery.resolved, std::vector<std::string>{"55"});
    discovery.devices.pop_back();
    discover.Timer1Timer();
    EXPECT_EQ(list.topLevelItemCount(), 1);
    // The selected row went away with its device, so there is nothing left to select and the
    // button is disabled again.
    EXPECT_FALSE(discover.ButtonSelect->isEnabled());
}

TEST_F(IpWindows, OpenedToShowDevicesItOnlyCloses)
{
    TFormDeviceConnectionIPDiscover discover(nullptr, false);
    EXPECT_TRUE(discover.ButtonSelect->isHidden());
    EXPECT_EQ(discover.ButtonCancel->text(), QStringLiteral("Close"));
    discover.Timer1Timer();
    discover.ListViewDevices->setCurrentItem(discover.ListViewDevices->topLevelItem(0));
    // The button is hidden, but its handler is called directly with a row current. It must neither
    // accept the window nor give a serial number.
    discover.ButtonSelectClick();
    EXPECT_NE(discover.result(), QDialog::Accepted);
    EXPECT_EQ(discover.GetSelectedSerial(), 0);
}

TEST_F(IpWindows, DeviceWithoutASerialNumberGivesZeroWhichOkRefuses)
{
    CEthernetDevice device = kvrtest::Ipv4Device("192.168.1.30", 5000, "");
    // Removing the property differs from leaving it empty: the device now has no serial entry at
    // all.
    device.properties.erase("ser");
    discovery.devices = {device};
    ScriptedWindows windows;
    windows.Steps.push_back([](QDialog& dialog) {
        auto& discover = As<TFormDeviceConnectionIPDiscover>(dialog);
        discover.Timer1Timer();
        discover.ListViewDevices->setCurrentItem(discover.ListViewDevices->topLevelItem(0));
        discover.ButtonSelectClick();
        return discover.result();
    });
    TFormDeviceConnectionIPSettings settings(nullptr, record);
    settings.ButtonSearchClick();
    // The search replaces the 417 in the field with 0. As 0 is below the lowest valid number, 1,
    // OK refuses it like a typed one.
    EXPECT_EQ(settings.EditSerialNum->text(), QStringLiteral("0"));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    settings.ButtonOKClick();
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Invalid Serial"));
}

} // namespace
