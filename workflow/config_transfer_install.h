#pragma once

#include <functional>
#include <string>

// What the logger's configuration transfers take from the shell.
struct ConfigTransferServices {
    // The telemetry metadata folder of the telemetry options.
    std::function<std::string()> TelemetryMetadataPath;
};

// Lets the KVR documents' helpers make the configuration sender and reader.
void InstallConfigTransfer(ConfigTransferServices services);
