/*
 * Opens the serial number dialog and checks its two tabs, one for the logger itself and one for
 * the devices found on its CAN buses. SerialNumberTest runs it against a simulated logger, with a
 * discovery clock that moves simulated time instead of sleeping. ConnectionFailures has no logger
 * and covers unusable connections and a fake link. The dialog fills its labels after it is shown,
 * so tests wait for a text to appear before they check anything. Errors go to a reporter and from
 * there to scripted answers or, in quiet mode, to a list.
 */
#include "firmware/form_kvr_serial_number.h"

#include "comms/connection_records.h"
#include "comms/dash_comms.h"
#include "comms/memory_areas.h"
#include "comms/passive_can_discovery.h"
#include "foundation/device_family.h"
#include "tests/comms/comms_test_support.h"
#include "tests/comms/discovery_test_support.h"
#include "tests/comms/memory_transport.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"
#include "tests/workflow/transfer_test_support.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using transfertest::ConnectedLogger;

// The discovery clock on the logger's time, noting what the device tab's
// panel showed when the search first waited.
class SearchClock {
public:
    // The form is taken as a reference to the fixture's pointer, because no dialog exists yet when
    // the clock is built. The callbacks capture this, so the object has to stay where it was made.
    SearchClock(simlogger::SimLogger* logger, TFormKVRSerialNumber*& form) : m_logger(logger), m_form(form)
    {
        m_clock.now = [this] { return Now; };
        m_clock.pause = [this](int ms) {
            // The first text is kept and later waits leave it alone. A hidden panel is not
            // recorded.
            if (m_form && PanelAtFirstWait.isEmpty() && m_form->PanelDeviceMessage->isVisible())
                PanelAtFirstWait = m_form->PanelDeviceMessage->text();
            // No real time passes. A pause of 500 adds 500 to Now and moves the logger by the same
            // amount, so replies due in that span can arrive and the search's time limit still
            // runs out.
            Now += ms;
            if (m_logger)
                m_logger->AdvanceTime(ms);
        };
        SetDiscoveryClock(&m_clock);
    }
    // The registered pointer refers to m_clock, so it is withdrawn before that member is
    // destroyed.
    ~SearchClock() { SetDiscoveryClock(nullptr); }

    std::int64_t Now = 0;
    QString PanelAtFirstWait;

private:
    simlogger::SimLogger* m_logger;
    TFormKVRSerialNumber*& m_form;
    DiscoveryClock m_clock;
};

// Counts the requests of command 4 to the identification area. The comparison is a bool and adds 0
// or 1.
int IdentificationReads(simlogger::SimLogger& logger)
{
    int reads = 0;
    for (const auto& r : logger.Requests())
        reads += r.command == 4 && r.area == MemoryArea::Identification;
    return reads;
}

// Gives the four cells of a row: type, serial number, bus and CAN identifiers. The row must exist,
// since topLevelItem returns null past the end; callers check the item count first.
QStringList Row(QTreeWidget* list, int row)
{
    QStringList cells;
    for (int c = 0; c < 4; ++c)
        cells << list->topLevelItem(row)->text(c);
    return cells;
}

// The logger behind the USB gateway, an RQV3 and a GEX on bus 1 and a device
// of a type no rule knows on bus 0.
class SerialNumberTest : public ::testing::Test {
protected:
    static simlogger::SimLoggerOptions Options()
    {
        auto options = ConnectedLogger::Options();
        options.messageMaskFreesBits = true;
        options.identification = "KVR V1.23 build 4\n(c) Quarn";
        return options;
    }
    // The clock keeps the address of the logger and a reference to form, so both are declared
    // before it. Members are built in the order of declaration, whatever this list says.
    SerialNumberTest() : connected(Options()), clock(&connected.logger, form) {}
    // The body runs before the members are destroyed, so the dialog goes while the logger, the
    // clock and the reporter still exist.
    ~SerialNumberTest() override { delete form; }

    void Open()
    {
        form = new TFormKVRSerialNumber(nullptr);
        form->show();
        // The connection label gets a text on success and on failure, so this wait ends either
        // way. A failed ASSERT leaves only this helper, and the test body goes on.
        ASSERT_TRUE(kvrtest::WaitFor([this] { return !form->LabelKVRConnection->text().isEmpty(); }));
    }
    // Changes to the device tab and waits for either outcome, a visible list or the text for an
    // empty search. The caller checks which one it was.
    void OpenDevices()
    {
        form->PageControl1->setCurrentWidget(form->TabSheetDevices);
        ASSERT_TRUE(kvrtest::WaitFor([this] {
            const QString text = form->PanelDeviceMessage->text();
            return form->ListViewDevices->isVisible() || text == QStringLiteral("No devices found.");
        }));
    }

