#include "workflow/slave_firmware_services.h"

#include "firmware/find_version.h"
#include "firmware/gex_firmware_loader.h"
#include "firmware/xqv_firmware_loader.h"
#include "foundation/missing_wiring.h"

#include <utility>

namespace {

// A slave model's firmware loader as the senders use it.
class CSlaveFirmwareLoader : public ISlaveFirmwareLoader {
public:
    explicit CSlaveFirmwareLoader(std::unique_ptr<CFirmwareLoader> loader) : m_loader(std::move(loader)) {}

    std::string GetFileName() override { return m_loader->GetHexFileName(); }
    int Program(const std::string& hexFilePath, CDeviceComms& comms, int flag, IProgress* progress,
                int number) override
    {
        return m_loader->Program(hexFilePath, &comms, flag != 0, progress, number);
    }
    std::string ResultText(int result) override { return CFirmwareLoader::ResultText(result); }
    bool FindInText(const std::string& text, std::string& version) override
    {
        return CFindVersion::FindInText(*m_loader, text, version);
    }
    bool FindInFile(const std::string& hexFilePath, std::string& version) override
    {
        return CFindVersion::FindInFile(*m_loader, hexFilePath, version);
    }

private:
    std::unique_ptr<CFirmwareLoader> m_loader;
};

std::unique_ptr<CFirmwareLoader> MakeFirmwareLoader(SlaveLoaderKind kind)
{
    switch (kind) {
    case SlaveLoaderKind::RQV2:
        return std::make_unique<CRQV2FirmwareLoader>();
    case SlaveLoaderKind::NQV:
        return std::make_unique<CNQVFirmwareLoader>();
    case SlaveLoaderKind::RQV3:
        return std::make_unique<CRQV3FirmwareLoader>();
    case SlaveLoaderKind::HQV3:
        return std::make_unique<CHQV3FirmwareLoader>();
    case SlaveLoaderKind::BKY:
        return std::make_unique<CBKYFirmwareLoader>();
    case SlaveLoaderKind::NQV3:
        return std::make_unique<CNQV3FirmwareLoader>();
    case SlaveLoaderKind::R480:
        return std::make_unique<CR480FirmwareLoader>();
    case SlaveLoaderKind::R420:
        return std::make_unique<CR420FirmwareLoader>();
    case SlaveLoaderKind::GEX:
        return std::make_unique<CGEXFirmwareLoader>();
    case SlaveLoaderKind::ZGEX:
        return std::make_unique<CZGEXFirmwareLoader>();
    }
    return nullptr;
}

SlaveFirmwareServices Defaults()
{
    SlaveFirmwareServices services;
    services.makeLoader = [](SlaveLoaderKind kind) -> std::unique_ptr<ISlaveFirmwareLoader> {
        std::unique_ptr<CFirmwareLoader> loader = MakeFirmwareLoader(kind);
        if (!loader)
            return nullptr;
        return std::make_unique<CSlaveFirmwareLoader>(std::move(loader));
    };
    // The display subsystem supplies the display-module updater.
    services.makeDisplayModuleLoader = [](int) -> std::unique_ptr<IDisplayModuleLoader> {
        throw EMissingWiring("SetSlaveFirmwareServices");
    };
    services.askUpdateOptions = [](bool& keep) {
        keep = true;
        return false;
    };
    return services;
}

SlaveFirmwareServices& Installed()
{
    static SlaveFirmwareServices services = Defaults();
    return services;
}

} // namespace

const SlaveFirmwareServices& GetSlaveFirmwareServices()
{
    return Installed();
}

SlaveFirmwareServices SetSlaveFirmwareServices(SlaveFirmwareServices services)
{
    if (!services.makeLoader || !services.makeDisplayModuleLoader || !services.askUpdateOptions) {
        SlaveFirmwareServices defaults = Defaults();
        if (!services.makeLoader)
            services.makeLoader = defaults.makeLoader;
        if (!services.makeDisplayModuleLoader)
            services.makeDisplayModuleLoader = defaults.makeDisplayModuleLoader;
        if (!services.askUpdateOptions)
            services.askUpdateOptions = defaults.askUpdateOptions;
    }
    return std::exchange(Installed(), std::move(services));
}
