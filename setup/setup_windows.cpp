#include "setup/setup_windows.h"

#include "device/auxiliary_mode.h"
#include "setup/outputs/auxiliary_mode_factory.h"

void InstallSetupWindows()
{
    SetAuxiliaryModeMaker(&MakeAuxiliaryModeByName);
    static SetupSubsystemWindows windows(GetSubsystemWindows());
    SetSubsystemWindows(&windows);
}
