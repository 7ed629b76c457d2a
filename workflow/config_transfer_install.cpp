/*
 * Gives the configuration documents their sender and reader by installing a factory of two
 * creating functions, after passing the telemetry metadata path source on to the sender.
 */
#include "workflow/config_transfer_install.h"

#include "config/document/config_transfer_factory.h"
#include "workflow/config_sender.h"

void InstallConfigTransfer(ConfigTransferServices services)
{
    SetTelemetryMetadataPathSource(std::move(services.TelemetryMetadataPath));
    ConfigTransferFactory factory;
    factory.CreateSender = [](CDeviceConfig& document) { return new CDeviceConfigSender(&document); };
    factory.CreateReader = [](CDeviceConfig& document) { return new CxQVDeviceConfigSendRecv(&document); };
    SetConfigTransferFactory(std::move(factory));
}
