#pragma once

#include <functional>

class CDeviceConfig;
class CDeviceConfigSender;
class CxQVDeviceConfigSendRecv;

// Makes the objects that send a document to the logger and read one back.
// They talk to the device, which this library does not, so the
// configuration workflow installs the makers at start; each gets the
// document it is bound to and hands the caller a new object it owns.
struct ConfigTransferFactory {
    std::function<CDeviceConfigSender*(CDeviceConfig& document)> CreateSender;
    std::function<CxQVDeviceConfigSendRecv*(CDeviceConfig& document)> CreateReader;
};

// Installs the makers (empty ones bring back "not available yet") and
// returns those replaced.
ConfigTransferFactory SetConfigTransferFactory(ConfigTransferFactory factory);
// True with a new sender or reader; without an installed maker raises
// Exception "CDeviceConfigHelper::CreateConfigSender is not available yet."
// (CreateConfigReader for the reader).
bool CreateConfigSenderFor(CDeviceConfig& document, CDeviceConfigSender*& sender);
bool CreateConfigReaderFor(CDeviceConfig& document, CxQVDeviceConfigSendRecv*& reader);
