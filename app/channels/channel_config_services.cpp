#include "app/channels/channel_config_services.h"

#include "platform/exception.h"

namespace {

class NotAvailableChannelConfig : public IChannelConfigServices {
public:
    bool IsKvrConfiguration(const CDeviceConfig&) override { RaiseDocument(); }
    void GetOutputChannels(CDeviceConfig&, IdentSet&) override { RaiseDocument(); }
    void RenameChannelInExpressions(CDeviceConfig&, const std::string&, const std::string&) override
    {
        RaiseDocument();
    }
    CDeviceConfig* GetTreeDeviceConfig(CKvrConfigTree&) override { RaiseTree(); }
    bool IsChannelUsed(CKvrConfigTree&, std::int16_t) override { RaiseTree(); }
    bool GetChannelSourcePathName(CKvrConfigTree&, std::int16_t, std::string&) override { RaiseTree(); }

private:
    [[noreturn]] static void RaiseDocument()
    {
        throw Exception(QStringLiteral("The KVR configuration document is not available yet."));
    }
    [[noreturn]] static void RaiseTree()
    {
        throw Exception(QStringLiteral("The configuration tree is not available yet."));
    }
};

IChannelConfigServices*& Installed()
{
    static IChannelConfigServices* services = nullptr;
    return services;
}

} // namespace

IChannelConfigServices& GetChannelConfigServices()
{
    static NotAvailableChannelConfig standIn;
    return Installed() ? *Installed() : standIn;
}

IChannelConfigServices* SetChannelConfigServices(IChannelConfigServices* services)
{
    IChannelConfigServices* previous = Installed();
    Installed() = services;
    return previous;
}
