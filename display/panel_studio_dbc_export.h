#pragma once

#include "config/document/panel_studio_dbc.h"

// The configuration document's CAN database writer: a model over the
// document exports its stored transmit table.
class CPanelStudioDbcExporter : public IPanelStudioDbcExporter {
public:
    bool ExportDbcFile(CDeviceConfig& document, const std::string& fileName) override;
};

// Makes the documents write their CAN database through the model; the
// program calls it once at start.
void InstallPanelStudioDbcExporter();
