/*
 * Talks to a gateway through the driver it holds, in frames of a preamble, a header with a CRC and
 * optional data with a CRC of its own. SendPacket builds a frame; ReceiveHeader finds and checks
 * the reply's header, and ReceiveData takes the data that follows, so they must run in that order
 * on the shared receive buffer. The session goes from no handle through Connect to a handle and
 * through ConfigureHandle to a configured one, as m_gw_state records. ThrowResponseError turns a
 * refusing status into an exception.
 */
#include "comms/gateway_comms_protocol.h"

#include "comms/commsexception.h"
#include "foundation/crc.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr std::uint8_t kPreamble[3] = {0x80, 0x81, 0x86};
// Largest frame overhead: preamble, a header of up to 255 bytes, two CRCs.
constexpr int kFrameOverhead = 262;
// Block sizes keep every frame size inside 16 bits.
constexpr int kLargestBlock = 0xFFFF - kFrameOverhead;

// At the upper limit 65273 + 262 gives 65535, so the casts to a 16-bit frame size lose nothing.
// Zero and negative sizes become 1.
int ClampBlockSize(int size)
{
    return std::clamp(size, 1, kLargestBlock);
}

void PutCrc(std::uint8_t* at, std::uint16_t crc)
{
    at[0] = static_cast<std::uint8_t>(crc >> 8);
    at[1] = static_cast<std::uint8_t>(crc);
}

std::uint16_t GetWord(const std::uint8_t* at)
{
    return static_cast<std::uint16_t>((at[0] << 8) | at[1]);
}

// Copies the even part, exchanging the bytes of each 16-bit word.
void CopySwapped(std::uint8_t* to, const std::uint8_t* from, int count)
{
    // An odd last byte is neither copied nor cleared: with count 5, bytes 0 to 3 are written.
    for (int i = 0; i + 1 < count; i += 2) {
        to[i] = from[i + 1];
        to[i + 1] = from[i];
    }
}

} // namespace

// The PHY is cut to three bits because it is sent in the top three bits of the header's second
// byte.
CGatewayCommsProtocol::CGatewayCommsProtocol(int phy, std::uint8_t phyInterface, IGatewayDriver* driver,
                                             std::uint16_t traits, int maxSendsPerBlock)
    : m_phy(phy & 7)
    , m_phy_interface(phyInterface)
    , m_proto_traits(traits)
    , m_maxSendsPerBlock(maxSendsPerBlock)
    , m_driver(driver)
{
    // These calls also create the receive buffer: 1024 + 262 gives frames of 1286 bytes in both
    // directions.
    CGatewayCommsProtocol::SetMaxWriteBlockSize(1024);
    CGatewayCommsProtocol::SetMaxReadBlockSize(1024);
}

CGatewayCommsProtocol::~CGatewayCommsProtocol()
{
    // Two try blocks, so that a failed close request still lets the driver close, and no exception
    // leaves the destructor.
    try {
        GWCloseHandle();
    } catch (...) {
    }
    try {
        if (m_driver)
            m_driver->Close();
    } catch (...) {
    }
}

std::string CGatewayCommsProtocol::GetDescription()
{
    return m_driver ? m_driver->GetDescription() : std::string("(No Driver)");
}

int CGatewayCommsProtocol::GetOverlapLimit()
{
    return m_driver ? m_driver->GetOverlapLimit() : 0;
}

void CGatewayCommsProtocol::SetMaxWriteBlockSize(int size)
{
    size = ClampBlockSize(size);
    CTransportComms::SetMaxWriteBlockSize(size);
    const auto frameSize = static_cast<std::uint16_t>(size + kFrameOverhead);
    if (frameSize == m_writeFrameSize)
        return;
    m_writeFrameSize = frameSize;
    // One send buffer serves both settings, sized for the larger: block sizes 512 and 1024 give
    // 1286 bytes. It is only dropped here; SendPacket allocates it again at the new size.
    const std::uint16_t sendSize = std::max(m_writeFrameSize, m_readFrameSize);
    if (sendSize != m_sendBufferSize) {
        m_sendBufferSize = sendSize;
        m_sendBuffer.reset();
    }
    if (m_driver)
        m_driver->SetPacketSizeHint(0, m_writeFrameSize);
}

