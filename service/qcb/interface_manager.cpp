#include "service/qcb/interface_manager.h"

#include "service/common/debug_trace.h"
#include "service/common/waitable_event.h"
#include "service/qcb/can_discovery.h"
#include "service/qcb/ftdi_device_access.h"
#include "service/qcb/udp_side.h"
#include "service/qcb/usb_hotplug.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace QCB::Manager {

namespace {

// IPv6 in the address records' numbering.
constexpr std::uint16_t kFamilyIPv6 = 23;

class CManager final : public IManager {
public:
    CManager(IDiscovery* sink, std::uint8_t bitrate, ManagerSettings settings)
        : m_sink(sink), m_bitrate(bitrate), m_settings(std::move(settings))
    {
        if (!m_settings.setUp)
            m_settings.setUp = &SetUpInterfaceServices;
        // Open before the first listing, so that nothing plugged in between
        // goes unseen.
        m_hotplug = USB::Hotplug::OpenMonitor();
        m_thread = std::thread([this] { ThreadProc(); });
    }

    void Release() override
    {
        if (!m_stop.Set())
            qrn::DebugTrace("QCB::Manager: the stop event could not be set\n");
        if (m_thread.joinable())
            m_thread.join();
        // The last made goes first, each one wholly before the next.
        while (!m_gateways.empty())
            m_gateways.pop_back();
        m_hotplug.reset();
        USB::FTDI::Unload();
        delete this;
    }

private:
    struct Brought {
        std::uint32_t locationId;
        std::shared_ptr<GW::IGateway> gateway;
    };

    ~CManager() override = default;

    // Sleeps until the stop, a USB event, a gateway's failure or the
    // period's end; false for the stop. Past the first pass, without an
    // interface to try again, and with udev's word of devices, no period
    // ends: the manager wakes only when told.
    bool WaitForNextPass(bool first)
    {
        const bool periodic = first || !m_hotplug || m_retry;
        pollfd waits[3] = {{m_stop.Handle(), POLLIN, 0},
                           {m_hotplug ? m_hotplug->Descriptor() : -1, POLLIN, 0},
                           {m_failed.Handle(), POLLIN, 0}};
        for (;;) {
            const int ready = ::poll(waits, 3, periodic ? static_cast<int>(m_settings.period.count()) : -1);
            if (ready < 0 && errno == EINTR)
                continue;
            if (waits[2].revents != 0)
                m_failed.Reset();
            return ready >= 0 && waits[0].revents == 0;
        }
    }

    void ThreadProc()
    {
        // The first pass lists the interfaces once the period has passed;
        // later ones when udev tells of an interface coming or going, a
        // gateway has failed or an interface is to be tried again.
        for (bool first = true; WaitForNextPass(first); first = false) {
            bool list = first || !m_hotplug || m_retry;
            if (m_hotplug && m_hotplug->TakeEvents())
                list = true;
            if (DropFailed())
                list = true;
            if (list)
                ListAndBringUp();
        }
    }

    // Failed gateways go first, so that their devices are free again when
    // the list is read. True when one went.
    bool DropFailed()
    {
        bool dropped = false;
        for (auto it = m_gateways.begin(); it != m_gateways.end();) {
            if (it->gateway->IsFailed()) {
                it = m_gateways.erase(it);
                dropped = true;
            } else {
                ++it;
            }
        }
        return dropped;
    }

    void ListAndBringUp()
    {
        m_retry = false;
        const bool listed = USB::FTDI::RefreshDeviceList() == 0;
        const std::int32_t count = USB::FTDI::GetDeviceCount();
        std::vector<USB::FTDI::DeviceListEntry> entries;
        for (std::int32_t index = 0; index < count; ++index) {
            USB::FTDI::DeviceListEntry entry;
            if (USB::FTDI::GetDeviceInfo(std::uint32_t(index), entry) == 0)
                entries.push_back(entry);
        }
        // The gateway of an interface no longer there goes first: an idle
        // one reads nothing that would fail it.
        if (listed)
            DropGone(entries);
        for (const USB::FTDI::DeviceListEntry& entry : entries) {
            if (entry.opened)
                continue;
            // One that another program holds, or whose set-up failed, is
            // tried again on the next pass, as no event comes for it.
            if (!BringUp(entry))
                m_retry = true;
        }
    }

