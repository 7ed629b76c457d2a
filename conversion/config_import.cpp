#include "conversion/config_import.h"

#include "config/document/device_config_t.h"
#include "config/file/device_config_filer.h"
#include "device/dash_logger_traits.h"
#include "device/kvr/dev_wft.h"
#include "workflow/dash_import_services.h"

#include <cctype>

namespace {

constexpr std::int16_t kKvrStoredVersion = 170;

} // namespace

template <class Dev>
bool ImportFromConfigFile(const std::string& fileName, CDeviceConfig& target)
{
    auto source = std::make_unique<CDeviceConfigT<Dev>>();
    CDeviceConfigFiler* filer = source->GetFiler();
    if (!filer || !filer->Load(fileName))
        return false;
    return target.SetImage(source->GetConstImage(), source->GetImageSize(), kKvrStoredVersion);
}

template bool ImportFromConfigFile<Dev_RQV3>(const std::string&, CDeviceConfig&);
template bool ImportFromConfigFile<Dev_NQV3>(const std::string&, CDeviceConfig&);
template bool ImportFromConfigFile<Dev_HQV3>(const std::string&, CDeviceConfig&);

bool ImportConfigFileByExtension(const std::string& fileName, std::unique_ptr<CDeviceConfig>& document)
{
    if (fileName.size() < 5)
        return false;
    auto kvr = std::make_unique<CDeviceConfigT<Dev_WFT>>();
    const auto letter = static_cast<char>(std::tolower(static_cast<unsigned char>(fileName[fileName.size() - 3])));
    bool imported = false;
    switch (letter) {
    case 'r':
    case '0':
        imported = ImportFromConfigFile<Dev_RQV3>(fileName, *kvr);
        break;
    case 'n':
        imported = ImportFromConfigFile<Dev_NQV3>(fileName, *kvr);
        break;
    case 'u':
        imported = ImportFromConfigFile<Dev_HQV3>(fileName, *kvr);
        break;
    default:
        return false;
    }
    if (imported)
        document = std::move(kvr);
    return imported;
}

void InstallConfigImport()
{
    SetDashConfigImporter(&ImportConfigFileByExtension);
}
