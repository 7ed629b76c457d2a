#include "service/qcb/interface_manager.h"

#include "service/common/debug_trace.h"
#include "service/qcb/can_discovery.h"
#include "service/qcb/ftdi_device_access.h"
#include "service/qcb/udp_side.h"
#include "service/qcb/usb_hotplug.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <map>
#include <memory>
#include <system_error>
#include <thread>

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
        m_stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_stop < 0)
            throw std::system_error(errno, std::system_category(), "QCB::Manager: no stop event");
        try {
            m_thread = std::thread([this] { ThreadProc(); });
        } catch (...) {
            ::close(m_stop);
            throw;
        }
    }

    void Release() override
    {
        const std::uint64_t one = 1;
        if (::write(m_stop, &one, sizeof one) != sizeof one)
            qrn::DebugTrace("QCB::Manager: the stop event could not be set\n");
        if (m_thread.joinable())
            m_thread.join();
        // The last made goes first, each one wholly before the next.
        while (!m_gateways.empty())
            m_gateways.pop_back();
        m_hotplug.reset();
        ::close(m_stop);
        USB::FTDI::Unload();
        delete this;
    }

private:
    ~CManager() override = default;

    // Sleeps until the stop, a USB event or the period's end; false for
    // the stop. Past the first pass, without a gateway to watch or an
    // interface to try again, and with udev's word of devices, no period
    // ends: the manager wakes only when told.
    bool WaitForNextPass(bool first)
    {
        const bool periodic = first || !m_hotplug || !m_gateways.empty() || m_retry;
        pollfd waits[2] = {{m_stop, POLLIN, 0}, {m_hotplug ? m_hotplug->Descriptor() : -1, POLLIN, 0}};
        for (;;) {
            const int ready = ::poll(waits, 2, periodic ? static_cast<int>(m_settings.period.count()) : -1);
            if (ready < 0 && errno == EINTR)
                continue;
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
            if ((*it)->IsFailed()) {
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
        USB::FTDI::RefreshDeviceList();
        const std::int32_t count = USB::FTDI::GetDeviceCount();
        for (std::int32_t index = 0; index < count; ++index) {
            USB::FTDI::DeviceListEntry entry;
            if (USB::FTDI::GetDeviceInfo(std::uint32_t(index), entry) != 0 || entry.opened)
                continue;
            // One that another program holds, or whose set-up failed, is
            // tried again on the next pass, as no event comes for it.
            if (!BringUp(entry))
                m_retry = true;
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
            try {
                gateway = GW::CreateGateway(handle);
            } catch (...) {
                handle->Close();
                handle->Release();
                throw;
            }
            m_gateways.push_back(gateway);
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
    // An event descriptor, set once by Release.
    int m_stop = -1;
    // The enumeration thread's, and Release's once that thread has ended.
    std::unique_ptr<USB::Hotplug::IMonitor> m_hotplug;
    bool m_retry = false;
    std::deque<std::shared_ptr<GW::IGateway>> m_gateways;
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
