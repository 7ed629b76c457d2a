#include "maths/editors/maths_editor_windows.h"

#include "config/document/device_config_t.h"
#include "device/kvr/dev_wft.h"
#include "maths/editors/advanced_maths_channels_editor.h"

#include <QDialog>

std::unique_ptr<QDialog> MathsEditorSubsystemWindows::CreateWindow(SubsystemWindow kind, const SubsystemWindowArgs& args)
{
    if (kind == SubsystemWindow::AdvancedMathsChannelsEditor) {
        // The advanced maths live in the KVR logger's document only.
        if (auto* document = dynamic_cast<CDeviceConfigT<Dev_WFT>*>(args.Config))
            return std::make_unique<TFormAdvancedMathsChannelsEditor>(document, args.Owner);
    }
    return m_others.CreateWindow(kind, args);
}

void InstallMathsEditorWindows()
{
    static MathsEditorSubsystemWindows windows(GetSubsystemWindows());
    SetSubsystemWindows(&windows);
}
