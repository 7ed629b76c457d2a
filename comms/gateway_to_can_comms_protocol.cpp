#include "comms/gateway_to_can_comms_protocol.h"

#include "comms/commsexception.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint8_t gc_MODE = 6;
constexpr std::uint8_t gc_CAN_RESPONSE = 10;
constexpr std::uint8_t gc_REBASE = 11;
// How long a device has to answer the presence check.
constexpr int kPresenceAnswerMs = 200;

void PutLong(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

} // namespace

CGatewayToCANCommsProtocol::CGatewayToCANCommsProtocol(IGatewayDriver* driver,
                                                       const std::vector<CDeviceLocation>& locations,
                                                       std::uint8_t canBus, std::uint8_t commsVersion, int canMode)
    : CCANGatewayCommsProtocol(1, canBus, driver, 0, canMode)
    , m_commsVersion(commsVersion)
    , m_locations(locations.empty() ? std::vector<CDeviceLocation>(1) : locations)
    , m_requestId(m_locations.front().requestId)
    , m_responseId(m_locations.front().responseId)
{
    ApplyCommsVersion();
}

CGatewayToCANCommsProtocol::~CGatewayToCANCommsProtocol()
{
    try {
        const CDeviceLocation& home = m_locations[static_cast<std::size_t>(m_currentLocation)];
        if (m_rebaseDeviceType != 0 && (m_requestId != home.requestId || m_responseId != home.responseId)) {
            EnsureHandle();
            Rebase(home.requestId, home.responseId, home.serialNumber);
        }
    } catch (...) {
    }
}

void CGatewayToCANCommsProtocol::ApplyCommsVersion()
{
    if (m_commsVersion >= 1)
        SetFlags(GW_TRAIT_CAN_REBASE);
    if (m_commsVersion >= 2)
        SetFlags(GW_TRAIT_ERASE_WITH_LENGTH);
}

int CGatewayToCANCommsProtocol::EraseFlash(int area, std::uint32_t offset, int length)
{
    if (m_proto_traits & GW_TRAIT_ERASE_WITH_LENGTH) {
        GWDoErase(area, offset, length);
        return length;
    }
    try {
        GWDoErase(area, offset, 0);
    } catch (const CANException& e) {
        if (static_cast<std::uint32_t>(e.Code()) != 0xE0000106u)
            throw;
        GWDoErase(area, offset, length);
    }
    return length;
}

std::string CGatewayToCANCommsProtocol::GetDescription()
{
    char text[64];
    std::snprintf(text, sizeof text, "CAN Interface (0x%03X,0x%03X bus %i) via ", m_requestId, m_responseId,
                  static_cast<int>(m_phy_interface));
    return text + CGatewayCommsProtocol::GetDescription();
}

bool CGatewayToCANCommsProtocol::OpenHandle(unsigned bitsToSet, unsigned bitsToClear)
{
    const unsigned options = (bitsToSet | 4u) & ~bitsToClear;
    Connect((options & 1u) != 0);
    if (options & 2u)
        RequireVersion(3, m_commsVersion);
    EnterCanMode(options);
    return true;
}

void CGatewayToCANCommsProtocol::ConfigureHandle()
{
    EnterCanMode(4);
}

void CGatewayToCANCommsProtocol::OnDeviceReset()
{
    CGatewayCommsProtocol::OnDeviceReset();
    if (m_rebaseDeviceType != 0) {
        const CDeviceLocation& home = m_locations[static_cast<std::size_t>(m_currentLocation)];
        m_requestId = home.requestId;
        m_responseId = home.responseId;
    }
}

bool CGatewayToCANCommsProtocol::IsRetryableStatus(const std::uint8_t* header)
{
    return CCANGatewayCommsProtocol::IsRetryableStatus(header);
}

void CGatewayToCANCommsProtocol::SendModeRequest(std::int16_t requestId, std::int16_t responseId)
{
    try {
        std::uint8_t request[16] = {};
        request[0] = 16;
        request[1] = static_cast<std::uint8_t>((m_phy << 5) | gc_MODE);
        request[2] = GetHandle();
        request[3] = NextSequence();
        PutLong(request + 4, StandardCanIdWord(static_cast<std::uint16_t>(requestId)));
        PutLong(request + 8, StandardCanIdWord(static_cast<std::uint16_t>(responseId)));
        request[12] = 1;
        request[15] = static_cast<std::uint8_t>(GetCanMode());
        SendPacket(request, 16);
        std::uint8_t reply[5];
        ReceiveHeader(5, reply);
        if (!IsAck(reply, 5, gc_MODE))
            ThrowResponseError("Mode request failed", reply);
    } catch (const CCommsException& e) {
        e.RaisePrefixed("Error configuring Gateway for CAN ");
    }
    m_gw_state = GWS_HANDLE_CONFIGURED;
    m_requestId = requestId;
    m_responseId = responseId;
}

void CGatewayToCANCommsProtocol::EnterCanMode(unsigned options)
{
    if (m_gw_state == GWS_NO_HANDLE)
        return;
    const bool rebase = m_rebaseDeviceType != 0
                        && !(m_requestId == kRebaseRequestId && m_responseId == kRebaseResponseId);
    if (!rebase) {
        SendModeRequest(m_requestId, m_responseId);
        if ((options & 4u) && !IsDevicePresent())
            throw CCommsException(0, 5, "Device not present on CAN bus, or not responding");
        return;
    }
    std::vector<int> usable;
    for (int i = 0; i < static_cast<int>(m_locations.size()); ++i) {
        const CDeviceLocation& l = m_locations[static_cast<std::size_t>(i)];
        if (l.requestId != 0 && l.responseId != 0 && l.serialNumber != 0)
            usable.push_back(i);
    }
    for (std::size_t n = 0; n < usable.size(); ++n) {
        const int index = usable[n];
        const CDeviceLocation& l = m_locations[static_cast<std::size_t>(index)];
        try {
            Connect((options & 1u) != 0);
            SendModeRequest(l.requestId, l.responseId);
            if (Rebase(kRebaseRequestId, kRebaseResponseId, l.serialNumber)) {
                m_currentLocation = index;
                return;
            }
            CloseQuietly();
        } catch (const CCommsException& e) {
            const bool noReply = dynamic_cast<const CGatewayCommsException*>(&e) && e.Kind() == 2 && e.Code() == 12;
            if (n + 1 == usable.size() || !noReply)
                throw;
            CloseQuietly();
        }
    }
}

