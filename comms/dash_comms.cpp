/*
 * Opens a transport for the current connection and adapts the base class's memory transfers to the
 * area they touch. Construction fixes the device definition first, then makes or takes over the
 * transport, and only then reads the identity, since each step relies on the one before.
 * Interactive connecting repeats attempts behind a wait window until one succeeds, the user
 * cancels or a failure is final. Transfers set up scoped guards around the base call, so a changed
 * checksum or timeout setting lasts for that one call, even when it raises.
 */
#include "comms/dash_comms.h"

#include "comms/comms_messages.h"
#include "comms/connection_manager.h"
#include "comms/form_no_comms_connection.h"
#include "comms/gateway_comms_protocol.h"
#include "comms/gateway_to_local_comms_protocol.h"
#include "foundation/nonblocking_modal_dlg_mgr.h"
#include "foundation/string_utils.h"
#include "platform/ansi_text.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kSlowAreaTimeoutMs = 5000;
constexpr int kNoDataCrcAreas[] = {16, 13};
// The largest block whose frame (block + 262 bytes) fits the protocol's
// 16-bit frame size, and the most requests its 8-bit count can hold.
constexpr std::uint32_t kLargestIpBlock = 0xFFFF - 262;
constexpr std::uint32_t kMostOutstanding = 255;

bool OmitsDataCrc(int area)
{
    return std::find(std::begin(kNoDataCrcAreas), std::end(kNoDataCrcAreas), area) != std::end(kNoDataCrcAreas);
}

// Data checksums off for one call, on again on every way out.
class DataCrcOff {
public:
    // The gateway is kept only when the area is in the list, so for other areas, or with no
    // gateway, both the constructor and the destructor do nothing.
    DataCrcOff(CGatewayCommsProtocol* gateway, int area) : m_gateway(OmitsDataCrc(area) ? gateway : nullptr)
    {
        if (m_gateway)
            m_gateway->SetDataCrcRequired(false);
    }
    ~DataCrcOff()
    {
        if (m_gateway)
            m_gateway->SetDataCrcRequired(true);
    }
    DataCrcOff(const DataCrcOff&) = delete;
    DataCrcOff& operator=(const DataCrcOff&) = delete;

private:
    CGatewayCommsProtocol* m_gateway;
};

// Null unless the transport is a gateway and the area is 26, so callers can build their timeout
// override unconditionally and leave the choice to this function.
IGatewayDriver* SlowAreaDriver(CGatewayCommsProtocol* gateway, int area)
{
    return gateway && area == 26 ? gateway->GetDriver() : nullptr;
}

// Gateway failures that no retry can mend.
bool EndsUsbOrCanLoop(const CGatewayCommsException& e)
{
    if (e.Kind() == 2)
        return e.Code() == 2 || e.Code() == 3;
    // The top bit is masked off before comparing, so codes 1 and 0x80000001 both count as final.
    return e.Kind() == 6 && (static_cast<unsigned>(e.Code()) & 0x7FFFFFFFu) == 1;
}

void WaitBetweenAttempts()
{
    // The local event loop keeps the window painting and its Cancel button working during the 250
    // ms pause; a plain sleep would freeze both.
    QApplication::processEvents();
    QEventLoop wait;
    QTimer::singleShot(250, &wait, &QEventLoop::quit);
    wait.exec();
}

