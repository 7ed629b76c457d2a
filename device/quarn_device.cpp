#include "device/quarn_device.h"

std::string IQuarnDevice::GetDisplayText() const
{
    std::string text = GetName();
    if (!text.empty())
        text += ' ';
    return text + '(' + GetHardwareName() + ')';
}
