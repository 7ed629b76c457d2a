/*
 * Fills a LoggingShell with callbacks for password checks, retrieval options, quiet errors and
 * progress, then moves it into one static CKvrLoggingServices. Option values are read inside the
 * callback, when it is called, not while the shell is being filled. The static object is made on
 * the first call, and later calls return that same object.
 */
#include "app/shell/logging_services.h"

#include "app/dialogs/error_handler.h"
#include "app/dialogs/function_password.h"
#include "app/shell/option_records.h"
#include "app/dialogs/progress_simple.h"
#include "logging/kvr_logging_retrieve.h"
#include "foundation/nonblocking_modal_dlg_mgr.h"
#include "foundation/prompt.h"

// The KVR logger's logging services with the shell's password checks,
// retrieval options and messages.
ILoggingServices& ProgramLoggingServices()
{
    LoggingShell shell;
    shell.isPasswordSet = [](int index, const std::uint8_t* table) {
        return IsFunctionPasswordSet(index, FunctionPasswordTable::FromBytes(table, kFunctionPasswordTableBytes));
    };
    shell.checkPassword = &CheckDeviceFunctionPassword;
    // Packs the options into one set of flags. Only the low two bits of ClearLoggedData get
    // through before the shift, so a value of 5 would go in as 1.
    shell.retrieveOptions = [] {
        const LoggingRetrieveOptions& options = LoggingRetrieveOptions::Instance();
        return (options.ClearEngineLog ? retrieve_options::ClearEngineLogs : 0) |
            (options.ClearTelltales ? retrieve_options::ClearTellTales : 0) |
            ((options.ClearLoggedData & 3) << retrieve_options::ChoiceShift);
    };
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
        // The progress pointer is fetched before this move, because window is null afterwards. The
        // manager stays in scope until work returns or throws.
        CNonBlockingModalDlgMgr shown(std::move(window), owner);
        work(progress);
    };
    static CKvrLoggingServices services(std::move(shell));
    return services;
}
