/*
 * Turns a connection record into the settings from which a transport is made, and supplies the
 * texts shown for it. The record's class decides the path: an IP record yields discovery settings
 * keyed by its serial number, any other record a pair of CAN identifiers looked up from its slot.
 * Nothing here opens a connection.
 */
#include "comms/connection_records.h"

#include "comms/can_comms.h"
#include "foundation/string_utils.h"

std::string GetConnectionTypeName(int type)
{
    switch (type) {
    case CONNECTION_TYPE_CAN: return "CAN (via Quarn QCB)";
    case CONNECTION_TYPE_USB: return "USB or Secondary CAN";
    case CONNECTION_TYPE_SERIAL: return "Serial";
    case CONNECTION_TYPE_IP: return "IP (Ethernet)";
    default: return "<UNKNOWN>";
    }
}

CDeviceConnectionInfo::CDeviceConnectionInfo(eCONNECTION_TYPES type, std::string name)
    : m_type(type)
    , m_name(std::move(name))
{
}

// The base is built first, so both the type and the fallback name are worked out from the flag
// here; an empty but non-null name is kept as it is.
CCANDeviceConnectionInfo::CCANDeviceConnectionInfo(bool defaultCan, const std::string* name)
    : CDeviceConnectionInfo(defaultCan ? CONNECTION_TYPE_CAN : CONNECTION_TYPE_USB,
                            name ? *name : GetConnectionTypeName(defaultCan ? CONNECTION_TYPE_CAN : CONNECTION_TYPE_USB))
{
}

std::unique_ptr<CDeviceConnectionInfo> CCANDeviceConnectionInfo::Clone() const
{
    return std::make_unique<CCANDeviceConnectionInfo>(*this);
}

std::string CCANDeviceConnectionInfo::GetDescription() const
{
    const int slot = GetCanSlot();
    if (slot < 0 || slot > 14)
        return "Unknown CAN device";
    return FormatString("USB/CAN 0x%03X,0x%03X", GetCanSlotRequestId(slot), GetCanSlotResponseId(slot));
}

CIPDeviceConnectionInfo::CIPDeviceConnectionInfo(const std::string* name)
    : CDeviceConnectionInfo(CONNECTION_TYPE_IP, name ? *name : GetConnectionTypeName(CONNECTION_TYPE_IP))
{
}

std::unique_ptr<CDeviceConnectionInfo> CIPDeviceConnectionInfo::Clone() const
{
    return std::make_unique<CIPDeviceConnectionInfo>(*this);
}

std::string CIPDeviceConnectionInfo::GetDescription() const
{
    return FormatString("IP to Device %u", static_cast<unsigned>(m_serialNumber));
}

// The service type is appended, so a second call on the same settings would list it twice. The key
// is plain decimal without padding: serial 42 gives "42".
void BuildDeviceServiceTypes(const CIPDeviceConnectionInfo& record, bool, CIPDiscoverySettings& settings)
{
    settings.ServiceTypes.push_back("_quarn-0E._udp");
    settings.DirectOnly = true;
    settings.SearchMode = 1;
    settings.Key = std::to_string(static_cast<unsigned>(record.GetSerialNumber()));
}

CCommsFactorySettings BuildConnectionFactorySettings(const CDeviceConnectionInfo& record, bool allowShortReplies)
{
    CCommsFactorySettings settings;
    settings.tryUsb = true;
    settings.tryCan = true;
    settings.allowShortReplies = allowShortReplies;
    // IP records return early and so carry no CAN location. The three limits are starting values
    // that CDashComms::ApplyIpGatewayTuning may replace.
    if (const auto* ip = dynamic_cast<const CIPDeviceConnectionInfo*>(&record)) {
        BuildDeviceServiceTypes(*ip, false, settings.ipSettings);
        settings.ipMaxOutstanding = 32;
        settings.ipMaxWriteBlock = 1024;
        settings.ipMaxReadBlock = 1024;
        return settings;
    }
    const auto* can = dynamic_cast<const CCANDeviceConnectionInfo*>(&record);
    // A record of neither class falls back to slot 7, the one a default CAN record reports.
    const int slot = can ? can->GetCanSlot() : 7;
    settings.usbTimeoutMs = 1000;
    CDeviceLocation location;
    location.requestId = static_cast<std::int16_t>(GetCanSlotRequestId(slot));
    location.responseId = static_cast<std::int16_t>(GetCanSlotResponseId(slot));
    settings.locations.push_back(location);
    return settings;
}
