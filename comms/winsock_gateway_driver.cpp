/*
 * Stands between the users of a gateway driver and the TCP or UDP socket driver that Open picks
 * from the discovered devices. Read and Write open the link themselves when it is down; the other
 * operations act on a driver that already exists, or do without one. Time-outs and packet sizes
 * are recorded here as well as forwarded, because Open replaces a closed socket driver and the new
 * one must be given them again.
 */
#include "comms/winsock_gateway_driver.h"

#include "comms/commsexception.h"
#include "comms/ip_base_driver.h"
#include "comms/tcp_ipv4_driver.h"
#include "comms/udp_ipv6_driver.h"

#include <algorithm>

CGatewayDriver_WinSock::CGatewayDriver_WinSock(const CIPDiscoverySettings& settings) : m_settings(settings) {}

// The result is what the discovery manager reported, before any filtering, so true can come with
// an empty list; Open then has nothing to try and throws. A search mode other than 0 and 1 gives
// false and an empty list.
bool CGatewayDriver_WinSock::FindDevices(std::vector<CEthernetDevice>& devices)
{
    CIpDeviceDiscoveryManager& manager = GetIpDeviceDiscoveryManager();
    devices.clear();
    bool found = false;
    if (m_settings.SearchMode == 0) {
        found = manager.GetServiceDevices(m_settings.Key, devices);
    } else if (m_settings.SearchMode == 1) {
        const auto& types = m_settings.ServiceTypes;
        found = manager.GetEthernetDevicesBySerial(m_settings.Key, devices);
        std::erase_if(devices, [&](const CEthernetDevice& device) {
            return std::find(types.begin(), types.end(), device.serviceType) == types.end();
        });
    } else {
        return false;
    }
    std::erase_if(devices, [this](const CEthernetDevice& d) { return IsCanBridgedDevice(d) == m_settings.DirectOnly; });
    // Stable, so each family keeps the order discovery gave: IPv4 A, IPv6 B, IPv4 C, IPv6 D are
    // tried as B, D, A, C.
    std::stable_partition(devices.begin(), devices.end(),
                          [](const CEthernetDevice& d) { return d.GetAddressFamily() == kFamilyIpV6; });
    return found;
}

bool CGatewayDriver_WinSock::Open()
{
    if (m_driver_p && m_driver_p->IsOpen())
        return true;
    // A driver that is there but closed is dropped, and the device is looked up anew.
    m_driver_p.reset();
    std::vector<CEthernetDevice> candidates;
    if (FindDevices(candidates)) {
        for (const auto& device : candidates) {
            if (device.GetAddressFamily() == kFamilyIpV4) {
                m_driver_p.reset(new CTcpIpV4Driver(device));
            } else {
                GetIpDeviceDiscoveryManager().ResolveMatching(device.GetSerialNumberText());
                if (device.GetAddressFamily() == kFamilyIpV6)
                    m_driver_p.reset(new CUdpIpV6Driver(device));
            }
            if (!m_driver_p)
                continue;
            // Sizes and time-outs given earlier are replayed before opening, the time-outs oldest
            // first, so that the innermost is pushed last here too.
            if (m_sendSizeSet && m_sendPacketSize > 0)
                m_driver_p->SetPacketSizeHint(0, m_sendPacketSize);
            if (m_receiveSizeSet && m_receivePacketSize > 0)
                m_driver_p->SetPacketSizeHint(1, m_receivePacketSize);
            for (int extra : m_pushed)
                m_driver_p->PushTimeout(extra);
            if (m_driver_p->Open())
                break;
            // A driver that fails to open must go, or the check after the loop would take it for a
            // link.
            m_driver_p.reset();
        }
    }
    // Open thus ends in true or an exception, never in false.
    if (!m_driver_p)
        throw CCommsException(kIpDriverKind, 5, "Unable to discover device.");
    return true;
}

int CGatewayDriver_WinSock::GetBaseTimeout()
{
    auto* inner = dynamic_cast<CGatewayDriverBase*>(m_driver_p.get());
    return inner ? inner->GetBaseTimeout() : 0;
}

void CGatewayDriver_WinSock::Close()
{
    // Keeps the driver object, which still answers GetDescription and the like until Open replaces
    // it.
    if (m_driver_p)
        m_driver_p->Close();
}

void CGatewayDriver_WinSock::CloseNoShutDown()
{
    if (m_driver_p)
        m_driver_p->CloseNoShutDown();
}

void CGatewayDriver_WinSock::Flush()
{
    if (m_driver_p)
        m_driver_p->Flush();
}

bool CGatewayDriver_WinSock::IsOpen()
{
    return m_driver_p && m_driver_p->IsOpen();
}

std::string CGatewayDriver_WinSock::GetDescription()
{
    return m_driver_p ? m_driver_p->GetDescription() : "Ip Connection";
}

int CGatewayDriver_WinSock::GetCapabilities()
{
    return m_driver_p ? m_driver_p->GetCapabilities() : 4;
}

void CGatewayDriver_WinSock::Read(int count, std::uint8_t* buffer, int& received)
{
    // Set before Open, so that the count is 0 also when Open throws.
    received = 0;
    if (!Open())
        return;
    m_driver_p->Read(count, buffer, received);
}

void CGatewayDriver_WinSock::Write(int count, const std::uint8_t* data)
{
    if (Open())
        m_driver_p->Write(count, data);
}

void CGatewayDriver_WinSock::PushTimeout(int milliseconds)
{
    // The base's entry, m_pushed and the socket driver's stack change together; m_pushed is what
    // Open replays.
    PushTimeoutEntry(milliseconds);
    m_pushed.push_back(milliseconds);
    if (m_driver_p)
        m_driver_p->PushTimeout(milliseconds);
}

int CGatewayDriver_WinSock::PopTimeout()
{
    const int value = PopTimeoutEntry();
    if (!m_pushed.empty())
        m_pushed.pop_back();
    if (m_driver_p)
        m_driver_p->PopTimeout();
    return value;
}

void CGatewayDriver_WinSock::ClearTimeouts()
{
    CGatewayDriverBase::ClearTimeouts();
    m_pushed.clear();
    if (m_driver_p)
        m_driver_p->ClearTimeouts();
}

int CGatewayDriver_WinSock::GetOverlapLimit()
{
    return m_driver_p ? m_driver_p->GetOverlapLimit() : 20;
}

int CGatewayDriver_WinSock::GetReserved()
{
    return m_driver_p ? m_driver_p->GetReserved() : 0;
}

void CGatewayDriver_WinSock::SetPacketSizeHint(int kind, int size)
{
    // Kinds other than 0 and 1 are not remembered, only passed to a present driver.
    if (kind == 0) {
        m_sendPacketSize = static_cast<std::uint16_t>(size);
        m_sendSizeSet = true;
    } else if (kind == 1) {
        m_receivePacketSize = static_cast<std::uint16_t>(size);
        m_receiveSizeSet = true;
    }
    if (m_driver_p)
        m_driver_p->SetPacketSizeHint(kind, size);
}

void CGatewayDriver_WinSock::OnPacket(int kind, int sequence, int length, const std::uint8_t* data)
{
    if (m_driver_p)
        m_driver_p->OnPacket(kind, sequence, length, data);
}
