/*
 * Answers requests for the logging setup and USB log windows and passes the rest to the windows it
 * wraps. Those must be installed first, because the wrapper takes them from GetSubsystemWindows
 * when it is built.
 */
#include "logging/windows/logging_windows.h"

#include "config/document/device_config_t.h"
#include "logging/windows/logging_form.h"
#include "logging/windows/retrieve_usb_log_form.h"

#include <QDialog>

std::unique_ptr<QDialog> LoggingSubsystemWindows::CreateWindow(SubsystemWindow kind, const SubsystemWindowArgs& args)
{
    // The logging block lies at a KVR image offset; other documents have none.
    if (kind == SubsystemWindow::Logging && dynamic_cast<CDeviceConfigT<Dev_WFT>*>(args.Config) != nullptr)
        return std::make_unique<TFormLogging>(args.Config, args.Owner);
    if (kind == SubsystemWindow::RetrieveUSBLog)
        return std::make_unique<TFormRetrieveUSBLog>(args.Owner);
    return m_others.CreateWindow(kind, args);
}

void InstallLoggingWindows()
{
    // Built on the first call, so a repeated call cannot wrap the object around itself.
    static LoggingSubsystemWindows windows(GetSubsystemWindows());
    SetSubsystemWindows(&windows);
}
