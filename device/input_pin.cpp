/*
 * Holds the set-up of one input and answers for its hardware side by looking the pin up in the
 * device's hardware-type record on each call, through PinInfo and SourceInfo, so nothing from the
 * record is cached here. The calibration is the one owned object, and whatever replaces or drops
 * it goes through DestroyCalibration. Reset is the common starting point of construction, copying,
 * hiding and channel changes, so the channel has to be set before the other settings. Load and
 * Save must keep the same field order.
 */
#include "device/input_pin.h"

#include "channels/dictionary/channel_list.h"
#include "device/calibration.h"
#include "device/device_config.h"
#include "device/gexnet_visitor.h"
#include "device/hardware_types.h"
#include "device/pin_calibration_check.h"
#include "device/quarn_device.h"
#include "foundation/pointer_record.h"
#include "foundation/stream_io.h"
#include "foundation/string_utils.h"

namespace {

bool InRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

} // namespace

CInputPin::CInputPin()
{
    // A virtual call in a constructor runs this class's Reset, even while a derived pin is being
    // built.
    Reset();
}

CInputPin::CInputPin(IQuarnDevice* device, std::uint16_t index) : CDevicePinBase(device, index)
{
    Reset();
}

// The calibration pointer starts null through its member initialiser, so the Reset inside
// CopySettings finds nothing to destroy.
CInputPin::CInputPin(const CInputPin& other) : IDevicePin(), CDevicePinBase(other), IInputPin()
{
    CopySettings(other);
}

CInputPin::~CInputPin()
{
    DestroyCalibration();
}

void CInputPin::DestroyCalibration()
{
    ICalibration* calibration = m_calibration;
    // Cleared before Destroy runs, so the pin no longer points at an object that is being torn
    // down.
    m_calibration = nullptr;
    if (calibration)
        calibration->Destroy();
}

void CInputPin::CopySettings(const CInputPin& other)
{
    // Frees the old calibration, so a source without one leaves this pin without one too. It would
    // also wipe other if both were the same pin; Assign checks for that first.
    Reset();
    m_method = other.m_method;
    m_filter = other.m_filter;
    m_channel = other.m_channel;
    m_timeout = other.m_timeout;
    m_range = other.m_range;
    m_channelDefault = other.m_channelDefault;
    m_compensationChannel = other.m_compensationChannel;
    m_pullupResistance = other.m_pullupResistance;
    m_ignitionTiming = other.m_ignitionTiming;
    m_phaseReferencePin = other.m_phaseReferencePin;
    if (other.m_calibration)
        m_calibration = other.m_calibration->Clone(static_cast<IInputPin*>(this));
}

bool CInputPin::IsEqualSettings(const CInputPin& other) const
{
    if (m_method != other.m_method || m_filter != other.m_filter || m_channel != other.m_channel ||
        m_timeout != other.m_timeout || m_range != other.m_range ||
        m_channelDefault != other.m_channelDefault ||
        m_compensationChannel != other.m_compensationChannel ||
        m_pullupResistance != other.m_pullupResistance ||
        m_ignitionTiming != other.m_ignitionTiming ||
        m_phaseReferencePin != other.m_phaseReferencePin)
        return false;
    // With a calibration missing on either side, the pins are equal only if both lack one.
    if (!m_calibration || !other.m_calibration)
        return !m_calibration && !other.m_calibration;
    return m_calibration->IsEqual(other.m_calibration);
}

void CInputPin::Load(std::istream& stream, int version)
{
    LoadCommon(stream, version);
    DestroyCalibration();
    m_calibration = LoadOwnedPointer<ICalibration>(CurrentArchive);
    // These three are signed in memory but stored as unsigned 16-bit values; the casts bring them
    // back, so -1 is saved as 65535 and read as -1.
    std::uint16_t method = 0;
    std::uint16_t filter = 0;
    std::uint16_t range = 0;
    ReadStreamUShort(stream, method);
    ReadStreamUShort(stream, filter);
    ReadStreamUShort(stream, range);
    m_method = static_cast<std::int16_t>(method);
    m_filter = static_cast<std::int16_t>(filter);
    m_range = static_cast<std::int16_t>(range);
    ReadStreamShort(stream, m_channel);
    ReadStreamInt(stream, m_timeout);
    ReadStreamShort(stream, m_channelDefault);
    ReadStreamShort(stream, m_compensationChannel);
    ReadStreamDouble(stream, m_pullupResistance);
    // Older streams end before these two fields, which then keep the values the pin already had:
    // false and -1 on a fresh pin.
    if (version >= 3) {
        char ignition = 0;
        ReadStreamByte(stream, ignition);
        m_ignitionTiming = ignition != 0;
        ReadStreamShort(stream, m_phaseReferencePin);
    }
}