// An attempt returns a transport, or null with a message to ask for another try; an exception it
// lets out ends the loop at once. Cancelling, or a failed first attempt in quiet mode, raises the
// final message instead, so the result is never null.
template <typename Attempt>
std::unique_ptr<CTransportComms> ConnectLoop(Attempt attempt, const char* finalMessage)
{
    std::string message;
    // The first attempt runs before any window exists, so a connection that succeeds at once shows
    // none. Its message is the one the window displays; those of later attempts are dropped.
    std::unique_ptr<CTransportComms> transport = attempt(message);
    if (!transport && !IsCommsQuiet()) {
        // Under a modal window the wait window is its child: a window of its
        // own would take no input there, and its Cancel could not be pressed.
        auto window = std::make_unique<TFormNoCommsConnection>(
            QApplication::activeModalWidget(), QStringLiteral("Opening connection"), QStringLiteral("Attempting to connect to the device"),
            AnsiToUnicode(message));
        // Taken before the window is moved into the manager, because the loop still has to ask it
        // about Cancel.
        TFormNoCommsConnection* shown = window.get();
        CNonBlockingModalDlgMgr manager(std::move(window));
        while (!transport && !shown->CancelRequested()) {
            std::string later;
            transport = attempt(later);
            if (!transport)
                WaitBetweenAttempts();
        }
    }
    if (!transport)
        throw CCommsException(0, 1, finalMessage);
    return transport;
}

} // namespace

CDashComms::CDashComms(std::uint8_t flags, const DeviceFamilyInfo* definition,
                       const std::set<eHALT_REASON>& toleratedHaltReasons)
    : CDeviceComms("KVR", toleratedHaltReasons)
{
    // Must come before CreateTransport, which reads the definition when it tunes an IP connection.
    Setup(definition);
    CreateTransport((flags & kDashCommsInteractive) != 0, (flags & kDashCommsShortReplies) != 0);
    if (flags & kDashCommsRememberIdentity)
        RememberIdentity();
}

CDashComms::CDashComms(std::unique_ptr<CTransportComms> transport, std::uint8_t flags,
                       const DeviceFamilyInfo* definition, const std::set<eHALT_REASON>& toleratedHaltReasons)
    : CDeviceComms("KVR", toleratedHaltReasons)
{
    Setup(definition);
    // Done while the pointer still holds the transport; after the move below it is empty.
    // Transports of other kinds are left as they are.
    if (auto* gateway = dynamic_cast<CGatewayCommsProtocol*>(transport.get()))
        gateway->SetFlags(GW_TRAIT_KEEP_HANDLE);
    SetTransport(std::move(transport));
    if (flags & kDashCommsRememberIdentity)
        RememberIdentity();
}

CDashComms::~CDashComms()
{
    SetTransport(nullptr);
}

void CDashComms::Setup(const DeviceFamilyInfo* definition)
{
    // A null definition selects the one in use, so the pointer is set from here on. It is not
    // owned and must outlive this object.
    m_definition = definition ? definition : &GetDeviceDefinition();
    m_stayInLoaderText = m_definition->StayToken;
    m_serialNumberBase = m_definition->SerialNumberBase;
}

void CDashComms::RememberIdentity()
{
    // The three reads count as an internal operation. The mark is cleared on failure too, before
    // the exception goes on to the caller, or it would stay set for later work.
    SetInternalOperation(true);
    try {
        m_rememberedConfigVersion = GetConfigVersion();
        m_rememberedSerialNumber = GetSerialNumber();
        m_rememberedDeviceId = GetDeviceId();
    } catch (...) {
        SetInternalOperation(false);
        throw;
    }
    SetInternalOperation(false);
}

void CDashComms::CreateTransport(bool interactive, bool allowShortReplies)
{
    // Quiet mode overrides the caller's wish for a wait window, leaving a single attempt whose own
    // exception reaches the caller.
    if (IsCommsQuiet())
        interactive = false;
    const CDeviceConnectionInfo* connection = GetDeviceConnectionMgr().GetCurrentConnection();
    if (connection && connection->GetType() == CONNECTION_TYPE_CAN) {
        const CCommsFactorySettings settings = BuildConnectionFactorySettings(*connection, allowShortReplies);
        // The old transport is dropped before the new one is opened, so the two never compete for
        // the device. The settings are built beforehand; once this line has run, a failed
        // connection leaves no transport.
        SetTransport(nullptr);
        SetTransport(interactive ? ConnectUsbOrCan(settings) : CreateTransportComms(&settings));
        return;
    }
    // With no current connection the cast gives null as well, and control falls through to the
    // exception at the end.
    const auto* ip = dynamic_cast<const CIPDeviceConnectionInfo*>(connection);
    if (ip && ip->GetType() == CONNECTION_TYPE_IP) {
        CCommsFactorySettings settings = BuildConnectionFactorySettings(*ip, allowShortReplies);
        ApplyIpGatewayTuning(std::to_string(ip->GetSerialNumber()), settings);
        SetTransport(nullptr);
        SetTransport(interactive ? ConnectIp(&settings) : CreateIpTransport(&settings));
        return;
    }
    throw CCommsException(0, 1, "No connection type has been specified.");
}

