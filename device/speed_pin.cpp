/*
 * Copies a speed pin onto another device and compares speed pins, turning down other classes
 * first.
 */
#include "device/speed_pin.h"

IDevicePin* CSpeedPin::Clone(IQuarnDevice* device) const
{
    auto* pin = new CSpeedPin(*this);
    pin->SetDevice(device);
    return pin;
}

bool CSpeedPin::IsEqual(const IDevicePin* other) const
{
    if (!dynamic_cast<const CSpeedPin*>(other))
        return false;
    return CInputPin::IsEqual(other);
}
