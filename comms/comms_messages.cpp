/*
 * Routes failure texts and the quiet-mode question through one process-wide reporter, looked up
 * anew at each call.
 */
#include "comms/comms_messages.h"

#include "foundation/prompt.h"

namespace {

CommsErrorReporter& Reporter()
{
    static CommsErrorReporter reporter;
    return reporter;
}

} // namespace

void SetCommsErrorReporter(const CommsErrorReporter& reporter)
{
    // Replaces the whole set, so an entry left null also drops the hook installed there before.
    Reporter() = reporter;
}

int ShowCommsErrorMessage(const QString& text, const QString& caption, unsigned flags)
{
    if (Reporter().ShowErrorMessage)
        return Reporter().ShowErrorMessage(text, caption, flags);
    return ShowMessageBox(text, caption, flags);
}

bool IsCommsQuiet()
{
    return Reporter().IsQuietErrors && Reporter().IsQuietErrors();
}

void AddCommsQuietMessage(const QString& text)
{
    // Without a hook the text is dropped.
    if (Reporter().AddQuietMessage)
        Reporter().AddQuietMessage(text);
}