void CGatewayCommsProtocol::SetMaxReadBlockSize(int size)
{
    size = ClampBlockSize(size);
    CTransportComms::SetMaxReadBlockSize(size);
    const auto frameSize = static_cast<std::uint16_t>(size + kFrameOverhead);
    if (frameSize == m_readFrameSize)
        return;
    m_readFrameSize = frameSize;
    const std::uint16_t sendSize = std::max(m_writeFrameSize, m_readFrameSize);
    if (sendSize != m_sendBufferSize) {
        m_sendBufferSize = sendSize;
        m_sendBuffer.reset();
    }
    // The new buffer starts empty, so bytes already received are lost; the size must not change in
    // the middle of a reply.
    m_receiveBuffer = std::make_unique<std::uint8_t[]>(m_readFrameSize);
    m_incoming_buf_size = 0;
    if (m_driver)
        m_driver->SetPacketSizeHint(1, m_readFrameSize);
}

std::uint32_t CGatewayCommsProtocol::GetTraits()
{
    return m_proto_traits | (m_driver ? static_cast<std::uint32_t>(m_driver->GetCapabilities()) : 0u);
}

void CGatewayCommsProtocol::SetMaxOutstanding(int count)
{
    // The upper bound leaves one of the 256 sequence numbers free, which NextSequence relies on.
    m_maxOutstanding = static_cast<std::uint8_t>(std::clamp(count, 1, 255));
}

