/*
 * Opens the link to the logger, halts and restarts it, and checks what it is running. HaltDevice
 * and ResetDevice both run through OneReportedAttempt, which turns an exception into a report and
 * a false result, while ConnectDevice, IsInLoader and RetryGetCopyRight let exceptions pass to
 * their caller. The identification text is the common test for the loader: if it contains the
 * loader's name, the logger's firmware is not running. The waits go through one replaceable pause
 * function shared by the whole process.
 */
#include "workflow/config_send_recv.h"

#include "comms/comms_messages.h"
#include "foundation/prompt.h"
#include "comms/dash_comms.h"
#include "comms/dash_comms_exception_handler.h"
#include "workflow/transfer_support.h"

#include <QThread>

#include <utility>

namespace {

// Held in a function-local static, so it exists on first use whatever the order of static
// initialisation. Empty means real sleeping.
std::function<void(int)>& Pause()
{
    static std::function<void(int)> pause;
    return pause;
}

bool IsReadTimeout(const CCommsException& e)
{
    // The code is compared as unsigned because a value with the top bit set would be negative as a
    // signed int and never equal the constant.
    if (dynamic_cast<const CANException*>(&e) && static_cast<std::uint32_t>(e.Code()) == 0xE0000009u)
        return true;
    return e.Code() == 5 || e.Code() == 12;
}

// Halt and reset make one attempt: the handler reports, it never retries.
template <typename Attempt>
bool OneReportedAttempt(const char* operation, Attempt attempt)
{
    CPWCommsExceptionHandler handler(operation, 4);
    handler.SetRetryLimit(0);
    std::unique_ptr<CDashComms> comms;
    try {
        return attempt(comms);
    } catch (const std::exception& e) {
        // The comms object is declared outside the try block, so it is still alive here for the
        // handler; it is null if connecting itself failed.
        handler.HandleForDevice(e, comms.get());
    }
    return false;
}

} // namespace

std::function<void(int)> SetConfigTransferPause(std::function<void(int)> pause)
{
    return std::exchange(Pause(), std::move(pause));
}

void ConfigTransferPause(int milliseconds)
{
    if (Pause())
        Pause()(milliseconds);
    else
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

CxQVDeviceConfigSendRecv::CxQVDeviceConfigSendRecv(CDeviceConfig* document)
    : m_document(dynamic_cast<CDeviceConfigT<Dev_WFT>*>(document))
{
}

CxQVDeviceConfigSendRecv::~CxQVDeviceConfigSendRecv() = default;

std::unique_ptr<CDashComms> CxQVDeviceConfigSendRecv::ConnectDevice(bool tolerateConfigHalts)
{
    auto comms = std::make_unique<CDashComms>(kDashCommsInteractive, nullptr, std::set<eHALT_REASON>{});
    if (tolerateConfigHalts)
        comms->IgnoreConfigHaltReasons();
    // The halt set by HaltDevice is still in force when ResetDevice connects, so a connection that
    // objected to it could never lift it.
    comms->IgnoreHaltReason(PC_REQUEST);
    return comms;
}

bool CxQVDeviceConfigSendRecv::HaltDevice()
{
    return OneReportedAttempt("Halt Device", [this](std::unique_ptr<CDashComms>& comms) {
        comms = ConnectDevice(true);
        if (!comms)
            return false;
        comms->SetHaltCommand();
        return true;
    });
}

bool CxQVDeviceConfigSendRecv::ResetDevice()
{
    return OneReportedAttempt("Reset Device", [this](std::unique_ptr<CDashComms>& comms) {
        comms = ConnectDevice(false);
        if (!comms)
            return false;
        comms->ClearHaltCommand();
        // Clearing the halt is not proof enough: the reset succeeds only once the logger answers
        // with a text that does not name the loader.
        return RetryGetCopyRight(*comms);
    });
}

// A logger outside its loader is left untouched; only one found in it is released and reset, then
// asked again.
bool CxQVDeviceConfigSendRecv::IsInLoader(CDashComms& comms)
{
    const std::string loader = comms.GetLoaderName();
    if (comms.GetCopyrightText().find(loader) == std::string::npos)
        return false;
    comms.ClearHalt();
    comms.ResetDevice();
    return comms.GetCopyrightText().find(loader) != std::string::npos;
}

bool CxQVDeviceConfigSendRecv::CheckFirmwareVersion(CDeviceComms& comms, const DeviceFamilyInfo& family)
{
    const auto word = static_cast<std::int16_t>(comms.GetConfigVersion());
    // Integer division drops the last decimal digit, so words 1200 to 1209 all fit a family whose
    // version is 120.
    if (word / 10 == static_cast<int>(family.ConfigVersion))
        return true;
    const QString product = QString::fromLatin1(kProductName);
    ShowCommsErrorMessage(QStringLiteral("The ") + product + QStringLiteral(" contains an incompatible firmware version.\n")
                              + QStringLiteral("You must update the ") + product + QStringLiteral(" firmware first."),
                          QStringLiteral("Incorrect Firmware version"), MB_OK | MB_ICONINFORMATION);
    return false;
}

bool RetryGetCopyRight(CDeviceComms& comms)
{
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        // The pause precedes the first read too, giving the restarting logger time; three timeouts
        // cost 1800 ms of pauses. A text that still names the loader answers false at once,
        // without another try.
        ConfigTransferPause(600);
        try {
            return comms.GetCopyrightText().find(comms.GetLoaderName()) == std::string::npos;
        } catch (const CCommsException& e) {
            if (attempt == kAttempts || !IsReadTimeout(e))
                throw;
        }
    }
}
