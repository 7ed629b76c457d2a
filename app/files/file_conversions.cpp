/*
 * Supplies the conversions in use: an installed object if there is one, else a built-in that
 * converts a configuration by loading and saving it and throws for comms setups.
 */
#include "app/files/file_conversions.h"

#include "config/document/device_config_t.h"
#include "config/file/device_config_filer.h"
#include "device/kvr/dev_wft.h"
#include "foundation/missing_wiring.h"

namespace {

class ProgramConversions : public IFileConversions {
public:
    // The load upgrades an older version through the KVR chain.
    bool ConvertConfiguration(const std::string& source, const std::string& destination) override
    {
        CDeviceConfigT<Dev_WFT> document;
        CDeviceConfigFiler* filer = document.GetFiler();
        // A missing filer or a failed load returns false before Save is reached, so the
        // destination is not written from a half-loaded document.
        if (!filer || !filer->Load(source))
            return false;
        filer->Save(destination);
        return true;
    }
    bool ConvertCommsSetup(const std::string&, const std::string&) override
    {
        throw EMissingWiring("SetFileConversions");
    }
};

IFileConversions* g_installed = nullptr;

} // namespace

IFileConversions& GetFileConversions()
{
    static ProgramConversions conversions;
    return g_installed ? *g_installed : conversions;
}

IFileConversions* SetFileConversions(IFileConversions* conversions)
{
    IFileConversions* previous = g_installed;
    g_installed = conversions;
    return previous;
}
