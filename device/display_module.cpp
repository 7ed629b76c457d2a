#include "device/display_module.h"

#include "device/hardware_types.h"

int MapDisplayModuleDeviceType(int code)
{
    if (!DisplayModuleMode)
        return code;
    if (code == 18)
        return 35;
    if (code == 28)
        return 34;
    return code;
}

bool IsOptionDependentPin(std::int16_t type, int pin)
{
    if (type == 3)
        return pin == 21 || pin == 22 || pin == 23 || pin == 24 || pin == 47 || pin == 48;
    if (type == 10)
        return pin == 5 || pin == 6;
    return false;
}
