#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CDeviceConfig;

// Writes the CAN database of the display-module (Panel Studio) channels of a
// configuration document. The display setup provides the writer and the
// program installs it at start-up.
class IPanelStudioDbcExporter {
public:
    virtual ~IPanelStudioDbcExporter() = default;
    // True when written, and when the image holds no such channels.
    virtual bool ExportDbcFile(CDeviceConfig& document, const std::string& fileName) = 0;
};

// In use where the display setup's writer is not installed (a tool or test
// without it): an image without display-module channels needs no database,
// which is true as the writer would answer; one with channels raises
// EMissingWiring.
class CPanelStudioDbcUnwired : public IPanelStudioDbcExporter {
public:
    bool ExportDbcFile(CDeviceConfig& document, const std::string& fileName) override;
};

// Whether the image's Panel Studio block holds a first channel entry.
bool HasPanelStudioChannels(const std::uint8_t* image, std::size_t imageSize);

// The writer in use: the one installed, else CPanelStudioDbcUnwired.
IPanelStudioDbcExporter& GetPanelStudioDbcExporter();
// Installs a writer (not owned; null: none); returns the
// one it replaces, null for none.
IPanelStudioDbcExporter* SetPanelStudioDbcExporter(IPanelStudioDbcExporter* exporter);
