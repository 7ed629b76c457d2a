#include "app/channels/channel_services.h"

#include "platform/exception.h"

namespace {

class NotAvailableChannels : public IChannelServices {
public:
    std::string GetLocaleChannelFileName() override { RaiseLocale(); }
    void SetLocaleChannelFileName(const std::string&) override { RaiseLocale(); }
    std::string SelectLocaleChannelFile(QWidget*) override { RaiseLocale(); }
    std::unique_ptr<IChannelSummaryFrame> CreateChannelSummaryFrame(QWidget*) override
    {
        throw Exception(QStringLiteral("The channel summary is not available yet."));
    }

private:
    [[noreturn]] static void RaiseLocale()
    {
        throw Exception(QStringLiteral("The channel locale file setting is not available yet."));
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
    static NotAvailableChannels standIn;
    return Installed() ? *Installed() : standIn;
}

IChannelServices* SetChannelServices(IChannelServices* services)
{
    IChannelServices* previous = Installed();
    Installed() = services;
    return previous;
}
