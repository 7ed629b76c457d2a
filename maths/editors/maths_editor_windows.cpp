/*
 * Opens the two maths windows for a KVR logger document and passes other requests to the windows
 * installed earlier.
 */
#include "maths/editors/maths_editor_windows.h"

#include "config/document/device_config_t.h"
#include "device/kvr/dev_wft.h"
#include "maths/editors/advanced_maths_channels_editor.h"
#include "maths/editors/setup_channel_assigns.h"

#include <QDialog>

std::unique_ptr<QDialog> MathsEditorSubsystemWindows::CreateWindow(SubsystemWindow kind, const SubsystemWindowArgs& args)
{
    // The advanced and the channel maths live in the KVR logger's document only.
    if (auto* document = dynamic_cast<CDeviceConfigT<Dev_WFT>*>(args.Config)) {
        if (kind == SubsystemWindow::AdvancedMathsChannelsEditor)
            return std::make_unique<TFormAdvancedMathsChannelsEditor>(document, args.Owner);
        if (kind == SubsystemWindow::SetupChannelAssigns)
            return std::make_unique<TFormSetupChannelAssigns>(document, args.Owner);
    }
    // The two maths kinds also end up here when the configuration is null or belongs to another
    // device, as the cast then gives null.
    return m_others.CreateWindow(kind, args);
}

void InstallMathsEditorWindows()
{
    // The static object outlives the call, so the installed pointer stays valid. It looks up the
    // current windows on the first call only and so cannot be chained to itself.
    static MathsEditorSubsystemWindows windows(GetSubsystemWindows());
    SetSubsystemWindows(&windows);
}
