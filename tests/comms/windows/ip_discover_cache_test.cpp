// "Connected Devices" and its own cache: made and ended with the window, asked
// for the logger's types, read at each tick, and asked to resolve only what
// has a serial number and no address yet.
#include "comms/windows/form_ip_discover.h"
#include "tests/comms/fake_discovery.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The calls in the order the window makes them, one line of text a call; the tests compare the
// whole list, so a call too many or too few fails as surely as a wrong one.
std::vector<std::string> g_log;
std::vector<CEthernetDevice> g_devices;
bool g_reachable = true;

// Stands in for the window's cache. It logs being made, ended, given a type or asked to resolve,
// while GetDevices and ServiceReachable answer from the globals without a log line, so a test can
// change the answers between two ticks.
class RecordingCache final : public CIpDeviceDiscoveryCache {
public:
    RecordingCache() { g_log.push_back("made"); }
    ~RecordingCache() override { g_log.push_back("ended"); }
    void AddServiceType(const std::string& type) override { g_log.push_back("add " + type); }
    void GetDevices(std::vector<CEthernetDevice>& devices) override
    {
        // Appends to what the caller passes in and leaves any clearing to the caller.
        devices.insert(devices.end(), g_devices.begin(), g_devices.end());
    }
    bool RequestResolve(const std::string& serial) override
    {
        g_log.push_back("resolve " + serial);
        return true;
    }
    bool ServiceReachable() const override { return g_reachable; }
};

const QString kUpdates = QStringLiteral("This list will update automatically when new devices are connected.");
const QString kUnreachable = QStringLiteral("The discovery service cannot be reached.");

std::unique_ptr<CIpDeviceDiscoveryCache> MakeRecording()
{
    return std::make_unique<RecordingCache>();
}

std::unique_ptr<CIpDeviceDiscoveryCache> MakeNone()
{
    throw std::runtime_error("no worker");
}

class DiscoverCache : public ::testing::Test {
protected:
    DiscoverCache()
    {
        g_log.clear();
        g_devices.clear();
        g_reachable = true;
    }
    ~DiscoverCache() override { SetIpDeviceDiscoveryCacheFactory(m_previous); }

    // This initializer runs before the constructor's body, so the recording factory is in place
    // before a test makes its window; the value kept is the factory to put back at the end.
    IpDeviceDiscoveryCacheFactory m_previous = SetIpDeviceDiscoveryCacheFactory(&MakeRecording);
};

TEST_F(DiscoverCache, TheWindowsOwnCacheIsAskedOnlyForWhatIsNotResolvedYet)
{
    CEthernetDevice resolved = kvrtest::Ipv4Device("192.168.1.10", 5000, "1");
    CEthernetDevice unresolved = resolved;
    // The same device without an address family, which the window takes as not resolved; with
    // serial 2 it is the one of the four to ask for.
    unresolved.family = 0;
    unresolved.properties["ser"] = "2";
    CEthernetDevice withoutSerial = unresolved;
    withoutSerial.properties.erase("ser");
    CEthernetDevice withoutProperties;
    withoutProperties.name = "0E:3";
    g_devices = {resolved, unresolved, withoutSerial, withoutProperties};
    {
        // The inner scope ends the window before the last check, which reads the line its cache
        // logs when destroyed.
        TFormDeviceConnectionIPDiscover discover(nullptr, false);
        EXPECT_EQ(g_log, (std::vector<std::string>{"made", "add _quarn-gw-can._udp", "add _quarn-0E._udp"}));
        g_log.clear();
        discover.Timer1Timer();
        EXPECT_EQ(discover.ListViewDevices->topLevelItemCount(), 4);
        EXPECT_EQ(g_log, std::vector<std::string>{"resolve 2"});
        // Asked again at each tick until the address is known.
        discover.Timer1Timer();
        EXPECT_EQ(g_log, (std::vector<std::string>{"resolve 2", "resolve 2"}));
        g_log.clear();
    }
    EXPECT_EQ(g_log, std::vector<std::string>{"ended"});
}

TEST_F(DiscoverCache, WithoutACacheTheWindowListsNothingAndGoesOn)
{
    // Replaces the fixture's factory before the window is made; m_previous still holds the one
    // from before the test, so the fixture's destructor restores the right one.
    SetIpDeviceDiscoveryCacheFactory(&MakeNone);
    kvrtest::FakeDiscovery discovery;
    // A device is there for a search elsewhere, yet the window must not list it, as it has no
    // cache of its own.
    discovery.devices = {kvrtest::Ipv4Device("192.168.1.10", 5000, "1")};
    TFormDeviceConnectionIPDiscover discover(nullptr, true);
    discover.Timer1Timer();
    EXPECT_EQ(discover.ListViewDevices->topLevelItemCount(), 0);
    EXPECT_FALSE(discover.ButtonSelect->isEnabled());
    EXPECT_EQ(discover.Label2->text(), kUnreachable) << "the empty list says why";
}

// The service gone, the window says so in place of the promise that the list
// updates, and takes the promise back when the service answers again.
TEST_F(DiscoverCache, TheWindowSaysWhenTheServiceCannotBeReached)
{
    g_devices = {kvrtest::Ipv4Device("192.168.1.10", 5000, "1")};
    TFormDeviceConnectionIPDiscover discover(nullptr, false);
    discover.Timer1Timer();
    EXPECT_EQ(discover.Label2->text(), kUpdates);
    g_devices.clear();
    g_reachable = false;
    discover.Timer1Timer();
    EXPECT_EQ(discover.ListViewDevices->topLevelItemCount(), 0);
    EXPECT_EQ(discover.Label2->text(), kUnreachable);
    g_reachable = true;
    discover.Timer1Timer();
    EXPECT_EQ(discover.Label2->text(), kUpdates);
}

} // namespace