void CGatewayCommsProtocol::Pause(int milliseconds)
{
    if (m_pause)
        m_pause(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::uint8_t CGatewayCommsProtocol::NextSequence()
{
    return NextSequence(nullptr);
}

std::uint8_t CGatewayCommsProtocol::NextSequence(const std::map<std::uint8_t, CMemRequestBlock>* inFlight)
{
    // The window is at most 255, so a free number is always found.
    for (int tries = 0; tries < 256; ++tries) {
        // Wraps from 255 to 0. With 5 and 6 in flight and m_sequence at 4, the result is 7, so no
        // two open requests share a number.
        ++m_sequence;
        if (!inFlight || inFlight->find(m_sequence) == inFlight->end())
            break;
    }
    return m_sequence;
}

// ---------------------------------------------------------------------------
// Frames

void CGatewayCommsProtocol::SendPacket(const std::uint8_t* header, int headerLength, const std::uint8_t* data,
                                       int dataLength, bool swap)
{
    if (!m_sendBuffer)
        m_sendBuffer = std::make_unique<std::uint8_t[]>(m_sendBufferSize);
    // Must come before the frame length is worked out, as CopySwapped moves whole words: 7 bytes
    // become 6.
    if (swap)
        dataLength &= ~1;
    const bool withData = data && dataLength > 0;
    const int frameLength = 3 + headerLength + 2 + (withData ? dataLength + 2 : 0);
    if (headerLength < 1 || frameLength > m_sendBufferSize)
        throw CGatewayCommsException(16, "Frame too large for the buffer of device " + GetDescription());
    std::uint8_t* frame = m_sendBuffer.get();
    std::memcpy(frame, kPreamble, 3);
    std::memcpy(frame + 3, header, headerLength);
    PutCrc(frame + 3 + headerLength, CalcCrc16(header, headerLength, 0xFFFF));
    if (withData) {
        std::uint8_t* at = frame + 5 + headerLength;
        if (swap)
            CopySwapped(at, data, dataLength);
        else
            std::memcpy(at, data, dataLength);
        // Taken over the copied bytes, after any swap, so it covers what is on the wire;
        // ReceiveData likewise checks before it swaps.
        PutCrc(at + dataLength, CalcCrc16(at, dataLength, 0xFFFF));
    }
    m_driver->Write(frameLength, frame);
    m_driver->OnPacket(0, header[3 < headerLength ? 3 : 0], frameLength, frame);
}

// target is the total to hold, not the amount to add. This makes one driver read at most and may
// end short without an error, so callers must check m_incoming_buf_size afterwards.
void CGatewayCommsProtocol::ReadMore(int target)
{
    target = std::min<int>(target, m_readFrameSize);
    if (m_incoming_buf_size >= target)
        return;
    const int room = m_readFrameSize - m_incoming_buf_size;
    const int wanted = std::min(room, target - m_incoming_buf_size);
    int received = 0;
    m_driver->Read(wanted, m_receiveBuffer.get() + m_incoming_buf_size, received);
    // A driver never hands back more than it was asked for.
    received = std::clamp(received, 0, wanted);
    m_incoming_buf_size = static_cast<std::uint16_t>(m_incoming_buf_size + received);
}

void CGatewayCommsProtocol::DropHeld(int count)
{
    count = std::min<int>(count, m_incoming_buf_size);
    std::memmove(m_receiveBuffer.get(), m_receiveBuffer.get() + count, m_incoming_buf_size - count);
    m_incoming_buf_size = static_cast<std::uint16_t>(m_incoming_buf_size - count);
}

void CGatewayCommsProtocol::StreamError(int code, const char* message)
{
    throw CGatewayCommsException(2, code, message + m_driver->GetDescription());
}

void CGatewayCommsProtocol::ReceiveHeader(int expectedLength, std::uint8_t header[5], std::uint8_t* fullHeader)
{
    const bool wasInSync = m_inSync;
    m_inSync = false;
    // The 5 covers the preamble of 3 and the header CRC of 2; data that follows is left for
    // ReceiveData.
    const int target = expectedLength + 5;
    const int skipLimit = 10 * m_readFrameSize;
    int skipped = 0;
    bool found = false;
    while (skipped < skipLimit && !found) {
        ReadMore(target);
        if (m_incoming_buf_size == 0) {
            // Silence costs no bytes, so the stream is as well aligned as before and the old flag
            // comes back. A partial header leaves it false.
            m_inSync = wasInSync;
            StreamError(12, "Timeout reading packet header on device ");
        }
        if (m_incoming_buf_size < 10) {
            DropAllHeld();
            StreamError(13, "Timeout, read partial packet header on device ");
        }
        const std::uint8_t* held = m_receiveBuffer.get();
        // Looks for the start of a frame in noise: with 00 80 81 86 in front, one byte is dropped,
        // and the next round tops up the buffer and finds the preamble at offset 0.
        const auto* start = static_cast<const std::uint8_t*>(std::memchr(held, 0x80, m_incoming_buf_size));
        int drop = 0;
        if (!start)
            drop = m_incoming_buf_size;
        else if (start != held)
            drop = static_cast<int>(start - held);
        else if (held[1] == 0x81 && held[2] == 0x86)
            found = true;
        else
            drop = m_incoming_buf_size;
        DropHeld(drop);
        skipped += drop;
    }
    if (!found) {
        DropAllHeld();
        StreamError(11, "Unrecognised data stream on device ");
    }
    const std::uint8_t* held = m_receiveBuffer.get();
    std::memcpy(header, held + 3, 5);
    m_driver->OnPacket(1, held[6], 0, nullptr);
    // The header's first byte is its own length, which may differ from expectedLength. At most 260
    // bytes are needed, and the receive buffer has at least 263.
    const int n = held[3];
    if (m_incoming_buf_size < n + 5)
        ReadMore(n + 5);
    if (m_incoming_buf_size < n + 5) {
        DropAllHeld();
        StreamError(13, "Timeout, read partial packet header on device ");
    }
    held = m_receiveBuffer.get();
    if (CalcCrc16(held + 3, n, 0xFFFF) != GetWord(held + 3 + n)) {
        DropAllHeld();
        StreamError(14, "Checksum failed reading packet header on device ");
    }
    // Set before the checks below: those reject the content of a header that is whole and already
    // consumed, so the stream stays aligned.
    m_inSync = true;
    // Left untouched when the length differs, so the caller must clear fullHeader first and test
    // it.
    if (fullHeader && n == expectedLength)
        std::memcpy(fullHeader, held + 3, n);
    DropHeld(n + 5);
    // For a second byte of 0x72 the PHY is 3, the 0x10 bit marks a response and the command is 2.
    if (!(header[1] & 0x10))
        StreamError(7, "Unexpected request packet received from device ");
    if ((header[1] >> 5) != m_phy)
        StreamError(8, "Incorrect PHY in packet received from device ");
}

void CGatewayCommsProtocol::ReceiveData(int length, bool withCrc, std::uint8_t* destination, bool swap)
{
    const bool wasInSync = m_inSync;
    m_inSync = false;
    const int total = length + (withCrc ? 2 : 0);
    // A length the receive buffer cannot hold is not a frame of ours.
    if (length < 0 || total > m_readFrameSize) {
        DropAllHeld();
        StreamError(16, "Timeout, read partial packet data on device ");
    }
    ReadMore(total);
    if (m_incoming_buf_size == 0 && total > 0) {
        m_inSync = wasInSync;
        StreamError(15, "Timeout reading packet data on device ");
    }
    if (m_incoming_buf_size < total) {
        DropAllHeld();
        StreamError(16, "Timeout, read partial packet data on device ");
    }
    const std::uint8_t* held = m_receiveBuffer.get();
    if (withCrc && CalcCrc16(held, length, 0xFFFF) != GetWord(held + length)) {
        DropAllHeld();
        StreamError(17, "Checksum failed reading packet data on device ");
    }
    m_inSync = true;
    // With a null destination the data is still checked and removed, which keeps the next header
    // at the front.
    if (destination) {
        if (swap)
            CopySwapped(destination, held, length);
        else
            std::memcpy(destination, held, length);
    }
    DropHeld(total);
}

bool CGatewayCommsProtocol::IsAck(const std::uint8_t* header, int length, std::uint8_t command)
{
    return header[0] == length && (header[1] & 0x0F) == command && header[4] == gcs_ACK;
}

void CGatewayCommsProtocol::ThrowResponseError(const std::string& context, const std::uint8_t* header)
{
    const int status = header[4];
    const char* text = "Unknown protocol error";
    switch (status) {
    case 1: text = "No Gateway handles available"; break;
    case 2: text = "Bad packet"; break;
    case 3: text = "CRC Error in header or data"; break;
    case 4: text = "Invalid handle used"; break;
    case 32: text = "Too many overlap packets in progress"; break;
    case 33: text = "Unrecognised PHY"; break;
    case 34: text = "Unrecognised CMD for PHY or current mode"; break;
    case 35: text = "Invalid length for command"; break;
    case 36: text = "Invalid flag combination used"; break;
    case 37: text = "Invalid interface number for this gateway"; break;
    case 38: text = "Response bit set by PC"; break;
    default:
        // 128 is tested first because such a status also passes the test for 64: 200 is a remote
        // error, 70 a PHY error.
        if (status >= 128)
            text = "Remote device error";
        else if (status >= 64)
            text = "PHY error, could not execute CMD";
        break;
    }
    // The status becomes the code under kind 6; OpenWithHandleReset recognises status 1 by this
    // pair.
    throw CGatewayCommsException(6, status, context + " " + text);
}

bool CGatewayCommsProtocol::IsRetryableStatus(const std::uint8_t* header)
{
    const int status = header[4];
    // Damaged packets and PHY or remote errors count as worth another try; others, such as 4 for
    // an invalid handle, do not.
    return status == 2 || status == 3 || status >= 64;
}

// ---------------------------------------------------------------------------
// Session

void CGatewayCommsProtocol::ResetState()
{
    // Changes only this side and sends nothing, so a handle the gateway still holds is not closed
    // by it.
    m_handle = 0;
    m_gw_state = GWS_NO_HANDLE;
    m_incoming_buf_size = 0;
    m_inSync = true;
}

void CGatewayCommsProtocol::Connect(bool reset)
{
    if (m_gw_state != GWS_NO_HANDLE)
        return;
    try {
        if (!m_driver->IsOpen())
            m_driver->Open();
        ResetState();
        m_sequence = 0xAA;
        const std::uint8_t request[5] = {5, static_cast<std::uint8_t>((m_phy << 5) | gc_OPEN),
                                         reset ? GW_HEADER_HANDLE_RESET : std::uint8_t(0), m_sequence,
                                         m_phy_interface};
        // Old bytes in the driver must go before the request, or they could be read as its reply.
        m_driver->Flush();
        std::uint8_t reply[5];
        {
            CGatewayDriverTimeoutOverride longer(m_driver.get(), 2000);
            SendPacket(request, 5);
            ReceiveHeader(5, reply);
        }
        if (!IsAck(reply, 5, gc_OPEN))
            ThrowResponseError("-", reply);
        m_gw_state = GWS_HAVE_HANDLE;
        m_handle = reply[2];
    } catch (const CCommsException& e) {
        // The driver is closed so that the next Connect opens it anew; an error from closing must
        // not replace the one being reported.
        try {
            m_driver->Close();
        } catch (...) {
        }
        e.RaisePrefixed("Could not connect to Gateway ");
        throw; // not reached
    }
}

void CGatewayCommsProtocol::OpenWithHandleReset(bool automaticReset, unsigned bitsToSet, unsigned bitsToClear)
{
    bool resetTried = false;
    for (;;) {
        try {
            // Bit 0 is kept for the handle reset, so a caller's own bit 0 is masked: bitsToSet 5
            // passes 4 at first and 5 on the second round.
            OpenHandle((resetTried ? 1u : 0u) | (bitsToSet & ~1u), bitsToClear & ~1u);
            return;
        } catch (const CGatewayCommsException& e) {
            const bool noHandles = e.Kind() == 6 && (static_cast<unsigned>(e.Code()) & 0x7FFFFFFFu) == 1;
            if (!noHandles || resetTried)
                throw;
            if (!automaticReset) {
                PromptRequest question;
                question.Text = AnsiToUnicode(
                    "There are no more communications handles available on the Gateway.\n\n"
                    "Do you want to reset all communications handles on the Gateway and try again?\n\n"
                    "WARNING: Resetting all handles will break any existing connections to the device in "
                    "other applications.");
                question.Caption = AnsiToUnicode("No Handles Available");
                question.Flags = MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2;
                if (GetPromptSeam().Ask(question) != IDYES)
                    throw;
            }
            resetTried = true;
        }
    }
}

bool CGatewayCommsProtocol::EnsureHandle()
{
    if (m_gw_state == GWS_NO_HANDLE)
        Connect(false);
    if (m_gw_state != GWS_HANDLE_CONFIGURED)
        ConfigureHandle();
    return m_gw_state == GWS_HANDLE_CONFIGURED;
}

void CGatewayCommsProtocol::GWCloseHandle()
{
    if (m_gw_state == GWS_NO_HANDLE)
        return;
    try {
        const std::uint8_t request[4] = {4, static_cast<std::uint8_t>((m_phy << 5) | gc_CLOSE), m_handle,
                                         NextSequence()};
        SendPacket(request, 4);
        std::uint8_t reply[5];
        // The reply is read to take it out of the stream; its status is not looked at.
        ReceiveHeader(5, reply);
    } catch (...) {
        // The handle counts as gone even when closing failed, so a later call, such as the
        // destructor's, returns at once.
        ResetState();
        throw;
    }
    ResetState();
}

void CGatewayCommsProtocol::GWResetIfDriverClosed()
{
    if (!m_driver->IsOpen())
        ResetState();
}

void CGatewayCommsProtocol::OnDeviceReset()
{
    if (m_gw_state == GWS_NO_HANDLE)
        return;
    const std::uint32_t traits = GetTraits();
    // Dropping wins when both handle flags are set. The driver abort is separate and comes last,
    // since closing the handle still needs the driver.
    if (traits & GW_TRAIT_DROP_HANDLE_ON_RESET)
        ResetState();
    else if (traits & GW_TRAIT_CLOSE_HANDLE_ON_RESET)
        GWCloseHandle();
    if (traits & GW_TRAIT_ABORT_DRIVER_ON_RESET)
        m_driver->CloseNoShutDown();
}

bool CGatewayCommsProtocol::QueryVersion(std::uint8_t result[3])
{
    result[0] = result[1] = result[2] = 0;
    if (m_gw_state == GWS_NO_HANDLE)
        return false;
    try {
        const std::uint8_t request[4] = {4, static_cast<std::uint8_t>((m_phy << 5) | gc_VERSION), m_handle,
                                         NextSequence()};
        SendPacket(request, 4);
        std::uint8_t reply[5];
        std::uint8_t full[7] = {};
        ReceiveHeader(7, reply, full);
        if (!IsAck(reply, 7, gc_VERSION) || full[0] != 7)
            return false;
        // Byte 4 is the status, so result[0] holds the ACK value and the version numbers start at
        // result[1].
        std::memcpy(result, full + 4, 3);
        return true;
    } catch (const CCommsException& e) {
        e.RaisePrefixed("Could not query Gateway version ");
        throw; // not reached
    }
}

void CGatewayCommsProtocol::RequireVersion(int major, int minor)
{
    std::uint8_t version[3];
    // With no handle QueryVersion returns false, which is reported here as a gateway that needs
    // updating, so a connection must come first.
    if (!QueryVersion(version) || version[1] < major || version[2] < minor)
        throw CGatewayCommsException(2, 2, "The Gateway Device needs to be updated");
}