std::unique_ptr<CTransportComms> CDashComms::ConnectUsbOrCan(const CCommsFactorySettings& settings)
{
    return ConnectLoop(
        [&settings](std::string& message) -> std::unique_ptr<CTransportComms> {
            try {
                return CreateTransportComms(&settings);
            } catch (const CGatewayCommsException& e) {
                // Final failures leave the loop with their own text; the rest, like other comms
                // failures, become a message and another attempt.
                if (EndsUsbOrCanLoop(e))
                    throw;
                message = e.Text();
            } catch (const CCommsException& e) {
                message = e.Text();
            }
            return nullptr;
        },
        "Failed to get a USB or CAN connection to the device.");
}

// Null settings give a null result without any attempt. Unlike the USB and CAN path, no comms
// failure is singled out as final: each leads to another attempt.
std::unique_ptr<CTransportComms> CDashComms::ConnectIp(const CCommsFactorySettings* settings)
{
    if (!settings)
        return nullptr;
    return ConnectLoop(
        [settings](std::string& message) -> std::unique_ptr<CTransportComms> {
            try {
                return CreateIpTransport(settings);
            } catch (const CCommsException& e) {
                message = e.Text();
            }
            return nullptr;
        },
        "Could not get an IP connection to the device.");
}

void CDashComms::ApplyIpGatewayTuning(const std::string& serialNumber, CCommsFactorySettings& settings)
{
    if (!m_definition)
        return;
    CEthernetDevice device;
    // The top byte of the type code selects the kind of device, so 0x12000000 is looked up as
    // 0x12. When nothing is resolved, the settings keep their starting values.
    if (!GetIpDeviceDiscoveryManager().ResolveDevices(static_cast<int>(m_definition->DeviceTypeCode >> 24),
                                                      serialNumber, device))
        return;
    const CEthernetDevice* found = &device;
    std::uint32_t value = 0;
    // A missing or zero value keeps the default. The bound is applied before the narrowing cast:
    // 300 becomes 255, where the bare cast would wrap it to 44.
    if (found->GetGatewayOverlap(value) && value != 0)
        settings.ipMaxOutstanding = static_cast<std::uint8_t>(std::min(value, kMostOutstanding));
    // A published 70000 is cut to 65273, which with the 262 bytes of framing makes exactly 65535.
    if (found->GetGatewaySetSize(value) && value != 0)
        settings.ipMaxWriteBlock = static_cast<std::int32_t>(std::min(value, kLargestIpBlock));
    if (found->GetGatewayExamineSize(value) && value != 0)
        settings.ipMaxReadBlock = static_cast<std::int32_t>(std::min(value, kLargestIpBlock));
}

int CDashComms::Write(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                      ProgressCallback callback, void* context)
{
    auto* gateway = dynamic_cast<CGatewayCommsProtocol*>(GetTransport());
    // The longer timeout is held until the base call has returned, and applies only to area 26
    // over a gateway.
    CGatewayDriverTimeoutOverride slow(SlowAreaDriver(gateway, area), kSlowAreaTimeoutMs);
    return CDeviceComms::Write(buffer, length, area, offset, callback, context);
}

int CDashComms::WriteSwapped(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                             ProgressCallback callback, void* context)
{
    auto* gateway = dynamic_cast<CGatewayCommsProtocol*>(GetTransport());
    CGatewayDriverTimeoutOverride slow(SlowAreaDriver(gateway, area), kSlowAreaTimeoutMs);
    return CDeviceComms::WriteSwapped(buffer, length, area, offset, callback, context);
}

