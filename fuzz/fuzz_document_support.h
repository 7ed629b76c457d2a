#pragma once

// For the fuzz targets that make configuration documents.

#include "channels/dictionary/filer_messages.h"

#include <QString>

namespace kvrfuzz {

// The documents sit on the process-wide channel dictionary, which would ask
// for a master file; once per process it is told to stay quiet.
inline void QuietChannelDictionary()
{
    static const bool quiet = [] {
        SetFilerQuietMode([] { return true; }, [](const QString&) {});
        return true;
    }();
    (void)quiet;
}

} // namespace kvrfuzz