    kvrtest::QuietReporter reporter;
    ConnectedLogger connected;
    TFormKVRSerialNumber* form = nullptr;
    SearchClock clock;
};

TEST_F(SerialNumberTest, DeviceTabShowsTheLoggerOnce)
{
    Open();
    EXPECT_EQ(form->PageControl1->tabText(0), QStringLiteral("KVR"));
    EXPECT_EQ(form->GroupBoxKVR->title(), QStringLiteral("KVR Details"));
    EXPECT_EQ(form->size(), QSize(550, 296));
    EXPECT_EQ(form->LabelKVRConnection->text(),
              QStringLiteral("CAN Interface (0x340,0x210 bus 0) via USB to KVR Gateway"));
    EXPECT_EQ(form->LabelKVRSerial->text(), QStringLiteral("760"));
    EXPECT_EQ(form->LabelKVRHardwareNum->text(), QStringLiteral("0x0E000102"));
    EXPECT_EQ(form->StaticTextKVRCopyRight->text(), QStringLiteral("KVR V1.23 build 4\n(c) Quarn"));
    EXPECT_EQ(form->StaticTextKVRCopyRight->height(), 30);
    EXPECT_EQ(form->PanelDeviceMessage->text(), QStringLiteral("Device discovery pending..."));
    // isVisibleTo asks whether the list would show if its tab did. Plain isVisible would be false
    // on a tab in the background and prove nothing.
    EXPECT_FALSE(form->ListViewDevices->isVisibleTo(form->TabSheetDevices));
    form->grab().save(kvrtest::ArtefactPath(QStringLiteral("serial_number_device_tab.png")));

    // The number of reads so far is the base for two checks: returning to the tab must not raise
    // it, and the refresh button must.
    const int reads = IdentificationReads(connected.logger);
    EXPECT_GE(reads, 1);
    OpenDevices();
    form->PageControl1->setCurrentWidget(form->TabSheetKVR);
    // Gives work queued by the tab change a chance to run, so that a late read would be counted.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(IdentificationReads(connected.logger), reads) << "shown again: nothing read";
    form->ButtonRefreshKVR->click();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return IdentificationReads(connected.logger) > reads; }));
}

TEST_F(SerialNumberTest, HaltedLoggerIsStillRead)
{
    for (int reason : {7, 3}) {
        SCOPED_TRACE(reason);
        // Scripted before the dialog opens, so the logger is already halted at the first read.
        connected.logger.ScriptHalt(reason);
        Open();
        EXPECT_EQ(form->LabelKVRSerial->text(), QStringLiteral("760"));
        delete form;
        // The clock looks at this pointer on each pause, and the fixture deletes it at the end, so
        // it must not keep the address of the deleted dialog.
        form = nullptr;
    }
}

TEST_F(SerialNumberTest, PeripheralTabListsTheDevicesFound)
{
    // The arguments come back in the rows below: bus 1, type 18, serial number 1234 and the
    // identifiers 0x280 and 0x200 become the RQV3 row.
    connected.logger.AddCanDevice(kvrtest::Announcer(1, 18, 1234, 0x280, 0x200));
    connected.logger.AddCanDevice(kvrtest::Announcer(1, 12, 417, 0x300, 0x220));
    connected.logger.AddCanDevice(kvrtest::Announcer(0, 99, 55, 0x380, 0x240));
    Open();
    OpenDevices();
    // Seen through the clock because the text is replaced once the search ends, before OpenDevices
    // returns.
    EXPECT_EQ(clock.PanelAtFirstWait, QStringLiteral("Searching for devices..."));
    ASSERT_TRUE(form->ListViewDevices->isVisible());
    EXPECT_FALSE(form->PanelDeviceMessage->isVisible());
    ASSERT_EQ(form->ListViewDevices->topLevelItemCount(), 3);
    // Rows are looked up by serial number, so the checks don't depend on the sort order.
    std::map<QString, QStringList> rows;
    std::vector<int> serials;
    for (int i = 0; i < 3; ++i) {
        rows[Row(form->ListViewDevices, i)[1]] = Row(form->ListViewDevices, i);
        serials.push_back(Row(form->ListViewDevices, i)[1].toInt());
    }
    // Sorted by number in either direction is accepted.
    EXPECT_TRUE(std::is_sorted(serials.begin(), serials.end()) || std::is_sorted(serials.rbegin(), serials.rend()));
    EXPECT_EQ(rows[QStringLiteral("1234")], (QStringList{"RQV3", "1234", "1", "0x280,0x200 v1"}));
    EXPECT_EQ(rows[QStringLiteral("417")], (QStringList{"GEX", "417", "1", "0x300,0x220 v1"}));
    // Type 99 matches no rule, yet the device is listed with its serial number, bus and
    // identifiers.
    EXPECT_EQ(rows[QStringLiteral("55")], (QStringList{"<UNKNOWN>", "55", "0", "0x380,0x240 v1"}));
    form->grab().save(kvrtest::ArtefactPath(QStringLiteral("serial_number_peripheral_tab.png")));
}

