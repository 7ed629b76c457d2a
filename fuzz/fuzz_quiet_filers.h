#pragma once

// For fuzz targets over configuration documents: the documents sit on the
// process-wide channel dictionary, which would ask for a master file.

#include "channels/dictionary/filer_messages.h"

namespace kvrfuzz {

inline void QuietChannelFilers()
{
    static const bool quiet = [] {
        SetFilerQuietMode([] { return true; }, [](const QString&) {});
        return true;
    }();
    (void)quiet;
}

} // namespace kvrfuzz
