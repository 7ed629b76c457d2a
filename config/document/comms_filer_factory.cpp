/*
 * Keeps one replaceable maker for the whole program and creates comms filers through it.
 */
#include "config/document/comms_filer_factory.h"

#include "foundation/missing_wiring.h"

#include <utility>

namespace {

CommsFilerMaker& Installed()
{
    // Made on first use, so a maker can be installed even while statics are being initialised.
    static CommsFilerMaker maker;
    return maker;
}

} // namespace

CommsFilerMaker SetCommsFilerMaker(CommsFilerMaker maker)
{
    return std::exchange(Installed(), std::move(maker));
}

bool CreateCommsFilerFor(CDeviceConfig& document, CDeviceCommsFiler*& filer)
{
    if (!Installed())
        throw EMissingWiring("SetCommsFilerMaker");
    filer = Installed()(document);
    return filer != nullptr;
}
