/*
 * Serves two separate paths: CreateForOutputPin constructs the mode directly in its switch, while
 * the by-name path goes through the prototypes that the constructor registers.
 */
#include "setup/outputs/auxiliary_mode_factory.h"

#include "device/device_pin.h"
#include "setup/outputs/auxiliary_modes.h"

// The prototypes have no pin; a mode loaded from an archive gets its pin in LoadHead.
CAuxiliaryModeFactory::CAuxiliaryModeFactory()
{
    Register(new CDutyAuxiliaryMode());
    Register(new CFrequencyAuxiliaryMode());
    Register(new CLightAuxiliaryMode());
    Register(new CSwitchAuxiliaryMode());
    Register(new CVideoSyncAuxiliaryMode());
    Register(new CDutyFrequencyAuxiliaryMode());
    Register(new CTimedEventsMode());
}

bool CAuxiliaryModeFactory::CreateForOutputPin(IOutputPin* pin, unsigned mode)
{
    if (pin == nullptr)
        return false;
    // Stays null for 0 and for numbers above 7, and passing that null on is what removes the pin's
    // mode. A negative number cast to unsigned is huge and lands there too.
    IAuxiliaryMode* created = nullptr;
    switch (mode) {
    case 1: created = new CSwitchAuxiliaryMode(pin); break;
    case 2: created = new CLightAuxiliaryMode(pin); break;
    case 3: created = new CDutyAuxiliaryMode(pin); break;
    case 4: created = new CFrequencyAuxiliaryMode(pin); break;
    case 5: created = new CDutyFrequencyAuxiliaryMode(pin); break;
    case 6: created = new CVideoSyncAuxiliaryMode(pin); break;
    case 7: created = new CTimedEventsMode(pin); break;
    default: break;
    }
    pin->SetAuxiliaryMode(created);
    if (pin->GetAuxiliaryMode() == nullptr)
        return false;
    pin->SetEnabled(true);
    return true;
}

IAuxiliaryMode* MakeAuxiliaryModeByName(const std::string& className, const std::string& id)
{
    return CAuxiliaryModeFactory::Instance()->CreateByName(className, id);
}
