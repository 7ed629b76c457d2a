/*
 * Answers questions about a device tree and changes its input pins, working through a visitor for
 * the search and through optional interfaces for the filters. The functions that take a device
 * accept null and then do nothing or report no result.
 */
#include "config/document/device_tree_utils.h"

#include "device/device_pin.h"
#include "device/input_pin_seeker.h"
#include "device/interface_id.h"
#include "device/pins_manager.h"
#include "device/quarn_device.h"
#include "device/slave_devices_mgr.h"

#include <vector>

namespace {

constexpr std::int16_t kDiagnosticChannelRate = 1000;

} // namespace

const DEVICE_FAMILY_INFO* GetProductFamilyInfo()
{
    return GetDeviceFamilyInfo(GetDeviceDefinition().FamilyIndex);
}

IInputPin* FindInputPinByChannel(IQuarnDevice* device, std::int16_t channelId)
{
    if (device == nullptr)
        return nullptr;
    // The seeker travels through the tree by Accept and keeps what it finds, so the pin is read
    // from it afterwards.
    CInputPinByChanIdSeeker seeker(channelId);
    device->Accept(seeker);
    return seeker.GetPin();
}

bool GetDiagnosticChannelRates(const IQuarnDevice* device, std::int16_t& sourceRate, std::int16_t& secondRate,
                               std::int16_t channelId)
{
    if (device == nullptr || device->GetDiagnosticChannel() != channelId)
        return false;
    sourceRate = kDiagnosticChannelRate;
    secondRate = kDiagnosticChannelRate;
    return true;
}

void SetInputPinFilters(IQuarnDevice* device, bool enabled)
{
    if (device == nullptr)
        return;
    if (auto* pins = InterfaceOf<IPinsManager>(device)) {
        std::vector<IInputPin*> inputs;
        if (pins->GetInputPins(inputs)) {
            for (IInputPin* pin : inputs) {
                if (pin != nullptr && pin->IsAnalog())
                    pin->SetFilterEnabled(enabled);
            }
        }
    }
    // Each slave goes through the same function, which reaches slaves of slaves; a null slave
    // returns at the top.
    if (auto* slaves = InterfaceOf<ISlaveDevicesMgr>(device)) {
        for (IQuarnDevice* slave : slaves->GetSlaves())
            SetInputPinFilters(slave, enabled);
    }
}
