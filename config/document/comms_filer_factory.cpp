#include "config/document/comms_filer_factory.h"

#include "config/document/helper_not_available.h"

#include <utility>

namespace {

CommsFilerMaker& Installed()
{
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
        HelperNotAvailable("CreateCommsFiler");
    filer = Installed()(document);
    return filer != nullptr;
}