int CDashComms::Read(std::uint8_t* buffer, int length, int area, std::uint32_t offset, ProgressCallback callback,
                     void* context)
{
    auto* gateway = dynamic_cast<CGatewayCommsProtocol*>(GetTransport());
    // Both guards are named locals so that they live through the whole read; as unnamed
    // temporaries they would be undone before it started.
    DataCrcOff crc(gateway, area);
    CGatewayDriverTimeoutOverride slow(SlowAreaDriver(gateway, area), kSlowAreaTimeoutMs);
    return CDeviceComms::Read(buffer, length, area, offset, callback, context);
}

int CDashComms::ReadSwapped(std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                            ProgressCallback callback, void* context)
{
    auto* gateway = dynamic_cast<CGatewayCommsProtocol*>(GetTransport());
    DataCrcOff crc(gateway, area);
    CGatewayDriverTimeoutOverride slow(SlowAreaDriver(gateway, area), kSlowAreaTimeoutMs);
    return CDeviceComms::ReadSwapped(buffer, length, area, offset, callback, context);
}

int CDashComms::Verify(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                       ProgressCallback callback, void* context)
{
    // A verify is treated like a read as regards data checksums, but keeps the normal driver
    // timeout.
    DataCrcOff crc(dynamic_cast<CGatewayCommsProtocol*>(GetTransport()), area);
    return CDeviceComms::Verify(buffer, length, area, offset, callback, context);
}

int CDashComms::VerifySwapped(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                              ProgressCallback callback, void* context)
{
    DataCrcOff crc(dynamic_cast<CGatewayCommsProtocol*>(GetTransport()), area);
    return CDeviceComms::VerifySwapped(buffer, length, area, offset, callback, context);
}

int CDashComms::EraseFlash(int area, std::uint32_t offset, int length)
{
    // Areas 16 and 0 are split into blocks unless the transport is a CGatewayToLocalCommsProtocol;
    // everything else goes to the base as one request.
    const bool blocks = (area == 16 || area == 0) && !dynamic_cast<CGatewayToLocalCommsProtocol*>(GetTransport());
    if (!blocks)
        return CDeviceComms::EraseFlash(area, offset, length);
    const int block = static_cast<int>(m_definition ? m_definition->EraseBlock : 0);
    // Without a usable block size nothing is erased and 0 is returned, which also keeps the
    // divisions below from dividing by zero.
    if (block <= 0)
        return 0;
    // Rounds up to whole blocks: with 4096-byte blocks, 10000 bytes take 3, so the erase reaches
    // past the requested length. A length of 0 erases one block.
    int count = length > 0 ? length / block : 1;
    if (length % block != 0)
        ++count;
    int erased = 0;
    for (int i = 0; i < count; ++i)
        erased += CDeviceComms::EraseFlash(area, offset + static_cast<std::uint32_t>(i * block), block);
    return erased;
}

bool CDashComms::IsExpectedDeviceType()
{
    // Only the top byte of the identifier is compared, so the definition's code must have its
    // lower 24 bits clear to match.
    return m_definition && (GetDeviceId() & 0xFF000000u) == m_definition->DeviceTypeCode;
}

bool CDashComms::GetFirmwareVersionText(std::string* version)
{
    if (!version || !m_definition)
        return false;
    std::string text = GetCopyrightText();
    // The cast keeps characters above 127 from counting as blank where char is signed.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
    // The search is made in lower case, so the definition's prefix has to be lower case and the
    // version comes out in lower case too.
    text = LowerCaseString(text);
    const std::string prefix = m_definition->VersionPrefix;
    const auto at = text.find(prefix);
    if (at == std::string::npos)
        return false;
    const std::size_t start = at + prefix.size();
    if (start >= text.size())
        return false;
    // A space must follow the version. Trailing blanks are already gone, so a version that ends
    // the text is not accepted.
    const auto end = text.find(' ', start);
    if (end == std::string::npos)
        return false;
    *version = TrimString(text.substr(start, end - start));
    return true;
}