void CInputPin::Save(std::ostream& stream, int version)
{
    SaveCommon(stream, version);
    SavePointer<ICalibration>(CurrentArchive, m_calibration);
    WriteStreamUShort(stream, static_cast<std::uint16_t>(m_method));
    WriteStreamUShort(stream, static_cast<std::uint16_t>(m_filter));
    WriteStreamUShort(stream, static_cast<std::uint16_t>(m_range));
    WriteStreamShort(stream, m_channel);
    WriteStreamInt(stream, m_timeout);
    WriteStreamShort(stream, m_channelDefault);
    WriteStreamShort(stream, m_compensationChannel);
    WriteStreamDouble(stream, m_pullupResistance);
    if (version >= 3) {
        WriteStreamByte(stream, m_ignitionTiming ? 1 : 0);
        WriteStreamShort(stream, m_phaseReferencePin);
    }
}

IDevicePin* CInputPin::Clone(IQuarnDevice* device) const
{
    auto* pin = new CInputPin(*this);
    // The copy takes over the original's base state first, so the device is set afterwards; from
    // then on names, rates and input type follow the new device's record.
    pin->SetDevice(device);
    return pin;
}

bool CInputPin::IsEqual(const IDevicePin* other) const
{
    const auto* pin = dynamic_cast<const CInputPin*>(other);
    if (!pin)
        return false;
    if (pin == this)
        return true;
    return IsEqualCommon(*pin) && IsEqualSettings(*pin);
}

void CInputPin::Assign(const IDevicePin* other)
{
    const auto* pin = dynamic_cast<const CInputPin*>(other);
    // Copying a pin onto itself would reset the very settings about to be read.
    if (!pin || pin == this)
        return;
    CopyCommon(*pin);
    CopySettings(*pin);
}

void CInputPin::Reset()
{
    DestroyCalibration();
    m_method = 0;
    m_filter = 1;
    m_range = 0;
    m_channel = 0;
    m_timeout = 0;
    m_channelDefault = 0;
    m_compensationChannel = -1;
    m_phaseReferencePin = -1;
    m_pullupResistance = 1000.0;
    m_ignitionTiming = false;
}

const HardwarePinInfo* CInputPin::PinInfo() const
{
    const HardwareTypeInfo* info = DeviceHardware();
    // Both limits are needed: PinCount ends the pins in use, and the array bound holds even if the
    // record claims more than 57.
    if (!info || GetIndex() >= info->PinCount || GetIndex() >= kMaxHardwarePins)
        return nullptr;
    return &info->Pins[GetIndex()];
}

const HardwareSourceInfo* CInputPin::SourceInfo() const
{
    const HardwarePinInfo* pin = PinInfo();
    if (!pin || pin->Source < 0 || pin->Source >= kMaxHardwareSources)
        return nullptr;
    // DeviceHardware needs no null test here, because PinInfo returned a pin out of that same
    // record.
    return &DeviceHardware()->Sources[pin->Source];
}

std::string CInputPin::GetPinName() const
{
    const HardwarePinInfo* pin = PinInfo();
    return pin && pin->Name ? pin->Name : std::string();
}

bool CInputPin::IsConfigured() const
{
    return m_channel != 0 && m_calibration != nullptr;
}

bool CInputPin::IsValid() const
{
    // A pin lacking a channel or a calibration counts as valid, since it is not in use; only a
    // complete one is checked further.
    if (m_channel != 0 && m_calibration)
        return IsCalibrated();
    return true;
}

bool CInputPin::Accept(CBaseGexnetVisitor& visitor)
{
    IInputPin& self = *this;
    bool result = visitor.EnterInputPin(self);
    if (result && m_calibration)
        result = m_calibration->Accept(visitor);
    // Called even when EnterInputPin refused the pin, so a visitor can rely on enter and leave
    // coming in pairs. The result still carries the refusal back to the caller.
    visitor.LeaveInputPin(self);
    return result;
}