    void DropGone(const std::vector<USB::FTDI::DeviceListEntry>& entries)
    {
        for (auto it = m_gateways.begin(); it != m_gateways.end();) {
            const bool there = std::any_of(entries.begin(), entries.end(), [&](const USB::FTDI::DeviceListEntry& entry) {
                return entry.locationId == it->locationId;
            });
            it = there ? std::next(it) : m_gateways.erase(it);
        }
    }

    bool BringUp(const USB::FTDI::DeviceListEntry& entry)
    {
        USB::FTDI::IHandle* handle = USB::FTDI::Open(entry.locationId);
        if (!handle)
            return false;
        bool appended = false;
        try {
            std::shared_ptr<GW::IGateway> gateway;
            GW::GatewaySettings settings;
            settings.failed = [event = &m_failed] {
                if (!event->Set())
                    qrn::DebugTrace("QCB::Manager: a gateway's failure could not be told\n");
            };
            try {
                gateway = GW::CreateGateway(handle, std::move(settings));
            } catch (...) {
                handle->Close();
                handle->Release();
                throw;
            }
            m_gateways.push_back({entry.locationId, gateway});
            appended = true;
            auto number = m_numbers.find(entry.locationId);
            if (number == m_numbers.end())
                number = m_numbers.emplace(entry.locationId, ++m_lastNumber).first;
            m_settings.setUp(*gateway, {m_bitrate, number->second, entry.description, m_sink});
            return true;
        } catch (const std::exception& error) {
            qrn::DebugTrace("QCB::Manager: interface at 0x%08X not set up: %s\n", entry.locationId, error.what());
            // What was made for it goes, and the next pass tries again.
            if (appended)
                m_gateways.pop_back();
        } catch (...) {
            qrn::DebugTrace("QCB::Manager: interface at 0x%08X not set up\n", entry.locationId);
            if (appended)
                m_gateways.pop_back();
        }
        return false;
    }

    IDiscovery* const m_sink;
    const std::uint8_t m_bitrate;
    ManagerSettings m_settings;
    std::thread m_thread;
    // Set once by Release; set by each gateway that fails, so declared
    // before the gateways.
    qrn::CWaitableEvent m_stop;
    qrn::CWaitableEvent m_failed;
    // The enumeration thread's, and Release's once that thread has ended.
    std::unique_ptr<USB::Hotplug::IMonitor> m_hotplug;
    bool m_retry = false;
    std::deque<Brought> m_gateways;
    std::int32_t m_lastNumber = 0;
    std::map<std::uint32_t, std::int32_t> m_numbers;
};

IManager* CreateDefault(IDiscovery* sink, std::uint8_t bitrate)
{
    return CreateInterfaceManager(sink, bitrate);
}

} // namespace

IManager* CreateInterfaceManager(IDiscovery* sink, std::uint8_t bitrate, ManagerSettings settings)
{
    if (!USB::FTDI::Load())
        return nullptr;
    try {
        return new CManager(sink, bitrate, std::move(settings));
    } catch (...) {
        USB::FTDI::Unload();
        throw;
    }
}

void SetUpInterfaceServices(GW::IGateway& gateway, const InterfaceSetup& setup)
{
    const std::uint16_t port = UDP::CreateUdpService(&gateway, kFamilyIPv6);
    gateway.AddService(Discovery::CDiscovery::Create(&gateway, port, setup.bitrate, setup.interfaceNumber,
                                                     setup.description, setup.sink));
}

void InstallInterfaceManager()
{
    SetCreateManagerFunction(&CreateDefault);
}

} // namespace QCB::Manager
