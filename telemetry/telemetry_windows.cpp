/*
 * Supplies the telemetry main window itself and hands every other window kind to the factory that
 * was installed before it.
 */
#include "telemetry/telemetry_windows.h"

#include "config/document/device_config_t.h"
#include "telemetry/form_telemetry_main.h"

std::unique_ptr<QDialog> TelemetrySubsystemWindows::CreateWindow(SubsystemWindow kind,
                                                                 const SubsystemWindowArgs& args)
{
    if (kind == SubsystemWindow::TelemetryMain) {
        // The setup serves the KVR logger's configuration only.
        if (dynamic_cast<CDeviceConfigT<Dev_WFT>*>(args.Config) == nullptr)
            return nullptr;
        return std::make_unique<TFormTelemetryMain>(args.Owner, args.ConfigHelper, args.Config);
    }
    return m_others.CreateWindow(kind, args);
}

void InstallTelemetryWindows()
{
    // Built once, on the first call, so a repeated call installs the same object again instead of
    // chaining it to itself.
    static TelemetrySubsystemWindows windows(GetSubsystemWindows());
    SetSubsystemWindows(&windows);
}
