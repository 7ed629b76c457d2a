/*
 * Lets the communications setup query the display's Panel Studio channels through an interface;
 * each Open builds a new view from the given configuration.
 */
#include "display/windows/panel_studio_view.h"

#include "commssetup/panel_studio_seam.h"
#include "display/panel_studio_channel_filter.h"
#include "display/panel_studio_channels.h"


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
    // Must stay declared before m_filter, which is constructed from it; members are initialised in
    // declaration order.
    CPanelStudioChannels m_channels;
    PanelStudioChannelSelectFilter m_filter;
};

class PanelStudioSeam : public IPanelStudioSeam {
public:
    std::unique_ptr<IPanelStudioChannelsView> Open(CDeviceConfig& config) const override
    {
        return std::make_unique<PanelStudioView>(config);
    }
    // The leading :: picks the free function; without it the method would call itself endlessly.
    std::uint32_t GetReservedCanIdFirst() const override { return ::GetReservedCanIdFirst(); }
    std::uint32_t GetReservedCanIdLast() const override { return ::GetReservedCanIdLast(); }
};

} // namespace

void InstallPanelStudioSeam()
{
    // Static, because the seam is registered by address.
    static const PanelStudioSeam seam;
    SetPanelStudioSeam(&seam);
}
