/*
 * Implements a device output that owns its auxiliary mode, with storage, comparison, copying and
 * display texts. Loading, copying, resetting, replacing the mode and destruction all go through
 * DestroyMode, so the old mode is freed before its pointer is lost. Pin data common to other pin
 * kinds is left to the base class, and the device's hardware type selects the table of connector
 * names.
 */
#include "device/output_pin.h"

#include "device/auxiliary_mode.h"
#include "device/gexnet_visitor.h"
#include "device/quarn_device.h"
#include "foundation/pointer_record.h"
#include "foundation/stream_io.h"

#include <array>

namespace {

using OutputNames = std::array<const char*, 8>;

// Indexed by output number from 0. A null entry stands for an output the hardware does not have
// and gives an empty pin name.
constexpr OutputNames kJ444Outputs {"B1", "B2", "B3", "B4", "B5", "B6", "B7", "B13"};
constexpr OutputNames kJ412Outputs {"61", "56", "49", "16", "7", "3", "2", "34"};
constexpr OutputNames kHqv3Outputs {"5", "6", "7", "8", nullptr, nullptr, nullptr, nullptr};
constexpr OutputNames kNqv3Outputs {"29", "30", "31", "32", nullptr, nullptr, nullptr, nullptr};
constexpr OutputNames kDashOutputs {"9", "10", "11", "12", "13", "14", "15", "16"};

const OutputNames& OutputNamesOf(std::int16_t type)
{
    switch (type) {
    case 4:
        return kJ444Outputs;
    case 5:
        return kJ412Outputs;
    case 8:
        return kHqv3Outputs;
    case 10:
        return kNqv3Outputs;
    default:
        return kDashOutputs;
    }
}

} // namespace

int GetOutputPinCount(std::int16_t type)
{
    return type == 8 || type == 10 ? 4 : 8;
}

COutputPin::COutputPin(const COutputPin& other) : IDevicePin(), CDevicePinBase(other), IOutputPin()
{
    // The new pin's mode is still null here, so the DestroyMode inside does nothing.
    CopySettings(other);
}

COutputPin::~COutputPin()
{
    DestroyMode();
}

void COutputPin::DestroyMode()
{
    IAuxiliaryMode* mode = m_mode;
    // Cleared before Destroy runs, so code reached from there finds no mode instead of a dying
    // one.
    m_mode = nullptr;
    if (mode)
        mode->Destroy();
}

void COutputPin::CopySettings(const COutputPin& other)
{
    // Copying a pin onto itself would destroy the mode before it could be cloned, so callers must
    // rule that out, as Assign does.
    DestroyMode();
    if (other.m_mode)
        m_mode = other.m_mode->Clone(static_cast<IOutputPin*>(this));
    m_enabled = other.m_enabled;
}

void COutputPin::Load(std::istream& stream, int version)
{
    LoadCommon(stream, version);
    // The fields are read in the order Save writes them: common part, mode, enabled byte.
    DestroyMode();
    m_mode = LoadOwnedPointer<IAuxiliaryMode>(CurrentArchive);
    char enabled = 0;
    ReadStreamByte(stream, enabled);
    m_enabled = enabled != 0;
}

void COutputPin::Save(std::ostream& stream, int version)
{
    SaveCommon(stream, version);
    SavePointer<IAuxiliaryMode>(CurrentArchive, m_mode);
    WriteStreamByte(stream, m_enabled ? 1 : 0);
}

IDevicePin* COutputPin::Clone(IQuarnDevice* device) const
{
    auto* pin = new COutputPin(*this);
    pin->SetDevice(device);
    return pin;
}

bool COutputPin::IsEqual(const IDevicePin* other) const
{
    const auto* pin = dynamic_cast<const COutputPin*>(other);
    if (!pin)
        return false;
    if (pin == this)
        return true;
    if (!IsEqualCommon(*pin))
        return false;
    // Two enabled outputs need equal modes or none at all; a mode on just one side makes them
    // differ.
    if (m_mode && pin->m_mode && m_mode->IsEqual(pin->m_mode))
        return true;
    if (!m_mode && !pin->m_mode)
        return true;
    // Modes left on disabled outputs do not matter.
    return !m_enabled && !pin->m_enabled;
}

void COutputPin::Assign(const IDevicePin* other)
{
    const auto* pin = dynamic_cast<const COutputPin*>(other);
    if (!pin || pin == this)
        return;
    CopyCommon(*pin);
    CopySettings(*pin);
}

void COutputPin::Reset()
{
    m_enabled = false;
    DestroyMode();
}

std::string COutputPin::GetPinName() const
{
    const IQuarnDevice* device = GetDevice();
    if (!device)
        return std::string();
    const OutputNames& names = OutputNamesOf(device->GetHardwareType());
    if (GetIndex() >= names.size() || !names[GetIndex()])
        return std::string();
    return names[GetIndex()];
}

bool COutputPin::Accept(CBaseGexnetVisitor& visitor)
{
    IOutputPin& self = *this;
    bool result = visitor.EnterOutputPin(self);
    if (result && m_mode)
        result = m_mode->Accept(visitor);
    // Called even when the visitor refused to enter or the mode's visit failed, so enter and leave
    // stay paired.
    visitor.LeaveOutputPin(self);
    return result;
}

void COutputPin::SetAuxiliaryMode(IAuxiliaryMode* mode)
{
    // Setting the current mode again must do nothing, or DestroyMode would delete the very object
    // about to be stored. Any other mode passes into this pin's ownership.
    if (mode == m_mode)
        return;
    DestroyMode();
    m_mode = mode;
}

std::string COutputPin::GetName() const
{
    std::string name = "Aux" + std::to_string(GetIndex() + 1);
    const IQuarnDevice* device = GetDevice();
    if (device && device->IsExpanderType())
        name = "Ex" + std::to_string(device->GetOrdinalAmongTypes({4, 5})) + name;
    return name;
}

std::string COutputPin::GetEnabledText() const
{
    // An enabled output without a mode shows "No".
    return m_enabled && m_mode ? "Yes" : "No";
}

std::string COutputPin::GetModeDescription() const
{
    return m_mode ? m_mode->GetDescription() : std::string();
}
