// The connections windows: the list of connections, the type of a new one
// and the name of a CAN connection.
#include "comms/connection_manager.h"
#include "comms/connection_records.h"
#include "comms/windows/dash_connection_dialogs.h"
#include "comms/windows/form_dash_connections.h"
#include "app/controls/help_key.h"
#include "foundation/registry_keys.h"
#include "platform/registry.h"
#include "tests/comms/comms_test_support.h"
#include "tests/comms/windows/connection_windows_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <utility>

namespace {

using kvrtest::As;
using kvrtest::OkWith;
using kvrtest::ScriptedWindows;

// The process-wide list installed for the test, starting from no stored lists.
class ConnectionsWindows : public ::testing::Test {
protected:
    // The member connections is constructed before this body runs, so the stored lists are deleted
    // with the test's list already in place. A test that needs stored connections has to call Save
    // itself.
    ConnectionsWindows()
    {
        CMachineHiveWriter user;
        OpenProductUserKey(user);
        user.DeleteKey(QStringLiteral("KVR Connections"));
    }
    // Passing true makes the kind of CAN connection that has a settings window;
    // MakeActiveAndChangeByType uses false for the kind without one. The raw pointer is taken
    // before the move, which leaves record null, and is valid only as long as the list keeps the
    // connection.
    CDeviceConnectionInfo* AddCan(const std::string& name)
    {
        auto record = std::make_unique<CCANDeviceConnectionInfo>(true, &name);
        CDeviceConnectionInfo* raw = record.get();
        connections.list.Add(std::move(record));
        return raw;
    }
    CDeviceConnectionInfo* AddIp(const std::string& name, std::uint16_t serial)
    {
        auto record = std::make_unique<CIPDeviceConnectionInfo>(&name);
        record->SetSerialNumber(serial);
        CDeviceConnectionInfo* raw = record.get();
        connections.list.Add(std::move(record));
        return raw;
    }
    static std::vector<std::string> Names(const CDeviceConnectionMgr& list)
    {
        std::vector<std::string> names;
        for (int i = 0; i < list.GetCount(); ++i)
            names.push_back(list.GetConnection(i)->GetName());
        return names;
    }
    // The list and current index as a new list reads them back.
    static std::pair<std::vector<std::string>, int> Stored()
    {
        // A separate manager is loaded, so the result comes from the registry and not from the
        // process-wide list in memory.
        CDeviceConnectionMgr stored;
        stored.Load();
        return {Names(stored), stored.GetCurrentIndex()};
    }
    // Makes the row current, as a click on it would; the Remove, Change and Make Active handlers
    // then act on it.
    static void Select(TFormDashConnections& form, int row)
    {
        form.ListViewConnections->setCurrentItem(form.ListViewConnections->topLevelItem(row));
    }

    // The form edits working copies and writes them back here on OK, so tests compare GetWorking
    // with this list to tell the two apart.
    kvrtest::InstalledConnections connections;
};

TEST_F(ConnectionsWindows, OneCanConnectionMakesAddGoStraightToTheIpWindow)
{
    AddCan("Garage");
    connections.list.SetCurrentIndex(0);
    TFormDashConnections form(nullptr);
    ASSERT_EQ(form.ListViewConnections->topLevelItemCount(), 1);
    // The active connection is selected when the window opens, and the icon in column 0 marks it
    // as active.
    EXPECT_TRUE(form.ListViewConnections->topLevelItem(0)->isSelected());
    EXPECT_EQ(form.ListViewConnections->topLevelItem(0)->text(1), QStringLiteral("USB/CAN 0x340,0x210"));
    EXPECT_FALSE(form.ListViewConnections->topLevelItem(0)->icon(0).isNull());

    ScriptedWindows windows;
    // The step has to be queued before the click, because the nested window is answered while the
    // click handler is still running.
    windows.Steps.push_back(OkWith(QStringLiteral("Trackside"), QStringLiteral("2718")));
    form.ButtonAddConnectionClick();
    EXPECT_EQ(windows.Titles, std::vector<QString>{QStringLiteral("New IP (Ethernet)")});
    ASSERT_EQ(form.GetWorkingCount(), 2);
    // The new connection becomes the active one at once: the selection moves to row 1 and row 0
    // loses its icon.
    EXPECT_EQ(form.GetActive(), form.GetWorking(1));
    EXPECT_EQ(form.ListViewConnections->topLevelItem(1)->text(1), QStringLiteral("IP to Device 2718"));
    EXPECT_TRUE(form.ListViewConnections->topLevelItem(1)->isSelected());
    EXPECT_TRUE(form.ListViewConnections->topLevelItem(0)->icon(0).isNull());
    form.show();
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("connection_settings.png"))));
}

