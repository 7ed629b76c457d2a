/*
 * Hands out the channel services through one shared pointer: an installed object wins, and a
 * built-in one answers otherwise.
 */
#include "app/channels/channel_services.h"

#include "app/channels/channel_summary_frame.h"
#include "channels/dictionary/channel_file_choice.h"
#include "channels/dictionary/locale_chan_list_filer.h"

namespace {

// Returns the pointer by reference, so getter and setter work on the same slot.
IChannelServices*& Installed()
{
    static IChannelServices* services = nullptr;
    return services;
}

} // namespace

std::string CProgramChannelServices::GetLocaleChannelFileName()
{
    return CLocaleChanListFiler::GetStoredLocaleFileName();
}

void CProgramChannelServices::SetLocaleChannelFileName(const std::string& name)
{
    CLocaleChanListFiler::StoreLocaleFileName(name);
}

std::string CProgramChannelServices::SelectLocaleChannelFile(QWidget*)
{
    // Asked for by the user, so the dialog shows even when the locale
    // folder holds one file or none.
    return SelectChannelListFile(kLocaleFileLayer, false);
}

std::unique_ptr<IChannelSummaryFrame> CProgramChannelServices::CreateChannelSummaryFrame(QWidget* parent)
{
    return std::make_unique<TChannelSummaryFrame>(parent);
}

IChannelServices& GetChannelServices()
{
    // Built on the first call and kept until exit, so the returned reference stays valid.
    static CProgramChannelServices services;
    return Installed() ? *Installed() : services;
}

IChannelServices* SetChannelServices(IChannelServices* services)
{
    // Read before the overwrite, so a caller can hand the result back later to restore it.
    IChannelServices* previous = Installed();
    Installed() = services;
    return previous;
}
