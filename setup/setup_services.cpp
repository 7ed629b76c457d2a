#include "setup/setup_services.h"

#include "device/auxiliary_mode.h"
#include "setup/pullup/pullup_resistance.h"
#include "setup/outputs/auxiliary_mode_factory.h"
#include "setup/outputs/gen2_output_import.h"

void InstallSetupServices()
{
    SetAuxiliaryModeMaker(&MakeAuxiliaryModeByName);
    InstallGen2OutputModeLoader();
    InstallPullupResistanceWindow();
}
