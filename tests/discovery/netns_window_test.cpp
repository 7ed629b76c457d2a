// "Connected Devices" over its own cache of the real service: the service in
// namespace B, peers announcing from namespace A. Skipped, with ip's reason,
// where namespaces are refused.
#include "comms/connection_records.h"
#include "comms/windows/form_ip_discover.h"
#include "comms/windows/form_ip_settings.h"
#include "discovery/library_discovery_cache.h"
#include "tests/comms/windows/connection_windows_support.h"
#include "tests/discovery/netns_service.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace discoverytest;
using namespace std::chrono_literals;

namespace {

// The tests publish their peers under this one type, so their rows appear only if the window
// browses it.
const QString kType = QStringLiteral("_quarn-0E._udp");

// Has the signature the factory hook takes, so SetUp can install it by address; each call makes a
// fresh cache.
std::unique_ptr<CIpDeviceDiscoveryCache> MakeLibraryCache()
{
    return std::make_unique<CLibraryDiscoveryCache>();
}

// Runs the window's own ticks until the condition holds or the bound passes.
bool WaitForRows(const std::function<bool()>& condition, std::chrono::milliseconds bound)
{
    // Nothing is connected to this timer. Its timeouts are events in themselves: they end the
    // blocking processEvents below at least about every 50 ms, so the condition and the deadline
    // are looked at again even when nothing else happens. Without it a quiet event loop could wait
    // past the bound.
    QTimer wake;
    wake.start(50);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // The condition is tested before the deadline, so one that already holds succeeds whatever the
    // bound.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The row showing the serial number with an address, or -1.
int ResolvedRow(const QTreeWidget& list, const QString& serial)
{
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list.topLevelItem(i);
        // Column 1 holds the serial number and column 2 the address with its port. A row can show
        // its serial number while the address is still empty; it does not count until both are
        // there.
        if (row->text(1) == serial && !row->text(2).isEmpty())
            return i;
    }
    return -1;
}

class NetnsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString refused = qrntest::netns::NamespacesRefused();
        if (!refused.isEmpty())
            GTEST_SKIP() << refused.toStdString();
        // Comes before any window is made, since its constructor points this process's bus
        // variables at B's bus.
        m_service = std::make_unique<CServiceInNamespaceB>(QStringLiteral(QRN_DISCOVERY_PROGRAM));
        ASSERT_TRUE(m_service->Error().isEmpty()) << m_service->Error().toStdString();
        m_previous = SetIpDeviceDiscoveryCacheFactory(&MakeLibraryCache);
    }
    void TearDown() override
    {
        // TearDown also runs after a skip, when no service was made and the factory was never
        // replaced.
        if (m_service)
            SetIpDeviceDiscoveryCacheFactory(m_previous);
        m_service.reset();
    }

    std::unique_ptr<CServiceInNamespaceB> m_service;
    IpDeviceDiscoveryCacheFactory m_previous = nullptr;
};

TEST_F(NetnsWindowTest, ChoosingAnAnnouncedDeviceFillsInItsSerialNumber)
{
    m_service->Publish(QStringLiteral("0E:4321"), kType, 5000, {QStringLiteral("ser=4321")});
    CIPDeviceConnectionInfo record;
    record.SetName("Pit");
    // Differs from the announced 4321, so the last check passes only if the choice overwrote it.
    record.SetSerialNumber(417);
    kvrtest::ScriptedWindows windows;
    // Queued before ButtonSearchClick, which brings up the window this step drives.
    windows.Steps.push_back([](QDialog& dialog) {
        auto& discover = kvrtest::As<TFormDeviceConnectionIPDiscover>(dialog);
        discover.show();
        QTreeWidget& list = *discover.ListViewDevices;
        EXPECT_TRUE(WaitForRows([&] { return ResolvedRow(list, QStringLiteral("4321")) >= 0; }, 15s));
        const int row = ResolvedRow(list, QStringLiteral("4321"));
        // ASSERT macros cannot be used in a lambda that returns a value, so a missing row leaves
        // here, before -1 is used as an index.
        if (row < 0)
            return static_cast<int>(QDialog::Rejected);
        EXPECT_EQ(list.topLevelItem(row)->text(0), QStringLiteral("0E:4321"));
        // The peer's IPv6 address on B's side of the link, or its IPv4 one.
        const QString address = list.topLevelItem(row)->text(2);
        // The address family may vary, so only the published port is compared.
        EXPECT_TRUE(address.endsWith(QStringLiteral(":5000"))) << address.toStdString();
        list.setCurrentItem(list.topLevelItem(row));
        discover.ButtonSelectClick();
        return discover.result();
    });
    TFormDeviceConnectionIPSettings settings(nullptr, record);
    settings.ButtonSearchClick();
    EXPECT_EQ(settings.EditSerialNum->text(), QStringLiteral("4321")) << m_service->ServiceErrors().toStdString();
}

TEST_F(NetnsWindowTest, AWithdrawnDeviceLeavesTheListAlsoWhenItWasTheLast)
{
    QProcess& first = m_service->Publish(QStringLiteral("0E:501"), kType, 5001, {QStringLiteral("ser=501")});
    QProcess& second = m_service->Publish(QStringLiteral("0E:502"), kType, 5002, {QStringLiteral("ser=502")});
    TFormDeviceConnectionIPDiscover discover(nullptr, false);
    discover.show();
    QTreeWidget& list = *discover.ListViewDevices;
    ASSERT_TRUE(WaitForRows(
        [&] { return ResolvedRow(list, QStringLiteral("501")) >= 0 && ResolvedRow(list, QStringLiteral("502")) >= 0; },
        15s))
        << m_service->ServiceErrors().toStdString();
    // One row for each device, however many addresses it has.
    EXPECT_EQ(list.topLevelItemCount(), 2);

    m_service->Withdraw(first);
    // The row has to go because the peer withdrew its name; 3 s is too short for waiting until its
    // records expire.
    EXPECT_TRUE(WaitForRows([&] { return list.topLevelItemCount() == 1; }, 3s));
    EXPECT_GE(ResolvedRow(list, QStringLiteral("502")), 0);
    m_service->Withdraw(second);
    EXPECT_TRUE(WaitForRows([&] { return list.topLevelItemCount() == 0; }, 3s));
}

} // namespace
