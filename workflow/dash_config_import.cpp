/*
 * Converts a dash configuration file into a new document and makes it the current configuration
 * once the user has accepted its connection properties. The document stays in a local pointer
 * until then, so a failed or abandoned import does not replace the current one. The final steps
 * hand over the document, then its name, then the modified flag, and refresh the main window last.
 */
#include "workflow/dash_config_import.h"
#include "workflow/config_open_save.h"
#include "workflow/current_configuration.h"

#include "channels/dictionary/open_file_seam.h"
#include "config/config_file_reader.h"
#include "config/file/device_config_filer.h"
#include "device/device_config.h"
#include "device/interface_id.h"
#include "device/quarn_device.h"
#include "device/slave_devices_mgr.h"
#include "foundation/missing_wiring.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "platform/exception.h"
#include "platform/paths.h"
#include "workflow/config_workflow_shell.h"
#include "workflow/dash_import_services.h"
#include "workflow/main_form_view.h"

#include <memory>

namespace {

const QString kImportCaption = QStringLiteral("Import Dash Configuration");
const QString kInvalidFile =
    QStringLiteral("Invalid configuration file.\n\nThe dash configuration has not been imported.");

// Descriptions and their patterns alternate, divided by bars, with semicolons between patterns.
// The literals join into one string, so each line but the last must end in a bar.
const char* const kDashFileTypes = "R480 Config Files (*.r480v6 ... *.r480v5)|*.r480v6;*.r480v5|"
                                   "R420 Config Files (*.r420v6 ... *.r420v5)|*.r420v6;*.r420v5|"
                                   "RQV3 Config Files (*.R56 ... *.R50)|*.R56;*.R55;*.R54;*.R53;*.R52;*.R51;*.R50|"
                                   "HQV3 Config Files (*.U26 ... *.U21)|*.U26;*.U25;*.U24;*.U23;*.U22;*.U21|"
                                   "NQV3 Config Files (*.N16 ... *.N13)|*.N16;*.N15;*.N14;*.N13|"
                                   "RQV2 Config Files (*.R45 ... *.R40)|*.R45;*.R44;*.R43;*.R42;*.R41;*.R40|"
                                   "HQV Config Files (*.U16 ... *.U11)|*.U16;*.U15;*.U13;*.U12;*.U11";

// Where the dash loggers' own program keeps their configurations.
const char* const kDashConfigFolder = "<<PROGRAMFILES>>/Quarn/Dash/Config";

// Releases a device tree copy made for the properties window.
struct DeviceDestroyer {
    // The copy is released through its own Destroy, not delete; unique_ptr does not call this for
    // a null pointer.
    void operator()(IQuarnDevice* device) const { device->Destroy(); }
};

} // namespace

ISlaveDevicesMgr* CDashConfigImport::FindSlaveDevicesMgr(IQuarnDevice* device)
{
    // The search only climbs: a manager found on a sibling or a child does not count.
    for (; device != nullptr; device = device->GetParent()) {
        if (auto* manager = InterfaceOf<ISlaveDevicesMgr>(device))
            return manager;
    }
    return nullptr;
}

void CDashConfigImport::ImportDashConfig()
{
    // Asked before the file dialog, so a refusal ends the command before anything is chosen or
    // read.
    if (!m_openSave.QueryNewConfiguration())
        return;

    OpenFileRequest request;
    request.Filter = QString::fromLatin1(kDashFileTypes);
    request.DefaultExtension = QStringLiteral("R56");
    const std::string dashFolder = ExpandPathMacros(kDashConfigFolder);
    // Without the dash program's folder the dialog starts in this program's configuration
    // directory.
    request.InitialFolder = NativePathText(DirectoryExists(dashFolder) ? dashFolder : GetConfigDirectory());
    const std::string fileName = PathFromNativeText(GetOpenFileSeam().ChooseFile(request));
    if (fileName.empty())
        return;

    std::unique_ptr<CDeviceConfig> imported;
    bool accepted = false;
    try {
        // Success with an empty pointer counts as failure too, since the lines below dereference
        // the document.
        if (ImportDashConfigFile(fileName, imported) && imported) {
            // The manager handed to the window belongs to this copy of the device tree, so the
            // copy has to live until the window has closed. A document without a root device gives
            // a null copy and a null manager.
            const std::unique_ptr<IQuarnDevice, DeviceDestroyer> root(
                imported->GetRootDevice() ? imported->GetRootDevice()->Clone(nullptr) : nullptr);
            const ConnectionPropsAnswer answer =
                ShowNewDeviceConnectionProps(m_current.MainForm.GetOwnerWidget(), FindSlaveDevicesMgr(root.get()), *imported);
            accepted = answer == ConnectionPropsAnswer::Ok;
        }
    } catch (const EMissingWiring&) {
        // Handlers are tried in order, so this one stands first: a service that was not installed
        // must not be reported as an invalid file.
        throw;
    } catch (const std::exception&) {
        // A file the reader refuses is as invalid as one it cannot import.
        accepted = false;
    }
    if (!accepted) {
        ShowMessageBox(kInvalidFile, kImportCaption, MB_OK | MB_ICONWARNING);
        return;
    }

    // The name is worked out while imported still holds the document; the move on the next line
    // leaves it null.
    const std::string name = ConvertedConfigFileName(fileName, imported->GetFiler()->GetVersionedName());
    m_current.Document = std::move(imported);
    m_current.SetCurrentFileName(name);
    // Nothing here writes the converted document to disk, so it starts out as unsaved work.
    m_current.Modified = true;
    m_current.MainForm.RefreshState();
}
