#pragma once

#include <functional>
#include <string>

namespace qrn {

// "Internal Warning - Notification delivery blocked." / "Program Warning":
// a message box on the application's window thread when the process has
// windows (owned by the context's main window; from another thread it is
// shown there without waiting), else a line on standard error.
void ShowDeliveryBlockedWarning();

// Where the warning goes instead, for tests; empty restores the default.
using WarningPrompt = std::function<void(const std::wstring& text, const std::wstring& caption)>;
void SetDeliveryWarningPrompt(WarningPrompt prompt);

} // namespace qrn
