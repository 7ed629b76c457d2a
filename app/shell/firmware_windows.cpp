/*
 * Puts the serial number window in front of the windows installed earlier.
 */
#include "app/shell/firmware_windows.h"

#include "firmware/form_kvr_serial_number.h"

std::unique_ptr<QDialog> FirmwareSubsystemWindows::CreateWindow(SubsystemWindow kind, const SubsystemWindowArgs& args)
{
    if (kind == SubsystemWindow::KVRSerialNumber)
        return std::make_unique<TFormKVRSerialNumber>(args.Owner);
    return m_others.CreateWindow(kind, args);
}

void InstallFirmwareWindows()
{
    // Fetched before being replaced, so that other kinds reach the earlier windows.
    static FirmwareSubsystemWindows windows(GetSubsystemWindows());
    SetSubsystemWindows(&windows);
}
