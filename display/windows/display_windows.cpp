/*
 * Plugs the display setup window and the Panel Studio channel rules into two application-wide
 * seams. InstallDisplayWindows wraps the window factory in force at that moment; afterwards a
 * request for the display window over a matching configuration opens TFormDisplay, and other
 * requests pass to the wrapped factory.
 */
#include "display/windows/display_windows.h"

#include "commssetup/panel_studio_seam.h"
#include "config/document/device_config_t.h"
#include "display/panel_studio_channel_filter.h"
#include "display/panel_studio_channels.h"
#include "display/windows/display_form.h"

#include <QDialog>

namespace {

class PanelStudioView : public IPanelStudioChannelsView {
public:
    explicit PanelStudioView(CDeviceConfig& config) : m_channels(config), m_filter(m_channels) {}

    unsigned GetChannelCount() const override { return m_channels.GetChannelCount(); }
    bool IsReservedCanId(std::int16_t canBus, std::uint32_t canId) const override
    {
        return m_channels.IsReservedCanId(canBus, canId);
    }
    const ChannelSelectFilter& GetChannelSelectFilter() const override { return m_filter; }

private:
    // m_filter is built from m_channels, so m_channels has to be declared first.
    CPanelStudioChannels m_channels;
    PanelStudioChannelSelectFilter m_filter;
};

class PanelStudioSeam : public IPanelStudioSeam {
public:
    std::unique_ptr<IPanelStudioChannelsView> Open(CDeviceConfig& config) const override
    {
        return std::make_unique<PanelStudioView>(config);
    }
    std::uint32_t GetReservedCanIdFirst() const override { return ::GetReservedCanIdFirst(); }
    std::uint32_t GetReservedCanIdLast() const override { return ::GetReservedCanIdLast(); }
};

} // namespace

std::unique_ptr<QDialog> DisplaySubsystemWindows::CreateWindow(SubsystemWindow kind, const SubsystemWindowArgs& args)
{
    // The window is bound to the KVR configuration's display section.
    auto* kvr = dynamic_cast<CDeviceConfigT<Dev_WFT>*>(args.Config);
    if (kind == SubsystemWindow::Display && kvr)
        return std::make_unique<TFormDisplay>(kvr, args.Owner);
    return m_others.CreateWindow(kind, args);
}

void InstallDisplayWindows()
{
    // The seams are handed plain pointers, so both objects are static. The previous windows are
    // read just once, so a second call does not wrap the object around itself.
    static DisplaySubsystemWindows windows(GetSubsystemWindows());
    SetSubsystemWindows(&windows);
    static const PanelStudioSeam seam;
    SetPanelStudioSeam(&seam);
}
