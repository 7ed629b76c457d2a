/*
 * Keeps the first pin whose channel matches and returns false to stop the walk.
 */
#include "device/input_pin_seeker.h"

#include "device/device_pin.h"

bool CInputPinByChanIdSeeker::EnterDevice(IQuarnDevice&)
{
    return !Found();
}

bool CInputPinByChanIdSeeker::EnterInputPin(IInputPin& pin)
{
    if (pin.GetChannelId() != m_channel)
        return true;
    m_pin = &pin;
    return false;
}
