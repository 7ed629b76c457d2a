#include "service/qcb/interface_manager.h"

#include "service/common/debug_trace.h"
#include "service/qcb/can_discovery.h"
#include "service/qcb/ftdi_device_access.h"
#include "service/qcb/udp_side.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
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
        m_thread = std::thread([this] { ThreadProc(); });
    }

    void Release() override
    {
        {
            std::lock_guard hold(m_stopLock);
            m_stop = true;
        }
        m_stopped.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        // The last made goes first, each one wholly before the next.
        while (!m_gateways.empty())
            m_gateways.pop_back();
        USB::FTDI::Unload();
        delete this;
    }

private:
    ~CManager() override = default;

    bool WaitForNextPass()
    {
        std::unique_lock hold(m_stopLock);
        return !m_stopped.wait_for(hold, m_settings.period, [this] { return m_stop; });
    }

    void ThreadProc()
    {
        while (WaitForNextPass())
            Pass();
    }

    void Pass()
    {
        // Failed gateways go first, so that their devices are free again
        // when the list is read.
        for (auto it = m_gateways.begin(); it != m_gateways.end();) {
            if ((*it)->IsFailed())
                it = m_gateways.erase(it);
            else
                ++it;
        }
        USB::FTDI::RefreshDeviceList();
        const std::int32_t count = USB::FTDI::GetDeviceCount();
        for (std::int32_t index = 0; index < count; ++index) {
            USB::FTDI::DeviceListEntry entry;
            if (USB::FTDI::GetDeviceInfo(std::uint32_t(index), entry) != 0 || entry.opened)
                continue;
            BringUp(entry);
        }
    }

    void BringUp(const USB::FTDI::DeviceListEntry& entry)
    {
        USB::FTDI::IHandle* handle = USB::FTDI::Open(entry.locationId);
        if (!handle)
            return;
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
    }

    IDiscovery* const m_sink;
    const std::uint8_t m_bitrate;
    ManagerSettings m_settings;
    std::thread m_thread;
    std::mutex m_stopLock;
    std::condition_variable m_stopped;
    bool m_stop = false; // guarded by m_stopLock
    // The enumeration thread's, and Release's once that thread has ended.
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
