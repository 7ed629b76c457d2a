#include "app/channels/channel_config_services.h"

#include "foundation/missing_wiring.h"

namespace {

class UnwiredChannelConfig : public IChannelConfigServices {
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
    // Being noreturn lets the bool and pointer overrides end here without a return value.
    [[noreturn]] static void RaiseDocument()
    {
        throw EMissingWiring("SetChannelConfigServices");
    }
    [[noreturn]] static void RaiseTree()
    {
        throw EMissingWiring("SetChannelConfigServices");
    }
};

IChannelConfigServices*& Installed()
{
    // A function-local static is initialised before its first use, even if services are installed
    // during another file's static initialisation.
    static IChannelConfigServices* services = nullptr;
    return services;
}

} // namespace

IChannelConfigServices& GetChannelConfigServices()
{
    static UnwiredChannelConfig standIn;
    return Installed() ? *Installed() : standIn;
}

IChannelConfigServices* SetChannelConfigServices(IChannelConfigServices* services)
{
    IChannelConfigServices* previous = Installed();
    Installed() = services;
    return previous;
}
