/*
 * Holds the installed DBC writer and a fallback that answers for images without display-module
 * channels. The pointer is not owned, so an installed writer must outlive its use or be replaced
 * first.
 */
#include "config/document/panel_studio_dbc.h"

#include "channels/references/image_sections.h"
#include "device/device_config.h"
#include "foundation/missing_wiring.h"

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
    // Either byte being non-zero is enough, so the byte order of the entry does not matter.
    return (image[at] | image[at + 1]) != 0;
}

bool CPanelStudioDbcUnwired::ExportDbcFile(CDeviceConfig& document, const std::string&)
{
    // A negative size becomes 0; cast directly, it would turn into a huge length and pass the
    // bounds test.
    const auto size = static_cast<std::size_t>(std::max(document.GetImageSize(), 0));
    if (!HasPanelStudioChannels(document.GetConstImage(), size))
        return true;
    throw EMissingWiring("SetPanelStudioDbcExporter");
}

IPanelStudioDbcExporter& GetPanelStudioDbcExporter()
{
    static CPanelStudioDbcUnwired unwired;
    return g_exporter != nullptr ? *g_exporter : unwired;
}

IPanelStudioDbcExporter* SetPanelStudioDbcExporter(IPanelStudioDbcExporter* exporter)
{
    return std::exchange(g_exporter, exporter);
}
