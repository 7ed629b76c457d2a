#include "app/shell/logging_services.h"

#include "app/dialogs/error_handler.h"
#include "app/dialogs/function_password.h"
#include "app/dialogs/not_available.h"
#include "app/shell/option_records.h"
#include "app/dialogs/progress_simple.h"
#include "logging/kvr_logging_retrieve.h"
#include "foundation/nonblocking_modal_dlg_mgr.h"
#include "foundation/prompt.h"
#include "platform/exception.h"

#include <QGuiApplication>

namespace {

const char* const kConvertTitle = "Convert Logging Image";

// Unattended: the text goes to the collected messages and the log, never a box.
void QuietNotAvailable(const QString& what)
{
    const bool wasQuiet = !BeginQuietErrors();
    AddQuietMessage(NotAvailableText(what));
    LogNotAvailable(what);
    if (!wasQuiet)
        EndQuietErrors();
}

class NotAvailableRetrieve : public CLoggingRetrieve {
public:
    bool UnloadToFolder(const QString&) override
    {
        QuietNotAvailable(QStringLiteral("Unloading logged data"));
        return false;
    }
    void Run(IProgress*, int) override { Tell(QStringLiteral("Retrieving data from the device")); }
    void EraseLoggingMemory(IProgress*) override { Tell(QStringLiteral("Erasing the logged data")); }
    void ConvertImageFile(const std::string&, const std::string&, IProgress*) override
    {
        m_title = kConvertTitle;
        throw Exception(NotAvailableText(QStringLiteral("Converting a logging image")));
    }
    std::string GetOperationTitle() const override { return m_title; }
    bool Succeeded() const override { return false; }

private:
    static void Tell(const QString& what)
    {
        ShowErrorMessage(NotAvailableText(what), QGuiApplication::applicationDisplayName(),
                         MB_OK | MB_ICONINFORMATION);
    }

    std::string m_title;
};

class NotAvailableLogging : public ILoggingServices {
public:
    std::unique_ptr<CLoggingRetrieve> CreateLoggingRetrieve(int) override
    {
        return std::make_unique<NotAvailableRetrieve>();
    }
    void RetrieveUsbLog(QWidget*, const QString&, bool) override
    {
        ShowNotAvailable(QStringLiteral("Retrieving a USB log"));
    }
};

ILoggingServices*& Installed()
{
    static ILoggingServices* services = nullptr;
    return services;
}

} // namespace

ILoggingServices& GetLoggingServices()
{
    static NotAvailableLogging standIn;
    return Installed() ? *Installed() : standIn;
}

ILoggingServices* SetLoggingServices(ILoggingServices* services)
{
    ILoggingServices* previous = Installed();
    Installed() = services;
    return previous;
}

void InstallLoggingServices()
{
    LoggingShell shell;
    shell.isPasswordSet = [](int index, const std::uint8_t* table) {
        return IsFunctionPasswordSet(index, FunctionPasswordTable::FromBytes(table, kFunctionPasswordTableBytes));
    };
    shell.checkPassword = &CheckDeviceFunctionPassword;
    shell.retrieveOptions = [] {
        const LoggingRetrieveOptions& options = LoggingRetrieveOptions::Instance();
        return (options.ClearEngineLog ? retrieve_options::ClearEngineLogs : 0) |
            (options.ClearTelltales ? retrieve_options::ClearTellTales : 0) |
            ((options.ClearLoggedData & 3) << retrieve_options::ChoiceShift);
    };
    shell.showNotAvailable = &ShowNotAvailable;
    shell.beginQuiet = [] { BeginQuietErrors(); };
    shell.quietMessages = [] { return GetQuietMessages(); };
    shell.endQuiet = [] { EndQuietErrors(); };
    shell.checkReadPassword = [](const std::uint8_t* table) {
        return CheckFunctionPassword(5, FunctionPasswordTable::FromBytes(table, kFunctionPasswordTableBytes), 3, nullptr,
                                     std::string(), false);
    };
    shell.runWithProgress = [](QWidget* owner, const std::function<void(IProgress*)>& work) {
        auto window = std::make_unique<TFormProgressSimple>(owner, true);
        IProgress* progress = window->GetProgress();
        CNonBlockingModalDlgMgr shown(std::move(window), owner);
        work(progress);
    };
    static CKvrLoggingServices services(std::move(shell));
    SetLoggingServices(&services);
}
