/*
 * Stores the two installed functions and forwards calls to them, throwing when the one needed is
 * empty.
 */
#include "workflow/dash_import_services.h"

#include "device/device_config.h"
#include "foundation/missing_wiring.h"

namespace {

// Being local to the function, the static is built on first use, whichever file's start-up code
// installs first.
DashConfigImporter& Importer()
{
    static DashConfigImporter importer;
    return importer;
}

ConnectionPropsWindow& PropsWindow()
{
    static ConnectionPropsWindow window;
    return window;
}

} // namespace

void SetDashConfigImporter(DashConfigImporter importer)
{
    Importer() = std::move(importer);
}

bool ImportDashConfigFile(const std::string& fileName, std::unique_ptr<CDeviceConfig>& document)
{
    // Calling an empty std::function would throw bad_function_call; this exception names the
    // setter that has to run.
    if (!Importer())
        throw EMissingWiring("SetDashConfigImporter");
    return Importer()(fileName, document);
}

void SetConnectionPropsWindow(ConnectionPropsWindow window)
{
    PropsWindow() = std::move(window);
}

ConnectionPropsAnswer ShowNewDeviceConnectionProps(QWidget* owner, ISlaveDevicesMgr* manager, CDeviceConfig& document)
{
    if (!PropsWindow())
        throw EMissingWiring("SetConnectionPropsWindow");
    return PropsWindow()(owner, manager, document);
}
