#pragma once

#include "device/auxiliary_mode.h"
#include "device/prototype_factory.h"

#include <string>

class IOutputPin;

// Makes the output modes: by mode number for a pin, by class name for the
// archive loader (a clone of one of the seven prototypes).
class CAuxiliaryModeFactory : public CPrototypeFactory<CAuxiliaryModeFactory, std::string, IAuxiliaryMode> {
public:
    CAuxiliaryModeFactory();

    // Gives the pin a new mode of the number (1 to 7) in its initial state and
    // enables the pin; 0 or any other number removes the pin's mode, leaves
    // the enabled flag alone and returns false, as does a null pin.
    bool CreateForOutputPin(IOutputPin* pin, unsigned mode);
};

// The archive loader's maker (SetAuxiliaryModeMaker).
IAuxiliaryMode* MakeAuxiliaryModeByName(const std::string& className, const std::string& id);
