#include "app/channels/channel_services.h"

#include "app/channels/channel_summary_frame.h"
#include "channels/dictionary/channel_file_choice.h"
#include "channels/dictionary/locale_chan_list_filer.h"

namespace {

// The locale file setting of the channel dictionary's locale layer and the
// shell's channel summary frame.
class ChannelServices : public IChannelServices {
public:
    std::string GetLocaleChannelFileName() override { return CLocaleChanListFiler::GetStoredLocaleFileName(); }
    void SetLocaleChannelFileName(const std::string& name) override { CLocaleChanListFiler::StoreLocaleFileName(name); }
    std::string SelectLocaleChannelFile(QWidget*) override
    {
        // Asked for by the user, so the dialog shows even when the locale
        // folder holds one file or none.
        return SelectChannelListFile(kLocaleFileLayer, false);
    }
    std::unique_ptr<IChannelSummaryFrame> CreateChannelSummaryFrame(QWidget* parent) override
    {
        return std::make_unique<TChannelSummaryFrame>(parent);
    }
};

IChannelServices*& Installed()
{
    static IChannelServices* services = nullptr;
    return services;
}

} // namespace

IChannelServices& GetChannelServices()
{
    static ChannelServices services;
    return Installed() ? *Installed() : services;
}

IChannelServices* SetChannelServices(IChannelServices* services)
{
    IChannelServices* previous = Installed();
    Installed() = services;
    return previous;
}
