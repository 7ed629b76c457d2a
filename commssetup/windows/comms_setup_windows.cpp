/*
 * Answers requests for the comms template window itself and passes the others, including those for
 * another configuration type, down the chain.
 */
#include "commssetup/windows/comms_setup_windows.h"

#include "commssetup/windows/form_comms_template.h"
#include "config/document/device_config_t.h"

std::unique_ptr<QDialog> CommsSetupSubsystemWindows::CreateWindow(SubsystemWindow kind, const SubsystemWindowArgs& args)
{
    // The window is bound to the KVR configuration's communications block.
    if (kind == SubsystemWindow::CommsTemplate && dynamic_cast<CDeviceConfigT<Dev_WFT>*>(args.Config))
        return std::make_unique<TFormCommsTemplate>(args.Owner, args.Config);
    return m_others.CreateWindow(kind, args);
}

void InstallCommsSetupWindows()
{
    // Static because its address stays installed; a repeated call does not chain it to itself.
    static CommsSetupSubsystemWindows windows(GetSubsystemWindows());
    SetSubsystemWindows(&windows);
}