// F1 in the list, a connection selected, opens the window's help, and in the
// new connection's type list too.
TEST_F(ConnectionsWindows, F1InTheListsPressesHelp)
{
    // The help key is installed on the application, so it can also see keys sent to a list inside
    // a window.
    InstallHelpKey(*QCoreApplication::instance());
    AddCan("Garage");
    TFormDashConnections form(nullptr);
    int helps = 0;
    // sendEvent delivers the key before it returns, so the count can be checked straight
    // afterwards.
    const auto pressF1 = [](QWidget* widget) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
    };
    // The button's own handlers are disconnected first, so a press only raises the count and opens
    // no help.
    const auto count = [&helps](QAbstractButton* help) {
        QObject::disconnect(help, &QAbstractButton::clicked, nullptr, nullptr);
        QObject::connect(help, &QAbstractButton::clicked, [&helps] { ++helps; });
    };
    count(form.ButtonHelp);
    form.show();
    Select(form, 0);
    form.ListViewConnections->setFocus();
    pressF1(form.ListViewConnections);
    EXPECT_EQ(helps, 1) << "Connection Settings";

    // Without connections Add asks for the new one's type first.
    connections.list.Clear();
    TFormDashConnections empty(nullptr);
    ScriptedWindows windows;
    // The step captures locals by reference, which works because it runs inside
    // ButtonAddConnectionClick below, while they are still alive.
    windows.Steps.push_back([&](QDialog& dialog) {
        auto& type = As<TFormDashConnectionType>(dialog);
        type.show();
        count(type.ButtonHelp);
        type.ListBoxConnectionTypes->setFocus();
        pressF1(type.ListBoxConnectionTypes);
        // Rejecting the type window ends Add here, so no settings window follows that would need a
        // second step.
        return QDialog::Rejected;
    });
    empty.ButtonAddConnectionClick();
    // The counter is shared: one press came from the first window and one from the type window.
    EXPECT_EQ(helps, 2) << "the connection's type";
}

TEST_F(ConnectionsWindows, EmptyListOffersBothTypesWithIpSelectedAndCanNeedsNoName)
{
    TFormDashConnections form(nullptr);
    EXPECT_EQ(form.GetActive(), nullptr);
    ScriptedWindows windows;
    QStringList entries;
    QString selected;
    // What the list shows is copied out while the type window is up and compared after the click
    // has returned.
    windows.Steps.push_back([&](QDialog& dialog) {
        auto& type = As<TFormDashConnectionType>(dialog);
        type.show();
        for (int i = 0; i < type.ListBoxConnectionTypes->count(); ++i)
            entries << type.ListBoxConnectionTypes->item(i)->text();
        // currentItem() is null when nothing is selected, so this line relies on the window
        // selecting a type by itself.
        selected = type.ListBoxConnectionTypes->currentItem()->text();
        EXPECT_TRUE(type.grab().save(kvrtest::ArtefactPath(QStringLiteral("new_connection.png"))));
        // Row 0 is the CAN type. Only one step is scripted, so a window asking for a name would
        // fail the test.
        type.ListBoxConnectionTypes->setCurrentRow(0);
        type.ButtonOkClick();
        return type.result();
    });
    form.ButtonAddConnectionClick();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("CAN (via Quarn QCB)"), QStringLiteral("IP (Ethernet)")}));
    EXPECT_EQ(selected, QStringLiteral("IP (Ethernet)"));
    ASSERT_EQ(form.GetWorkingCount(), 1);
    // With no name asked for, the connection takes the text of its type as its name, and being the
    // first it also becomes active.
    EXPECT_EQ(form.GetWorking(0)->GetName(), "CAN (via Quarn QCB)");
    EXPECT_EQ(form.GetActive(), form.GetWorking(0));
}

