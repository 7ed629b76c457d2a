#pragma once

#include "channels/dictionary/filer_messages.h"

#include <QString>

namespace doctest_support {

// The process-wide channel dictionary a document's filer sits on is built on
// first use; without a master file it would ask the user, so it is told not to.
inline void QuietChannelFilers()
{
    SetFilerQuietMode([] { return true; }, [](const QString&) {});
}

} // namespace doctest_support
