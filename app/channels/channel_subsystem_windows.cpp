#include "app/channels/channel_subsystem_windows.h"

#include "app/channels/channel_options.h"
#include "app/channels/view_channels.h"

#include <QDialog>

std::unique_ptr<QDialog> ChannelSubsystemWindows::CreateWindow(SubsystemWindow kind, const SubsystemWindowArgs& args)
{
    switch (kind) {
    case SubsystemWindow::ViewChannels:
        return std::make_unique<TFormViewChannels>(args.Owner, args.Config, 0);
    case SubsystemWindow::ChannelOptions:
        // The main window offers the channels its configuration refers to.
        return std::make_unique<TFormChannelOptions>(args.Config, args.Owner, true);
    default:
        return m_others.CreateWindow(kind, args);
    }
}
