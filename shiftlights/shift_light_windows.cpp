#include "shiftlights/shift_light_windows.h"

#include "config/document/device_config_t.h"
#include "shiftlights/shift_light_modules.h"
#include "shiftlights/shift_lights_form.h"

#include <QDialog>

std::unique_ptr<QDialog> ShiftLightSubsystemWindows::CreateWindow(SubsystemWindow kind, const SubsystemWindowArgs& args)
{
    // The record lies at a KVR image offset; other documents have no such section.
    auto* kvr = dynamic_cast<CDeviceConfigT<Dev_WFT>*>(args.Config);
    if (kind == SubsystemWindow::ShiftLightModules && kvr)
        return std::make_unique<TFormShiftLightModules>(args.Owner, kvr);
    if (kind == SubsystemWindow::ShiftLights && kvr)
        return std::make_unique<TFormShiftLights>(kvr, args.Owner);
    return m_others.CreateWindow(kind, args);
}

void InstallShiftLightWindows()
{
    static ShiftLightSubsystemWindows windows(GetSubsystemWindows());
    SetSubsystemWindows(&windows);
}