void CInputPin::SetCalibration(ICalibration* calibration)
{
    // Setting the calibration already held must do nothing, or it would be destroyed and then
    // kept. Any other object becomes the pin's own, and null just drops the old one.
    if (calibration == m_calibration)
        return;
    DestroyCalibration();
    m_calibration = calibration;
}

std::string CInputPin::GetConnectorPin() const
{
    const HardwarePinInfo* pin = PinInfo();
    return pin && pin->Connector ? pin->Connector : std::string();
}

int CInputPin::GetSourceChannel() const
{
    const HardwarePinInfo* pin = PinInfo();
    return pin ? pin->HardwareChannel : -1;
}

int CInputPin::GetInputType() const
{
    const HardwareSourceInfo* source = SourceInfo();
    // Without a record this gives 0, which is also a real group, so such a pin answers true to
    // IsAnalog.
    return source ? source->PinGroupId : 0;
}

std::string CInputPin::GetSourceName() const
{
    const HardwareSourceInfo* source = SourceInfo();
    return source && source->Name ? source->Name : std::string();
}

void CInputPin::SetChannelId(std::int16_t channelId)
{
    if (channelId == m_channel)
        return;
    // Every other setting belongs to the channel it measured.
    Reset();
    // Must follow Reset, which sets the channel to 0.
    m_channel = channelId;
}

void CInputPin::SetVisible(bool visible)
{
    // Hiding loses the channel and the calibration for good; showing the pin again does not bring
    // them back.
    if (!visible)
        Reset();
    SetIsVisible(visible);
}

// Narrower than Reset: the channel, its default, the filter and the ignition timing flag survive.
void CInputPin::ResetCalibration()
{
    m_method = 0;
    m_timeout = 0;
    m_range = 0;
    m_pullupResistance = 1000.0;
    m_compensationChannel = -1;
    m_phaseReferencePin = -1;
    DestroyCalibration();
}

bool CInputPin::GetChannelEntry(CHANNEL_LIST_ENTRY* entry) const
{
    const IQuarnDevice* device = GetDevice();
    const CDeviceConfig* config = device ? device->GetConfig() : nullptr;
    const ChannelList* channels = config ? config->GetChannelList() : nullptr;
    if (!channels)
        return false;
    CHANNEL_LIST_ENTRY found;
    if (!channels->TryGetChannel(m_channel, found))
        return false;
    // A null entry just asks whether the channel exists; on failure the caller's entry is left
    // untouched.
    if (entry)
        *entry = found;
    return true;
}

int CInputPin::GetSampleRate() const
{
    const HardwareTypeInfo* info = DeviceHardware();
    return info ? GetPinSampleRate(*info, GetIndex()) : 0;
}

// IsAnalog, IsDigital, IsLambda and IsSwitch split groups 0 to 34 between them with no overlap: 3
// is lambda, 4 and 24 are switches. A new group id has to be added to one of them, or the pin
// answers false to all four.
bool CInputPin::IsAnalog() const
{
    const int type = GetInputType();
    return InRange(type, 0, 2) || InRange(type, 7, 11) || InRange(type, 16, 23) || type == 27 ||
           type == 28 || InRange(type, 31, 34);
}

bool CInputPin::IsDigital() const
{
    const int type = GetInputType();
    return type == 5 || type == 6 || InRange(type, 12, 15) || type == 25 || type == 26 ||
           type == 29 || type == 30;
}

bool CInputPin::IsLambda() const
{
    return GetInputType() == 3;
}

bool CInputPin::IsAnalogTemp() const
{
    const int type = GetInputType();
    // Each of these groups is also in IsAnalog, so a temperature input answers true to both.
    return type == 2 || type == 20 || type == 21 || type == 28;
}

bool CInputPin::IsSwitch() const
{
    const int type = GetInputType();
    return type == 4 || type == 24;
}

bool CInputPin::IsInternal() const
{
    const HardwarePinInfo* pin = PinInfo();
    if (!pin || !pin->Connector)
        return false;
    // Matches the word anywhere and in any case, so "Internal 2" counts. A pin without a connector
    // name is taken as external.
    return UpperCaseString(pin->Connector).find("INTERNAL") != std::string::npos;
}

bool CInputPin::IsVisibleAndExternal() const
{
    return GetIsVisible() && !IsInternal();
}

bool CInputPin::IsVisibleAndInternal() const
{
    return GetIsVisible() && IsInternal();
}

bool CInputPin::IsCalibrated() const
{
    return IsPinCalibrated(this);
}
