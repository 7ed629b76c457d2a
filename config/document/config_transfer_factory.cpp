/*
 * Keeps one process-wide pair of makers and calls them to create a sender or reader bound to a
 * document.
 */
#include "config/document/config_transfer_factory.h"

#include "config/document/helper_not_available.h"

#include <utility>

namespace {

ConfigTransferFactory& Installed()
{
    static ConfigTransferFactory factory;
    return factory;
}

} // namespace

ConfigTransferFactory SetConfigTransferFactory(ConfigTransferFactory factory)
{
    // Both makers are swapped together, so the returned pair can be reinstalled later.
    return std::exchange(Installed(), std::move(factory));
}

bool CreateConfigSenderFor(CDeviceConfig& document, CDeviceConfigSender*& sender)
{
    // Tested first because calling an empty std::function throws std::bad_function_call, which
    // would not name the helper.
    if (!Installed().CreateSender)
        HelperNotAvailable("CreateConfigSender");
    sender = Installed().CreateSender(document);
    return sender != nullptr;
}

bool CreateConfigReaderFor(CDeviceConfig& document, CxQVDeviceConfigSendRecv*& reader)
{
    if (!Installed().CreateReader)
        HelperNotAvailable("CreateConfigReader");
    reader = Installed().CreateReader(document);
    return reader != nullptr;
}
