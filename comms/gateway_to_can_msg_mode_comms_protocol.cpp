#include "comms/gateway_to_can_msg_mode_comms_protocol.h"

#include "comms/commsexception.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint8_t gc_MODE = 6;
constexpr std::uint8_t gc_READ_MESSAGES = 9;
constexpr int kMessageBytes = 17;
constexpr int kMostMessages = 255;

void PutLong(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

std::uint32_t GetLong(const std::uint8_t* at)
{
    return (std::uint32_t(at[0]) << 24) | (std::uint32_t(at[1]) << 16) | (std::uint32_t(at[2]) << 8) | at[3];
}

} // namespace

CGatewayToCANMsgModeCommsProtocol::CGatewayToCANMsgModeCommsProtocol(IGatewayDriver* driver, bool extended,
                                                                     std::uint32_t identifier, std::uint32_t mask,
                                                                     std::uint8_t canBus, int canMode)
    : CCANGatewayCommsProtocol(1, canBus, driver, 0, canMode)
    , m_identifierWord(extended ? (identifier | 0x80000000u) : ((identifier << 18) | 0x40000000u))
    , m_maskWord(extended ? mask : (mask << 18))
{
    // A batch of the most messages, with its CRC, fits the receive buffer.
    SetMaxReadBlockSize(std::max(GetMaxReadBlockSize(), kMostMessages * kMessageBytes));
}

std::string CGatewayToCANMsgModeCommsProtocol::GetDescription()
{
    char text[64];
    std::snprintf(text, sizeof text, "message mode (0x%08X, 0x%08X, %i) via ", m_identifierWord, m_maskWord,
                  static_cast<int>(m_phy_interface));
    return text + CGatewayCommsProtocol::GetDescription();
}

bool CGatewayToCANMsgModeCommsProtocol::OpenHandle(unsigned bitsToSet, unsigned bitsToClear)
{
    const unsigned options = bitsToSet & ~bitsToClear;
    Connect((options & 1u) != 0);
    if (options & 2u)
        RequireVersion(3, 0);
    ConfigureHandle();
    return true;
}

void CGatewayToCANMsgModeCommsProtocol::ConfigureHandle()
{
    if (m_gw_state == GWS_NO_HANDLE)
        return;
    try {
        std::uint8_t request[16] = {};
        request[0] = 16;
        request[1] = static_cast<std::uint8_t>((m_phy << 5) | gc_MODE);
        request[2] = GetHandle();
        request[3] = NextSequence();
        PutLong(request + 4, m_identifierWord);
        PutLong(request + 8, m_maskWord);
        request[12] = 2;
        request[15] = static_cast<std::uint8_t>(GetCanMode());
        SendPacket(request, 16);
        std::uint8_t reply[5];
        ReceiveHeader(5, reply);
        if (!IsAck(reply, 5, gc_MODE))
            ThrowResponseError("Mode request failed", reply);
    } catch (const CCommsException& e) {
        e.RaisePrefixed("Error configuring Gateway for CAN MSG mode ");
    }
    m_gw_state = GWS_HANDLE_CONFIGURED;
}

void CGatewayToCANMsgModeCommsProtocol::ReadCanMessages(int maximum, can_msg_p* messages, int* count)
{
    if (count)
        *count = 0;
    maximum = std::min(maximum, kMostMessages);
    if (maximum <= 0 || !messages || !EnsureHandle())
        return;
    try {
        const int wanted = maximum * kMessageBytes;
        std::uint8_t request[6];
        request[0] = 6;
        request[1] = static_cast<std::uint8_t>((m_phy << 5) | gc_READ_MESSAGES);
        request[2] = GetHandle();
        request[3] = NextSequence();
        request[4] = static_cast<std::uint8_t>(wanted >> 8);
        request[5] = static_cast<std::uint8_t>(wanted);
        SendPacket(request, 6);
        std::uint8_t reply[5];
        std::uint8_t full[7] = {};
        ReceiveHeader(7, reply, full);
        if ((reply[1] & 0x0F) != gc_READ_MESSAGES)
            ThrowResponseError("Unexpected response", reply);
        if (reply[0] != 7 || reply[4] != gcs_ACK)
            ThrowResponseError("Read operation failed", reply);
        // The CRC covers every byte the gateway announced, so all of them
        // are read; only the first maximum messages are kept.
        const int announced = (full[5] << 8) | full[6];
        if (announced % kMessageBytes != 0) {
            MarkOutOfSync();
            throw CGatewayCommsException(2, 16, "Timeout reading from device");
        }
        if (announced == 0)
            return;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(announced));
        ReceiveData(announced, true, bytes.data(), false);
        const int kept = std::min(announced / kMessageBytes, maximum);
        for (int i = 0; i < kept; ++i) {
            const std::uint8_t* at = bytes.data() + i * kMessageBytes;
            can_msg_p& m = messages[i];
            m.id = GetLong(at);
            m.length = at[4];
            std::memcpy(m.data, at + 5, 8);
            m.trailer = GetLong(at + 13);
        }
        if (count)
            *count = kept;
    } catch (const CCommsException& e) {
        GWResetIfDriverClosed();
        if (GetDriver()->IsOpen() && !IsInSync()) {
            try {
                GWFlushDriver();
            } catch (...) {
            }
        }
        e.RaisePrefixed("Error reading from device. ");
    }
}
