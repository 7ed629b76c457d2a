/*
 * Writes the CAN database of a display's transmit table to a file. The exporter builds a
 * short-lived model over the document, so the export reflects the table stored there, and the
 * model fills a database that is turned into bytes in memory before it reaches the file.
 */
#include "display/panel_studio_dbc_export.h"

#include "display/dbc_database.h"
#include "display/panel_studio_channels.h"
#include "platform/paths.h"

#include <cstdio>
#include <memory>

bool CPanelStudioChannels::ExportDbcFile(const std::string& path) const
{
    if (m_channels.empty())
        return true;
    std::FILE* file = std::fopen(NativePath(path).constData(), "wb");
    if (file == nullptr)
        return false;
    std::unique_ptr<DbcDatabase, void (*)(DbcDatabase*)> database(new DbcDatabase, &FreeDbcDatabase);
    BuildCanDatabase(*this, *database);
    std::string bytes;
    WriteDbcFile(bytes, database.get());
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The call stands left of && so that it runs even after a short write.
    written = std::fflush(file) == 0 && written;
    // A full disk may only show when the file is closed.
    written = std::fclose(file) == 0 && written;
    return written;
}

bool CPanelStudioDbcExporter::ExportDbcFile(CDeviceConfig& document, const std::string& fileName)
{
    const CPanelStudioChannels model(document);
    return model.ExportDbcFile(fileName);
}

void InstallPanelStudioDbcExporter()
{
    static CPanelStudioDbcExporter exporter;
    SetPanelStudioDbcExporter(&exporter);
}
