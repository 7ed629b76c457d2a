#include "comms/interrupted_send.h"

#include "foundation/registry_keys.h"
#include "platform/exception.h"
#include "platform/registry.h"
#include "platform/registry_hold.h"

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

CSendStartedMark::CSendStartedMark()
{
    // Opened here first, by the caller's hold: the mark's own opening then
    // finds the file open, so that neither waits on the other, and its close
    // leaves writing the file back to the hold's.
    try {
        TRegistry reg;
        OpenAppUserKey(reg);
    } catch (const Exception&) {
    }
    std::promise<void> written;
    m_written = written.get_future().share();
    m_thread = std::thread([written = std::move(written)]() mutable {
        // Its own hold syncs the mark as it is made; the file closes after
        // the Send has been told.
        CRegistryHold hold;
        try {
            MarkConfigurationSendStarted();
            written.set_value();
        } catch (...) {
            // Met by the Send where it waits, as if it had written the mark.
            written.set_exception(std::current_exception());
        }
    });
}

CSendStartedMark::~CSendStartedMark()
{
    m_thread.join();
    if (!m_kept)
        MarkConfigurationSendFinished();
}

void CSendStartedMark::Wait()
{
    m_written.get();
}