// No device was added to the logger, so the search runs until its simulated time is over.
TEST_F(SerialNumberTest, SearchThatFindsNothing)
{
    Open();
    OpenDevices();
    EXPECT_EQ(form->PanelDeviceMessage->text(), QStringLiteral("No devices found."));
    EXPECT_TRUE(form->PanelDeviceMessage->isVisible());
    EXPECT_FALSE(form->ListViewDevices->isVisible());
}

TEST_F(SerialNumberTest, DeviceOfAnotherTypeGoesToTheRetryHandler)
{
    // An id with these bytes belongs to another type of device, so connecting succeeds and the
    // type check fails.
    connected.logger.Area(MemoryArea::DeviceId) = {0x12, 0x00, 0x00, 0x01};
    kvrtest::ScriptedPrompts prompts;
    // Each Retry leads to another attempt that fails in the same way, and OK gives up. Three
    // retries and the last answer make the four prompts checked below.
    prompts.Then(IDRETRY).Then(IDRETRY).Then(IDRETRY).Then(IDOK);
    // Open is not used here, so that the number of prompts is checked right after the wait.
    form = new TFormKVRSerialNumber(nullptr);
    form->show();
    ASSERT_TRUE(kvrtest::WaitFor([this] { return !form->LabelKVRConnection->text().isEmpty(); }));
    ASSERT_EQ(prompts.Asked().size(), 4u);
    for (const PromptRequest& asked : prompts.Asked()) {
        EXPECT_TRUE(asked.Text.contains(QStringLiteral("Cannot perform operation, the device hardware is incompatible with ")
                                        + QGuiApplication::applicationDisplayName()))
            << asked.Text.toStdString();
        EXPECT_EQ(asked.Caption, QStringLiteral("Get KVR Serial"));
    }
    EXPECT_EQ(form->LabelKVRConnection->text(), QStringLiteral("Unable to connect to the KVR"));
    EXPECT_TRUE(form->LabelKVRSerial->text().isEmpty());
}

TEST_F(SerialNumberTest, QuietModeAsksNobody)
{
    connected.logger.Area(MemoryArea::DeviceId) = {0x12, 0x00, 0x00, 0x01};
    // With the reporter quiet the same error is collected instead of shown, and nobody is there to
    // press Retry, so one failure must end the attempt.
    reporter.Quiet = true;
    kvrtest::ScriptedPrompts none;
    Open();
    EXPECT_EQ(form->LabelKVRConnection->text(), QStringLiteral("Unable to connect to the KVR"));
    EXPECT_TRUE(none.Asked().empty());
    ASSERT_FALSE(reporter.Collected.isEmpty());
    EXPECT_TRUE(reporter.Collected.front().startsWith(
        QStringLiteral("Cannot perform operation, the device hardware is incompatible with ")));
}

// A serial connection record: a kind the search cannot use.
class SerialConnection : public CDeviceConnectionInfo {
public:
    SerialConnection() : CDeviceConnectionInfo(CONNECTION_TYPE_SERIAL, "Serial") {}
    std::unique_ptr<CDeviceConnectionInfo> Clone() const override { return std::make_unique<SerialConnection>(*this); }
    std::string GetDescription() const override { return "COM1"; }
};

struct ConnectionFailures : ::testing::Test {
    // Deletes the dialog while the reporter and the installed connections still exist.
    ~ConnectionFailures() override { delete form; }
    kvrtest::QuietReporter reporter;
    kvrtest::InstalledConnections connections;
    TFormKVRSerialNumber* form = nullptr;
};