bool CGatewayToCANCommsProtocol::IsDevicePresent()
{
    try {
        std::uint8_t request[12] = {};
        request[0] = 12;
        request[1] = static_cast<std::uint8_t>((m_phy << 5) | gc_READ);
        request[2] = GetHandle();
        request[3] = NextSequence();
        request[9] = 2;
        request[10] = 0;
        SendPacket(request, 12);
    } catch (const CCommsException&) {
        return false;
    }
    try {
        std::uint8_t reply[5];
        std::uint8_t full[7] = {};
        bool present = false;
        {
            // An answer within 200 ms, whatever the driver's own limit: the
            // override adds to it.
            auto* driver = dynamic_cast<CGatewayDriverBase*>(GetDriver());
            const int own = driver ? driver->GetBaseTimeout() : 0;
            CGatewayDriverTimeoutOverride quick(GetDriver(), kPresenceAnswerMs - own);
            try {
                ReceiveHeader(7, reply, full);
            } catch (...) {
                GetDriver()->ClearTimeouts();
                throw;
            }
            GetDriver()->ClearTimeouts();
            present = IsAck(reply, 7, gc_READ);
        }
        if (present)
            ReceiveData((full[5] << 8) | full[6], true, nullptr, false);
        return present;
    } catch (const CCommsException&) {
        return false;
    }
}

// A gateway that did not answer the rebase may not answer the close either;
// the next location starts from a fresh handle all the same.
void CGatewayToCANCommsProtocol::CloseQuietly()
{
    try {
        GWCloseHandle();
    } catch (const CCommsException&) {
    }
}

void CGatewayToCANCommsProtocol::RecoverStream()
{
    GWResetIfDriverClosed();
    if (GetDriver()->IsOpen() && !IsInSync()) {
        try {
            GWFlushDriver();
        } catch (...) {
        }
    }
}

bool CGatewayToCANCommsProtocol::Rebase(std::int16_t newRequestId, std::int16_t newResponseId,
                                        std::uint16_t serialNumber)
{
    if (m_rebaseDeviceType == 0 || serialNumber == 0 || newRequestId == 0 || newResponseId == 0)
        return false;
    if (!(m_proto_traits & GW_TRAIT_CAN_REBASE))
        throw CGatewayCommsException(2, 1, "Rebasing not supported by this connection");
    try {
        std::uint8_t request[10];
        request[0] = 10;
        request[1] = static_cast<std::uint8_t>((m_phy << 5) | gc_REBASE);
        request[2] = GetHandle();
        request[3] = NextSequence();
        request[4] = m_commsVersion;
        request[5] = m_rebaseDeviceType;
        request[6] = static_cast<std::uint8_t>(serialNumber >> 8);
        request[7] = static_cast<std::uint8_t>(serialNumber);
        request[8] = static_cast<std::uint8_t>(newRequestId / 16);
        request[9] = static_cast<std::uint8_t>(newResponseId / 16);
        SendPacket(request, 10);
        std::uint8_t reply[5];
        ReceiveHeader(5, reply);
        if ((reply[1] & 0x0F) != gc_REBASE)
            ThrowResponseError("Unexpected response", reply);
        if (reply[4] != gcs_ACK)
            ThrowResponseError("Rebase operation failed", reply);
        if (!IsDevicePresent())
            throw CCommsException(0, 5, "Device not at new CAN address after rebase, or not responding");
    } catch (const CCommsException& e) {
        RecoverStream();
        e.RaisePrefixed("Error Rebasing device ");
    }
    m_requestId = newRequestId;
    m_responseId = newResponseId;
    return true;
}

void CGatewayToCANCommsProtocol::SendCanResponseRequest(bool set, const std::uint8_t* data, int length)
{
    if (!EnsureHandle())
        return;
    try {
        std::uint8_t request[17] = {};
        request[0] = 17;
        request[1] = static_cast<std::uint8_t>((m_phy << 5) | gc_CAN_RESPONSE);
        request[2] = GetHandle();
        request[3] = NextSequence();
        PutLong(request + 4, set ? 0x40000000u : 0u);
        const int n = set && data ? std::clamp(length, 0, 8) : 0;
        request[8] = static_cast<std::uint8_t>(n);
        if (n > 0)
            std::memcpy(request + 9, data, static_cast<std::size_t>(n));
        SendPacket(request, 17);
        std::uint8_t reply[5];
        ReceiveHeader(5, reply);
        if (!IsAck(reply, 5, gc_CAN_RESPONSE))
            ThrowResponseError(set ? "CAN response set failed" : "CAN response clear failed", reply);
    } catch (const CCommsException& e) {
        e.RaisePrefixed(set ? "Error setting CAN remote request " : "Error clearing CAN remote request ");
    }
}

void CGatewayToCANCommsProtocol::SetCanRemoteRequest(const std::uint8_t* data, int length)
{
    SendCanResponseRequest(true, data, length);
}

void CGatewayToCANCommsProtocol::ClearCanRemoteRequest()
{
    SendCanResponseRequest(false, nullptr, 0);
}
