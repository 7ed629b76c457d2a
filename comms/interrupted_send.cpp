#include "comms/interrupted_send.h"

#include "foundation/registry_keys.h"
#include "platform/exception.h"
#include "platform/registry.h"

namespace {

const QString kValue = QStringLiteral("Configuration Send Unfinished");

} // namespace

void MarkConfigurationSendStarted()
{
    try {
        TRegistry reg;
        OpenAppUserKey(reg);
        reg.WriteInteger(kValue, 1);
    } catch (const Exception&) {
        // Without settings the next run only names the halt.
    }
}

void MarkConfigurationSendFinished()
{
    try {
        TRegistry reg;
        OpenAppUserKey(reg);
        if (reg.ValueExists(kValue))
            reg.DeleteValue(kValue);
    } catch (const Exception&) {
    }
}

bool ConfigurationSendWasInterrupted()
{
    try {
        TRegistry reg;
        OpenAppUserKey(reg);
        return reg.ValueExists(kValue) && reg.ReadInteger(kValue) != 0;
    } catch (const Exception&) {
        return false;
    }
}
