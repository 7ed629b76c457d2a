#include "connections/connections_windows.h"

#include "connections/can_bus_channels.h"
#include "connections/connections_form.h"

#include <QDialog>

std::unique_ptr<QDialog> ConnectionsSubsystemWindows::CreateWindow(SubsystemWindow kind,
                                                                   const SubsystemWindowArgs& args)
{
    if (kind == SubsystemWindow::KVRConnections && args.Config != nullptr)
        return std::make_unique<TFormKVRConnections>(args.Owner, args.Config);
    if (kind == SubsystemWindow::CanBusDiagnosticChannels && args.Config != nullptr)
        return std::make_unique<TTCanBusDiagnosticChannels>(args.Config, args.Owner);
    return m_others.CreateWindow(kind, args);
}

void InstallConnectionsWindows()
{
    static ConnectionsSubsystemWindows windows(GetSubsystemWindows());
    SetSubsystemWindows(&windows);
}