TEST_F(ConnectionsWindows, CancelLeavesTheListAndTheRegistryUnchanged)
{
    AddCan("Garage");
    AddIp("Pit", 12);
    connections.list.SetCurrentIndex(1);
    // Saved beforehand so that the registry holds something that Cancel could wrongly change.
    connections.list.Save();
    {
        // The form lives in its own block, so the checks below also cover what its destruction
        // does.
        TFormDashConnections form(nullptr);
        ScriptedWindows windows;
        windows.Steps.push_back(OkWith(QStringLiteral("Trackside"), QStringLiteral("2718")));
        form.ButtonAddConnectionClick();
        Select(form, 0);
        kvrtest::ScriptedPrompts prompts;
        // MB_DEFBUTTON2 makes No the default answer, so Yes has to be scripted for the removal to
        // happen.
        prompts.Then(IDYES);
        form.ButtonRemoveConnectionClick();
        EXPECT_EQ(prompts.Last().Text, QStringLiteral("Are you sure you want to remove Garage ?"));
        EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Connection Settings"));
        EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2);
        // Two connections, plus Trackside, minus Garage leaves two again, so the count alone does
        // not show that anything changed.
        EXPECT_EQ(form.GetWorkingCount(), 2);
        form.reject();
    }
    // Neither the added nor the removed connection reached the process-wide list, its index or the
    // registry.
    EXPECT_EQ(Names(connections.list), (std::vector<std::string>{"Garage", "Pit"}));
    EXPECT_EQ(connections.list.GetCurrentIndex(), 1);
    EXPECT_EQ(Stored(), std::make_pair(std::vector<std::string>{"Garage", "Pit"}, 1));
}

TEST_F(ConnectionsWindows, OkStoresTheListThroughTheConnectionManager)
{
    AddCan("Garage");
    AddIp("Pit", 12);
    AddIp("Trackside", 2718);
    connections.list.SetCurrentIndex(2);
    TFormDashConnections form(nullptr);
    EXPECT_EQ(form.GetActive(), form.GetWorking(2));
    // The active one goes: none is active, and the list keeps its index,
    // lowered to the new count.
    kvrtest::ScriptedPrompts prompts;
    // No row is selected by hand: the window opens with the active connection, row 2, selected,
    // and Remove acts on that.
    prompts.Then(IDYES);
    form.ButtonRemoveConnectionClick();
    EXPECT_EQ(form.GetActive(), nullptr);
    form.ButtonOkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Names(connections.list), (std::vector<std::string>{"Garage", "Pit"}));
    // Three connections become two. The index 2 is not above the new count, so it stays, one past
    // the last row, which matches GetActive() returning null.
    EXPECT_EQ(connections.list.GetCurrentIndex(), 2);
    EXPECT_EQ(Stored().first, (std::vector<std::string>{"Garage", "Pit"}));
}

TEST_F(ConnectionsWindows, MakeActiveAndChangeByType)
{
    AddCan("Garage");
    AddIp("Pit", 12);
    // This one has no name and lands in row 2.
    connections.list.Add(std::make_unique<CCANDeviceConnectionInfo>(false));
    connections.list.SetCurrentIndex(0);
    TFormDashConnections form(nullptr);
    EXPECT_EQ(form.GetActive(), form.GetWorking(0));

    ScriptedWindows windows;
    // A type 1 connection has no window.
    Select(form, 2);
    // No step is queued yet, so a window opened by this click would fail the test.
    form.ButtonChangeConnectionClick();
    // The CAN window keeps an empty name out.
    windows.Steps.push_back([](QDialog& dialog) {
        // Both presses of OK go to the same window: the refused one leaves it open, with its
        // result not Accepted, so that the name can be corrected.
        auto& can = As<TFormDashConnectionCANSettings>(dialog);
        can.EditName->clear();
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        can.ButtonOkClick();
        EXPECT_EQ(prompts.Last().Text, QStringLiteral("You must enter a name for this connection."));
        EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Primary CAN Connection Settings"));
        EXPECT_NE(can.result(), QDialog::Accepted);
        can.EditName->setText(QStringLiteral("Workshop"));
        can.ButtonOkClick();
        return can.result();
    });
    Select(form, 0);
    form.ButtonChangeConnectionClick();
    // Change was pressed twice but only one title was recorded, so the type 1 connection opened no
    // window.
    EXPECT_EQ(windows.Titles, std::vector<QString>{QStringLiteral("Primary CAN Connection Settings")});
    EXPECT_EQ(form.ListViewConnections->topLevelItem(0)->text(0), QStringLiteral("Workshop"));
    // The copy changed, not the process-wide record.
    EXPECT_EQ(connections.list.GetConnection(0)->GetName(), "Garage");

    Select(form, 1);
    form.ButtonMakeActiveClick();
    // Make Active changes only the form for now; the list's own index follows at OK, as does the
    // new name Workshop.
    EXPECT_EQ(form.GetActive(), form.GetWorking(1));
    EXPECT_FALSE(form.ListViewConnections->topLevelItem(1)->icon(0).isNull());
    form.ButtonOkClick();
    EXPECT_EQ(connections.list.GetCurrentIndex(), 1);
    EXPECT_EQ(connections.list.GetConnection(0)->GetName(), "Workshop");
}

} // namespace
