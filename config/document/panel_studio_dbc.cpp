#include "config/document/panel_studio_dbc.h"

#include "channels/references/image_sections.h"
#include "device/device_config.h"

#include <QtGlobal>

#include <algorithm>
#include <utility>

namespace {

IPanelStudioDbcExporter* g_exporter = nullptr;

} // namespace

bool HasPanelStudioChannels(const std::uint8_t* image, std::size_t imageSize)
{
    const auto at = static_cast<std::size_t>(image_sections::kPanelStudio);
    if (image == nullptr || imageSize < at + 2)
        return false;
    return (image[at] | image[at + 1]) != 0;
}

bool CPanelStudioDbcStandIn::ExportDbcFile(CDeviceConfig& document, const std::string& fileName)
{
    const auto size = static_cast<std::size_t>(std::max(document.GetImageSize(), 0));
    if (!HasPanelStudioChannels(document.GetImage(), size))
        return true;
    qWarning("The CAN database of the display module channels is not available yet: %s was not written.",
             fileName.c_str());
    return false;
}

IPanelStudioDbcExporter& GetPanelStudioDbcExporter()
{
    static CPanelStudioDbcStandIn standIn;
    return g_exporter != nullptr ? *g_exporter : standIn;
}

IPanelStudioDbcExporter* SetPanelStudioDbcExporter(IPanelStudioDbcExporter* exporter)
{
    return std::exchange(g_exporter, exporter);
}
