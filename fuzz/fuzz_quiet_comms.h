#pragma once

// For fuzz targets over operations with the logger: the comms error reporter
// quiet, as in a run nobody watches, so that nothing is shown or asked.

#include "comms/comms_messages.h"
#include "foundation/prompt.h"

namespace kvrfuzz {

inline void QuietComms()
{
    static const bool quiet = [] {
        CommsErrorReporter reporter;
        reporter.IsQuietErrors = [] { return true; };
        reporter.ShowErrorMessage = [](const QString&, const QString&, unsigned) { return IDOK; };
        reporter.AddQuietMessage = [](const QString&) {};
        SetCommsErrorReporter(reporter);
        return true;
    }();
    (void)quiet;
}

} // namespace kvrfuzz
