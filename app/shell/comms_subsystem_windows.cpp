/*
 * Creates the two connection windows itself and passes other kinds to the windows installed before
 * it.
 */
#include "app/shell/comms_subsystem_windows.h"

#include "app/dialogs/dialog_seam.h"
#include "app/help/html_help.h"
#include "comms/comms_window_services.h"
#include "comms/dash_connections_form.h"
#include "comms/ip_discover_form.h"

#include <QDialog>

std::unique_ptr<QDialog> CommsSubsystemWindows::CreateWindow(SubsystemWindow kind, const SubsystemWindowArgs& args)
{
    switch (kind) {
    case SubsystemWindow::DashConnections:
        return std::make_unique<TFormDashConnections>(args.Owner);
    case SubsystemWindow::DeviceConnectionIPDiscover:
        // Opened from the menu it only shows what is on the network.
        return std::make_unique<TFormDeviceConnectionIPDiscover>(args.Owner, false);
    default:
        return m_others.CreateWindow(kind, args);
    }
}

void InstallCommsWindows()
{
    SetCommsWindowServices({&ExecDialog, [](int topic) { ApplicationHelpContext(topic); }});
    // The installed windows must be fetched before they are replaced, or m_others would refer to
    // this object and forward to itself forever. Static, because its address stays registered.
    static CommsSubsystemWindows windows(GetSubsystemWindows());
    SetSubsystemWindows(&windows);
}
