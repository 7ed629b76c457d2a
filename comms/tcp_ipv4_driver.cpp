#include "comms/tcp_ipv4_driver.h"

#include "comms/commsexception.h"
#include "platform/host_lookup.h"
#include "platform/ip_address_text.h"
#include "platform/socket_api.h"
#include "platform/winsock_errors.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <thread>

CTcpIpV4Driver::CTcpIpV4Driver(const CEthernetDevice& device) : CIpBaseDriver(device, 5000) {}

CTcpIpV4Driver::~CTcpIpV4Driver()
{
    InternalCloseWithShutDown();
}

bool CTcpIpV4Driver::Open()
{
    if (m_socket < 0 || GetState() == Idle)
        Connect();
    return IsOpen();
}

bool CTcpIpV4Driver::GetIPV4AddressInfo(const std::string& hostText, std::string& addressText,
                                        std::string& hostName)
{
    if (!m_winsock->Startup())
        return false;
    const bool isName = std::any_of(hostText.begin(), hostText.end(),
                                    [](unsigned char c) { return std::isalpha(c) != 0; });
    if (!isName) {
        addressText = hostText;
        return true;
    }
    return LookUpIpV4Host(hostText.substr(0, hostText.find(':')), addressText, hostName);
}

void CTcpIpV4Driver::Connect()
{
    m_ahead.Clear();
    m_winsock->Startup();
    const std::string hostText = m_device.GetAddressText(true);
    const std::uint16_t port = m_device.GetPort();
    std::string addressText, hostName;
    try {
        if (!GetIPV4AddressInfo(hostText, addressText, hostName))
            Raise(3, "Domain Name Lookup failed.");
        SetState(Connecting);
        m_socket = Sockets().Socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (m_socket < 0)
            Raise(4, "Unable to create TCP/IP socket");
        const std::string dotted = addressText.substr(0, addressText.find(':'));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        ParseIpV4Address(dotted, reinterpret_cast<std::uint8_t*>(&address.sin_addr));
        // Bounded, unlike the system's own attempt, so that the window
        // waiting on it does not freeze.
        if (Sockets().Connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address,
                              static_cast<int>(ReadTimeLimit()))
            < 0)
            Raise(5, "Connect failure " + GetWinsockErrorText(Sockets().LastError()));
    } catch (const CCommsException&) {
        ResolveDeviceAgain();
        throw;
    }
    if (Sockets().SetBlocking(m_socket, true) < 0)
        Raise(6, "Non-Blocking mode failure " + GetWinsockErrorText(Sockets().LastError()));
    SetState(Connected);
    const std::string dotted = addressText.substr(0, addressText.find(':'));
    const std::string where = dotted + ":" + std::to_string(port);
    const std::string description =
        hostName.empty() ? "TCP/IP v4 " + where : "TCP/IP v4 \"" + hostName + "\" (" + where + ")";
    SetDescription(description.c_str());
    const int on = 1;
    Sockets().SetOption(m_socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on); // a failure costs only speed
    if (GetState() != Connected)
        Raise(5, "Unable to discover device.");
}

void CTcpIpV4Driver::RaiseSocketError(int code, const char* prefix, int error)
{
    if (!IsTransientWinsockError(error))
        Close();
    Raise(code, prefix + GetWinsockErrorText(error));
}

void CTcpIpV4Driver::Read(int count, std::uint8_t* buffer, int& received)
{
    received = 0;
    if (!Open())
        return;
    received = m_ahead.Take(count, buffer);
    if (received >= count)
        return;
    const std::uint32_t start = m_clock->Ticks();
    SetSocketWait(SO_RCVTIMEO, static_cast<int>(ReadTimeLimit() / 4), m_receiveWait, "Read Error ");
    while (received < count) {
        // The receive itself waits, at most one slice: no separate wait
        // for the bytes before each receive.
        const int wanted = count - received;
        const bool ahead = wanted < m_ahead.Size();
        std::uint8_t* into = ahead ? m_ahead.Space() : buffer + received;
        const ssize_t got = Sockets().Recv(m_socket, into, static_cast<std::size_t>(ahead ? m_ahead.Size() : wanted));
        if (got < 0 && Sockets().LastError() != kWsaEwouldblock)
            RaiseSocketError(8, "Receive Error ", Sockets().LastError());
        if (got == 0) {
            Close();
            Raise(11, "The remote host has closed the connection");
        }
        if (got > 0 && ahead) {
            m_ahead.Hold(got);
            received += m_ahead.Take(wanted, buffer + received);
        } else if (got > 0) {
            received += static_cast<int>(got);
        }
        if (m_clock->Ticks() - start > ReadTimeLimit())
            break;
    }
}

void CTcpIpV4Driver::SetSocketWait(int option, int milliseconds, int& current, const char* failure)
{
    if (milliseconds == current)
        return;
    const timeval bound = MsToTimeval(static_cast<std::uint32_t>(std::max(milliseconds, 1)));
    if (Sockets().SetOption(m_socket, SOL_SOCKET, option, &bound, sizeof bound) < 0)
        RaiseSocketError(7, failure, Sockets().LastError());
    current = milliseconds;
}

void CTcpIpV4Driver::Write(int count, const std::uint8_t* data)
{
    if (!Open())
        return;
    const std::uint32_t start = m_clock->Ticks();
    if (count <= 0)
        return;
    SetSocketWait(SO_SNDTIMEO, static_cast<int>(WriteTimeLimit()), m_sendWait, "Write Error ");
    int sent = 0;
    for (;;) {
        // The send itself waits for room, at most the write limit.
        const ssize_t put = Sockets().Send(m_socket, data + sent, static_cast<std::size_t>(count - sent));
        if (put < 0 && Sockets().LastError() != kWsaEwouldblock)
            RaiseSocketError(9, "Send Error ", Sockets().LastError());
        if (put == 0) {
            Close();
            Raise(11, "The remote host has closed the connection");
        }
        if (put > 0)
            sent += static_cast<int>(put);
        if (m_clock->Ticks() - start > WriteTimeLimit())
            Raise(9, "Slow connection");
        if (sent >= count)
            return;
    }
}

void CTcpIpV4Driver::InternalCloseWithShutDown()
{
    if (IsOpen()) {
        SetState(Closing);
        if (Sockets().Shutdown(m_socket) == 0) {
            const std::uint32_t start = m_clock->Ticks();
            std::uint8_t scratch[64];
            while (Sockets().Recv(m_socket, scratch, sizeof scratch) > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (m_clock->Ticks() - start > static_cast<std::uint32_t>(GetBaseTimeout()))
                    break;
            }
        }
    }
    InternalCloseNoShutDown();
}

void CTcpIpV4Driver::InternalCloseNoShutDown()
{
    if (m_socket >= 0) {
        SetState(Closing);
        Sockets().Close(m_socket);
        m_socket = -1;
        m_receiveWait = m_sendWait = -1;
        m_ahead.Clear(); // bytes of the old connection
        ResetDescription();
    }
    SetState(Idle);
}