TEST_F(ConnectionFailures, SerialConnectionCannotSearch)
{
    connections.Use(std::make_unique<SerialConnection>());
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form = new TFormKVRSerialNumber(nullptr);
    // The return type has to be written out, since a lambda that only throws would be deduced as
    // void.
    form->SetCommsFactory([]() -> std::unique_ptr<CDashComms> { throw CCommsException(0, 1, "not asked"); });
    reporter.Quiet = false;
    // Chosen before the dialog is shown, so it opens on the device tab and the single prompt
    // counted below is the search's.
    form->PageControl1->setCurrentWidget(form->TabSheetDevices);
    form->show();
    ASSERT_TRUE(kvrtest::WaitFor(
        [this] { return form->PanelDeviceMessage->text() == QStringLiteral("No devices found."); }));
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("No connection type or invalid connection type is active."));
    EXPECT_EQ(prompts.Last().Caption, QGuiApplication::applicationDisplayName());
    // The flags also hold button bits, so only the icon part is compared.
    EXPECT_EQ(prompts.Last().Flags & MB_ICONMASK, MB_ICONERROR);
}

TEST_F(ConnectionFailures, NoConnectionOnEitherTab)
{
    kvrtest::ScriptedPrompts prompts;
    // Cancel answers the logger tab's prompt and OK the one of the search, which starts only when
    // the tab is changed further down.
    prompts.Then(IDCANCEL).Then(IDOK);
    form = new TFormKVRSerialNumber(nullptr);
    form->show();
    ASSERT_TRUE(kvrtest::WaitFor([this] { return !form->LabelKVRConnection->text().isEmpty(); }));
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_TRUE(prompts.Asked()[0].Text.startsWith(QStringLiteral("No connection type has been specified.")))
        << prompts.Asked()[0].Text.toStdString();
    EXPECT_EQ(form->LabelKVRConnection->text(), QStringLiteral("Unable to connect to the KVR"));
    EXPECT_TRUE(form->LabelKVRSerial->text().isEmpty());
    EXPECT_TRUE(form->LabelKVRHardwareNum->text().isEmpty());
    EXPECT_TRUE(form->StaticTextKVRCopyRight->text().isEmpty());
    EXPECT_TRUE(form->isVisible()) << "the dialog stays open";

    form->PageControl1->setCurrentWidget(form->TabSheetDevices);
    ASSERT_TRUE(kvrtest::WaitFor(
        [this] { return form->PanelDeviceMessage->text() == QStringLiteral("No devices found."); }));
    // The count includes the logger tab's prompt, so the search added exactly one.
    ASSERT_EQ(prompts.Asked().size(), 2u);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("No connection type or invalid connection type is active."));
}

// A logger family whose device ids have 0 in the top byte, so that any id is
// the expected type.
class FakeComms : public CDashComms {
public:
    // The base class is given the address of this object, so it is a static that outlives each
    // FakeComms. It is a copy, and the real device definition keeps its type code.
    static const DeviceFamilyInfo& AnyIdFamily()
    {
        static DeviceFamilyInfo family = [] {
            DeviceFamilyInfo copy = GetDeviceDefinition();
            copy.DeviceTypeCode = 0;
            return copy;
        }();
        return family;
    }
    FakeComms() : CDashComms(std::make_unique<kvrtest::MemoryTransport>(), 0, &AnyIdFamily(), {}) {}
    // Above 2147483647, so a signed conversion on the way to the label would show -294967296.
    std::uint32_t GetSerialNumber() override { return 4000000000u; }
    // Four significant digits, to show that the label pads to eight: 0x0000ABCD.
    std::uint32_t GetDeviceId() override { return 0x0000ABCDu; }
    std::string GetCopyrightText() override { return "FAKE V1"; }
    std::string GetDescription() override { return "Fake link"; }
};

TEST_F(ConnectionFailures, LargeSerialAndSmallDeviceId)
{
    form = new TFormKVRSerialNumber(nullptr);
    form->SetCommsFactory([] { return std::make_unique<FakeComms>(); });
    form->show();
    ASSERT_TRUE(kvrtest::WaitFor([this] { return !form->LabelKVRConnection->text().isEmpty(); }));
    EXPECT_EQ(form->LabelKVRConnection->text(), QStringLiteral("Fake link"));
    EXPECT_EQ(form->LabelKVRSerial->text(), QStringLiteral("4000000000"));
    EXPECT_EQ(form->LabelKVRHardwareNum->text(), QStringLiteral("0x0000ABCD"));
    form->reject();
    EXPECT_EQ(form->result(), QDialog::Accepted) << "Escape closes as Close does";
}

} // namespace
